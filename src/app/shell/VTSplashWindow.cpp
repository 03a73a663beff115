// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell/VTSplashWindow.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

// The window flags make it a frameless splash window that stays above other windows.
VTSplashWindow::VTSplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("VTSplashWindow");
    setWindowTitle("Vantrel");
    // The background rule needs WA_StyledBackground: a plain QWidget subclass does not paint a
    // style-sheet background without it.
    setStyleSheet("#VTSplashWindow { background: #20304a; } QLabel { color: #e8eef8; }");
    setAttribute(Qt::WA_StyledBackground);

    auto* title = new QLabel("Vantrel", this);
    QFont big = title->font();
    // Triples the label's default size, so a 9-point font becomes 27 points.
    big.setPointSize(big.pointSize() * 3);
    big.setBold(true);
    title->setFont(big);
    auto* subtitle = new QLabel(tr("Modular audio patches in real time"), this);
    auto* version = new QLabel(kVersionText, this);
    version->setObjectName("version");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 32, 40, 24);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(subtitle, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    layout->addWidget(version, 0, Qt::AlignRight);
    // The fixed size overrides the size the layout would ask for.
    setFixedSize(420, 220);

    // Single-shot, so each start emits `finished` once.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &VTSplashWindow::finished);
}

void VTSplashWindow::start(int milliseconds) {
    // Shown before the timer starts, so the time counts from when the window appears; calling
    // start again restarts the timer.
    show();
    timer_.start(milliseconds);
}
