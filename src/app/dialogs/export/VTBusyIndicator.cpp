// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/export/VTBusyIndicator.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

// Draws a ring of kDots dots and lights one of them. A 100 ms timer advances the phase modulo
// kDots and repaints, so the lit dot goes round. start puts the phase back at 0. stop freezes the
// timer and repaints so that every dot shows dim. The widget's size is fixed at its 40 × 40 size
// hint.
VTBusyIndicator::VTBusyIndicator(QWidget* parent) : QWidget(parent) {
    setObjectName("Animation");
    setFixedSize(sizeHint());
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] {
        phase_ = (phase_ + 1) % kDots;
        update();
    });
}

void VTBusyIndicator::start() {
    phase_ = 0;
    timer_.start();
    update();
}

void VTBusyIndicator::stop() {
    timer_.stop();
    update();
}

void VTBusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // A 5-pixel margin keeps the 3.5-pixel dots inside the widget: 40 × 40 gives a radius of 15.
    const double radius = std::min(width(), height()) / 2.0 - 5.0;
    const QColor bright = palette().color(QPalette::Highlight);
    const QColor dim = palette().color(QPalette::Mid);
    for (int i = 0; i < kDots; ++i) {
        // Dot i sits i eighths of a turn round; with y pointing down, dot 2 is straight below the
        // centre.
        const double angle = 2.0 * std::numbers::pi * i / kDots;
        const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
        // A stopped indicator shows every dot dim, so it reads as idle.
        painter.setBrush(timer_.isActive() && i == phase_ ? bright : dim);
        painter.drawEllipse(at, 3.5, 3.5);
    }
}
