// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt/KDQtWinSplit.h"

#include <QPainter>

namespace {
// The line that follows a split: drawn over the panes, letting no mouse event stop at it.
class SplitLine : public QWidget {
public:
    // The line ignores the mouse so presses and drags reach the splitter and panes beneath it, and
    // it starts hidden until UpdateLine finds a split in progress.
    explicit SplitLine(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    // Alpha 120 of 255 darkens the panes under the line without hiding them.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 120));
    }
};
}  // namespace

// Left and right targets are measured by width and every other alignment by height; once the
// QPointer has gone null the size is 0.
int KDQtWinSplit::Adapter::TargetSize() const {
    if (!widget) return 0;
    return align == alLeft || align == alRight ? widget->width() : widget->height();
}

// A fixed size is set rather than a plain resize so the parent layout cannot stretch the target
// back on its next pass.
void KDQtWinSplit::Adapter::SetTargetSize(int size) {
    if (!widget) return;
    if (align == alLeft || align == alRight)
        widget->setFixedWidth(size);
    else
        widget->setFixedHeight(size);
}

KDQtWinSplit::KDQtWinSplit(QWidget* parent) : KDQtHosted<KDWinSplit>(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

// Disconnecting first means a target destroyed after this point cannot run the lambda on a dead
// splitter; clearing the target leaves the control no pointer to adapter_.
KDQtWinSplit::~KDQtWinSplit() {
    QObject::disconnect(destroyed_);
    control().SetTargetControl(nullptr);
}

bool KDQtWinSplit::SetTarget(QWidget* target, KDAlign align) {
    // The previous target's destroyed connection is dropped before switching, so it cannot report
    // a pane that is no longer the target.
    QObject::disconnect(destroyed_);
    adapter_.widget = target;
    adapter_.align = align;
    // A null target fails without asking the control; otherwise the control decides whether the
    // alignment is acceptable.
    const bool ok = target && control().SetTargetControl(&adapter_);
    if (!ok) {
        adapter_.widget = nullptr;
        control().SetTargetControl(nullptr);
        return false;
    }
    // A horizontal split sits between side-by-side panes, so it is kThickness wide and follows the
    // layout's height; a vertical one is the reverse.
    const bool horizontal = control().Horizontal();
    setSizePolicy(horizontal ? QSizePolicy::Fixed : QSizePolicy::Preferred,
                  horizontal ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    if (horizontal)
        setFixedWidth(kThickness);
    else
        setFixedHeight(kThickness);
    // The control is told through the adapter when the target widget is deleted.
    destroyed_ = connect(target, &QObject::destroyed, this,
                         [this] { control().TargetDestroyed(&adapter_); });
    return true;
}

void KDQtWinSplit::Invalidate(const KDRect* area) {
    KDQtControlWidget::Invalidate(area);
    UpdateLine();
}

// The line is a child of the parent, created on first use, so it can be drawn over both panes;
// without a parent nothing is shown.
void KDQtWinSplit::UpdateLine() {
    QWidget* parent = parentWidget();
    if (!parent) return;
    if (!line_) line_ = new SplitLine(parent);
    const KDWinSplit& s = control();
    if (!s.Splitting()) {
        line_->hide();
        return;
    }
    // The line copies the splitter's geometry moved along the drag axis: with the splitter at x
    // 190 and LineOffset -40, it is drawn 6 wide at x 150.
    QRect r = geometry();
    if (s.Horizontal())
        r.translate(s.LineOffset(), 0);
    else
        r.translate(0, s.LineOffset());
    line_->setGeometry(r);
    // Raising keeps the line above sibling panes added after it was created.
    line_->raise();
    line_->show();
}
