// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt/KDQtControlWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

// The widget starts at the control's own size, measured at scale 1, and its text metrics use the
// widget's font.
KDQtControlWidget::KDQtControlWidget(KDControl& control, QWidget* parent)
    : QWidget(parent), control_(control), metrics_(font()) {
    hint_ = QSize(control_.Width(), control_.Height());
    resize(hint_);
    // Tracking delivers mouse moves with no button held, so the control can follow hover.
    setMouseTracking(true);
    UpdateFocusPolicy();
    // Controls that leave pixels unpainted (the knob's corners) show their parent there.
    control_.SetHost(this);
}

// A control that takes no focus gets NoFocus; one that does gets StrongFocus (Tab and click) when
// it is a tab stop, otherwise ClickFocus (click only).
void KDQtControlWidget::UpdateFocusPolicy() {
    if (!control_.AcceptsFocus())
        setFocusPolicy(Qt::NoFocus);
    else
        setFocusPolicy(control_.TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
}

KDQtControlWidget::~KDQtControlWidget() {
    // Releases a grab taken by SetMouseCapture and detaches the host, so the control makes no
    // further calls into a widget that is going away.
    if (grabbed_) releaseMouse();
    control_.SetHost(nullptr);
}

// Modifier and button flags are ORed together; ToKey passes NoButton, so key events carry only
// Shift, Ctrl and Alt.
unsigned KDQtControlWidget::ShiftState(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
    unsigned s = ssNone;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

void KDQtControlWidget::SetScale(double scale) {
    // Rejects zero, negative and NaN scales (NaN fails the comparison) and does nothing when the
    // scale is unchanged.
    if (!(scale > 0.0) || scale == scale_) return;
    scale_ = scale;
    // Rounding up lets the control cover every widget pixel: a 101-pixel-wide widget at scale 2.0
    // gives 50.5, so the control is 51 pixels wide.
    control_.Resize(int(std::ceil(width() / scale_)), int(std::ceil(height() / scale_)));
    update();
}

KDPoint KDQtControlWidget::ToControl(QPointF p) const {
    // floor, not truncation, keeps points left of or above the widget negative: -0.5 maps to -1,
    // not 0.
    return {int(std::floor(p.x() / scale_)), int(std::floor(p.y() / scale_))};
}

QPoint KDQtControlWidget::ToWidget(KDPoint p) const {
    return QPoint(int(std::lround(p.x * scale_)), int(std::lround(p.y * scale_)));
}

KDMouseEvent KDQtControlWidget::ToMouse(const QMouseEvent* e) const {
    KDMouseEvent m;
    const KDPoint p = ToControl(e->position());
    m.x = p.x;
    m.y = p.y;
    // button() is the button that caused this event, which is none for a move; the held buttons go
    // into shift instead.
    switch (e->button()) {
        case Qt::LeftButton:
            m.button = KDMouseButton::Left;
            break;
        case Qt::RightButton:
            m.button = KDMouseButton::Right;
            break;
        case Qt::MiddleButton:
            m.button = KDMouseButton::Middle;
            break;
        default:
            m.button = KDMouseButton::None;
            break;
    }
    m.shift = ShiftState(e->modifiers(), e->buttons());
    return m;
}

bool KDQtControlWidget::ToKey(const QKeyEvent* e, KDKeyEvent& out) {
    out.shift = ShiftState(e->modifiers(), Qt::NoButton);
    const int k = e->key();
    switch (k) {
        case Qt::Key_Up:
            out.key = KDKey::Up;
            return true;
        case Qt::Key_Down:
            out.key = KDKey::Down;
            return true;
        case Qt::Key_Left:
            out.key = KDKey::Left;
            return true;
        case Qt::Key_Right:
            out.key = KDKey::Right;
            return true;
        case Qt::Key_Home:
            out.key = KDKey::Home;
            return true;
        case Qt::Key_End:
            out.key = KDKey::End;
            return true;
        case Qt::Key_Delete:
            out.key = KDKey::Delete;
            return true;
        case Qt::Key_Backspace:
            out.key = KDKey::Backspace;
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            out.key = KDKey::Return;
            return true;
        case Qt::Key_Escape:
            out.key = KDKey::Escape;
            return true;
        case Qt::Key_Shift:
            out.key = KDKey::Shift;
            return true;
        case Qt::Key_Control:
            out.key = KDKey::Ctrl;
            return true;
        case Qt::Key_Alt:
            out.key = KDKey::Alt;
            return true;
        default:
            break;
    }
    // With Ctrl held the text is a control code; letters are passed as themselves.
    if ((e->modifiers() & Qt::ControlModifier) && k >= Qt::Key_A && k <= Qt::Key_Z) {
        out.key = KDKey::Character;
        out.ch = char32_t(U'a' + (k - Qt::Key_A));
        return true;
    }
    const QString text = e->text();
    // An empty or non-printing text makes ToKey return false, and the key is left to QWidget's
    // default handling.
    if (text.isEmpty() || !text.at(0).isPrint()) return false;
    out.key = KDKey::Character;
    // toUcs4 gives whole code points, so a character outside the basic plane arrives as one value
    // rather than half of a surrogate pair.
    out.ch = char32_t(text.toUcs4().value(0));
    return true;
}

// ---- host services ---------------------------------------------------------------------------

void KDQtControlWidget::Invalidate(const KDRect* area) {
    // A null area repaints the whole widget.
    if (!area) {
        update();
    } else if (scale_ == 1.0) {
        // At scale 1, control pixels are widget pixels.
        update(QRect(area->left, area->top, area->Width(), area->Height()));
    } else {
        // One pixel more all round: scaled edges land between screen pixels.
        const QPoint a = ToWidget({area->left, area->top});
        const QPoint b = ToWidget({area->right, area->bottom});
        // Example: at scale 1.5 an area from 10,10 to 20,20 maps to 15,15 and 30,30, and the
        // repaint covers 14,14 to 31,31.
        update(QRect(a, b).adjusted(-1, -1, 1, 1));
    }
}

void KDQtControlWidget::SetMouseCapture(bool capture) {
    // While a button is held Qt already sends every mouse event here; an explicit grab is
    // only needed to follow the pointer without one (a hot flat button watching it leave).
    if (capture) {
        // A grab is taken once, only while no button is down and only for a visible widget;
        // grabbed_ records that it was taken here.
        if (!grabbed_ && QApplication::mouseButtons() == Qt::NoButton && isVisible()) {
            grabMouse();
            grabbed_ = true;
        }
    } else if (grabbed_) {
        releaseMouse();
        grabbed_ = false;
    }
}

void KDQtControlWidget::RequestFocus() {
    // Does nothing for a control that takes no focus.
    if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
}

void KDQtControlWidget::SetCursor(KDCursor cursor) {
    // Default unsets the cursor, so the parent's cursor shows again.
    switch (cursor) {
        case KDCursor::Default:
            unsetCursor();
            break;
        case KDCursor::SizeNS:
            setCursor(Qt::SizeVerCursor);
            break;
        case KDCursor::SizeWE:
            setCursor(Qt::SizeHorCursor);
            break;
    }
}

void KDQtControlWidget::RequestSize(int width, int height) {
    // The requested size is applied in widget pixels, regardless of scale, and fixed so layouts
    // keep it; the control is then resized to the size the widget actually has.
    hint_ = QSize(width, height);
    if (width != this->width()) setFixedWidth(width);
    if (height != this->height()) setFixedHeight(height);
    updateGeometry();
    control_.Resize(this->width(), this->height());
}

// ---- events ----------------------------------------------------------------------------------

void KDQtControlWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The painter is scaled, so the control draws in its own pixels at any zoom.
    if (scale_ != 1.0) painter.scale(scale_, scale_);
    // The canvas is made fresh for each paint, so it picks up the current palette and font.
    KDQtCanvas canvas(painter, palette(), font());
    control_.Paint(canvas);
}

void KDQtControlWidget::resizeEvent(QResizeEvent*) {
    // Same rounding as SetScale: the control's size is the widget's size divided by the scale,
    // rounded up.
    control_.Resize(int(std::ceil(width() / scale_)), int(std::ceil(height() / scale_)));
}

void KDQtControlWidget::mousePressEvent(QMouseEvent* e) { control_.MouseDown(ToMouse(e)); }
void KDQtControlWidget::mouseMoveEvent(QMouseEvent* e) { control_.MouseMove(ToMouse(e)); }
void KDQtControlWidget::mouseReleaseEvent(QMouseEvent* e) { control_.MouseUp(ToMouse(e)); }

void KDQtControlWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt sends the second press as a double click: it is still a press.
    const KDMouseEvent m = ToMouse(e);
    // MouseDown comes first, so a control that ignores DblClick still sees both clicks of a double
    // click as presses.
    control_.MouseDown(m);
    control_.DblClick(m);
}

void KDQtControlWidget::wheelEvent(QWheelEvent* e) {
    KDWheelEvent w;
    const KDPoint p = ToControl(e->position());
    w.x = p.x;
    w.y = p.y;
    // angleDelta is in eighths of a degree; a common wheel notch gives 120.
    w.deltaX = e->angleDelta().x();
    w.deltaY = e->angleDelta().y();
    w.shift = ShiftState(e->modifiers(), e->buttons());
    // A wheel the control does not take is ignored, so Qt passes it to the parent, such as a
    // scroll area.
    if (!control_.Wheel(w)) e->ignore();
}

void KDQtControlWidget::keyPressEvent(QKeyEvent* e) {
    KDKeyEvent k;
    // A key that ToKey cannot map, or that the control does not take, goes to QWidget's handler,
    // which passes it on to the parent.
    if (!ToKey(e, k) || !control_.KeyDown(k)) QWidget::keyPressEvent(e);
}

void KDQtControlWidget::keyReleaseEvent(QKeyEvent* e) {
    KDKeyEvent k;
    if (!ToKey(e, k) || !control_.KeyUp(k)) QWidget::keyReleaseEvent(e);
}

void KDQtControlWidget::focusInEvent(QFocusEvent*) { control_.SetFocused(true); }
void KDQtControlWidget::focusOutEvent(QFocusEvent*) { control_.SetFocused(false); }
void KDQtControlWidget::enterEvent(QEnterEvent*) { control_.MouseEnter(); }
void KDQtControlWidget::leaveEvent(QEvent*) { control_.MouseLeave(); }

bool KDQtControlWidget::event(QEvent* e) {
    // Accepting ShortcutOverride makes Qt send the key as a normal KeyPress instead of firing an
    // application shortcut; this is done only for plain printable keys without Ctrl or Alt, and
    // only when the control takes typing.
    if (e->type() == QEvent::ShortcutOverride && control_.TakesTyping()) {
        auto* key = static_cast<QKeyEvent*>(e);
        const bool typing = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (typing) {
            e->accept();
            return true;
        }
    }
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const KDPoint p = ToControl(help->pos());
        // The hint is looked up in control pixels, at the point under the mouse.
        const std::string hint = control_.HintAt(p.x, p.y);
        // A control without hints of its own keeps the widget's tool tip, if it has one.
        if (!hint.empty()) {
            QToolTip::showText(help->globalPos(), QString::fromStdString(hint), this);
            return true;
        }
        // Hides any tip still showing when the widget has no tool tip of its own; otherwise
        // QWidget::event shows that tip.
        if (toolTip().isEmpty()) QToolTip::hideText();
    }
    return QWidget::event(e);
}

void KDQtControlWidget::changeEvent(QEvent* e) {
    // The control follows the widget's enabled state, including changes that come from a disabled
    // parent.
    if (e->type() == QEvent::EnabledChange) control_.SetEnabled(isEnabled());
    if (e->type() == QEvent::FontChange) {
        // The metrics the control measures with follow the new font, and the widget repaints.
        metrics_.SetFont(font());
        update();
    }
    QWidget::changeEvent(e);
}
