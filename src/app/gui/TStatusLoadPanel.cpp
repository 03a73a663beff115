// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/TStatusLoadPanel.h"

#include <QPainter>

TStatusLoadPanel::TStatusLoadPanel(QWidget* parent) : QWidget(parent) {
    setFixedWidth(kWidth);
    // The height is one text line plus 4 pixels, room for the 2-pixel inset used by paintEvent.
    setMinimumHeight(fontMetrics().height() + 4);
}

void TStatusLoadPanel::Show(const std::string& text, bool overloaded) {
    text_ = QString::fromStdString(text);
    overloaded_ = overloaded;
    // Marks the panel active and schedules a repaint. Clear undoes all three fields.
    active_ = true;
    update();
}

void TStatusLoadPanel::Clear() {
    text_.clear();
    overloaded_ = false;
    active_ = false;
    update();
}

QColor TStatusLoadPanel::TextColor() const {
    return overloaded_ ? QColor(Qt::red) : palette().color(QPalette::ButtonText);
}

void TStatusLoadPanel::paintEvent(QPaintEvent*) {
    // While inactive, not even the background is painted.
    if (!active_) return;
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(TextColor());
    // The text is inset 2 pixels from the left and top edges.
    p.drawText(rect().adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text_);
}
