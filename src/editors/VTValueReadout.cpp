// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/VTValueReadout.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>

namespace {

// Escape closes the field without taking what was typed.
class ReadoutField : public QLineEdit {
public:
    ReadoutField(QWidget* parent, std::function<void()> cancel)
        : QLineEdit(parent), cancel_(std::move(cancel)) {}

protected:
    // Escape goes to cancel_ and is not passed on, so QLineEdit never handles it; every other key
    // is handled as usual.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) {
            cancel_();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }

private:
    std::function<void()> cancel_;
};

}  // namespace

// The readout uses 85 % of the inherited font's size, but never less than 6 points; e.g. 9 points
// gives 7.65, and 6.5 points gives 6.
VTValueReadout::VTValueReadout(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.85));
    setFont(small);
}

void VTValueReadout::showValue(const std::string& text) {
    const QString shown = QString::fromStdString(text).trimmed();
    // The text is set only when it differs, so showing the same value again does not set it anew.
    if (QLabel::text() != shown) setText(shown);
}

void VTValueReadout::beginTyping() {
    // A second call while typing does nothing, and without a parent there is nowhere to put the
    // field.
    if (field_) return;
    QWidget* parent = parentWidget();
    if (!parent) return;
    // The field is made in the parent, as a sibling laid over the readout, so it can be wider than
    // the readout.
    field_ = new ReadoutField(parent, [this] { endTyping(false); });
    // Wide enough for a value with its units even where the readout is narrow.
    const int width = std::max(this->width(), 64);
    // Centred on the readout, 3 pixels taller at top and bottom; e.g. a readout 40 wide at x 100
    // gives a 64-wide field at x 88, which is then moved to stay within the parent.
    QRect at(x() + (this->width() - width) / 2, y() - 3, width, kHeight + 6);
    at.moveLeft(std::clamp(at.left(), 0, std::max(0, parent->width() - width)));
    field_->setGeometry(at);
    field_->setText(text());
    field_->selectAll();
    // Whichever of these two signals comes first closes the field; the other then finds field_
    // null and returns.
    QObject::connect(field_, &QLineEdit::returnPressed, this, [this] { endTyping(true); });
    QObject::connect(field_, &QLineEdit::editingFinished, this, [this] { endTyping(false); });
    field_->show();
    field_->raise();
    field_->setFocus();
}

void VTValueReadout::endTyping(bool take) {
    if (!field_) return;
    // Closing the field moves the focus, which finishes the editing again: forget it first.
    QLineEdit* field = field_;
    field_ = nullptr;
    const std::string typed = field->text().toStdString();
    field->hide();
    // deleteLater rather than delete, because this can run inside the field's own key handler or
    // signal.
    field->deleteLater();
    // onTyped runs after the field has been let go, so it may begin typing again.
    if (take && onTyped) onTyped(typed);
}

void VTValueReadout::mouseDoubleClickEvent(QMouseEvent* e) {
    beginTyping();
    e->accept();
}
