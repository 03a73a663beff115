// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/VTValueHintWindow.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>

// With no parent and the ToolTip flag the hint is its own top-level window, and these flags
// together with WA_ShowWithoutActivating keep a show from taking the focus away from the control
// being dragged.
VTValueHintWindow::VTValueHintWindow()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // The status-bar font of the desktop, 8 points, in the tooltip colours.
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
    setPalette(p);
    // Measured once, from the 8-point font set just above; show sizes the window from it and
    // paintEvent spaces the rows by it, so both follow this font.
    lineHeight_ = QFontMetrics(f).height();
}

int VTValueHintWindow::textWidth(const std::string& text) const {
    return QFontMetrics(font()).horizontalAdvance(QString::fromStdString(text));
}

std::vector<std::string> VTValueHintWindow::splitLines(const std::string& text) {
    // Starts with one empty line, so empty text gives one empty line and a trailing carriage
    // return gives an empty last line. Example: "a\r\nb\rc" gives "a" and "b": the "\n" is
    // skipped, and at the second "\r" there are already kMaxLines (2) lines, so the scan stops.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a carriage return starts a new line; a line feed that does not follow one is kept
        // as an ordinary character.
        if (text[i] == '\r') {
            if (lines.size() == kMaxLines) break;
            lines.emplace_back();
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (lines.back().size() < kMaxLineLength) {
            lines.back() += text[i];
        }
    }
    return lines;
}

QPoint VTValueHintWindow::placement(const QRect& control, QSize hint, QSize screen) {
    // QRect's right() is the last pixel inside; the hint starts just past it.
    int left = control.left() + control.width();
    int top = control.top();
    // Pulled up so the bottom edge meets the screen's height; e.g. a control top of 700, a hint 30
    // high and a screen 720 high give top 690. Only left is clamped to 0 below, not top.
    if (top + hint.height() > screen.height()) top = screen.height() - hint.height();
    // The flipped hint ends 6 pixels left of the control. Example: control left 1880 and width 40,
    // hint 60 wide, screen 1920: 1920 + 60 passes 1920, so left = 1880 - 60 - 6 = 1814.
    if (left + hint.width() > screen.width()) left = control.left() - hint.width() - 6;
    return {std::max(left, 0), top};
}

void VTValueHintWindow::show(const QRect& controlOnScreen, const std::string& text, int width) {
    lines_ = splitLines(text);
    // The measured width gets 6 pixels and the rows get 4; e.g. width 50 and two lines of 12
    // pixels give a 56 x 28 window.
    const QSize size(width + 6, lineHeight_ * static_cast<int>(lines_.size()) + 4);
    const QScreen* screen = QGuiApplication::screenAt(controlOnScreen.center());
    // A control whose centre is on no screen falls back to the primary screen. With no screen at
    // all, a 1048576-pixel square makes placement leave the hint right of the control for any
    // ordinary size.
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1 << 20, 1 << 20);
    setGeometry(QRect(placement(controlOnScreen, size, screenSize), size));
    QWidget::show();
    raise();
    // repaint paints at once instead of queueing, so the first text appears together with the
    // window.
    repaint();
}

// The size is not recomputed, so the height set by show's line count stays as it is.
void VTValueHintWindow::update(const std::string& text) {
    lines_ = splitLines(text);
    QWidget::update();
}

void VTValueHintWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Each line's row is cleared across the whole width, so a shorter text leaves no trace.
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    // The rectangle is shrunk by one on the right and bottom because drawRect's outline covers one
    // more pixel than the rectangle's size.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QFontMetrics m(font());
    // Each baseline is 1 + i * lineHeight_ + ascent, so each line's top falls one pixel below the
    // border's top; with 12-pixel lines and an ascent of 10, row i is drawn at y = 11 + 12i.
    for (std::size_t i = 0; i < lines_.size(); ++i)
        p.drawText(2, 1 + static_cast<int>(i) * lineHeight_ + m.ascent(),
                   QString::fromStdString(lines_[i]));
}
