// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/export/VTSegmentedProgressBar.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

// Stores the progress clamped to 0…1 and repaints only when that value changes. The paint routine
// fills the first filledCells cells, each placed by cellRect.
VTSegmentedProgressBar::VTSegmentedProgressBar(QWidget* parent) : QWidget(parent) {
    setObjectName("ProgressBar");
    setMinimumHeight(12);
}

void VTSegmentedProgressBar::setProgress(float progress) {
    // NaN becomes 0 before clamping, so the equality check below can see that nothing changed.
    const float held = std::clamp(std::isnan(progress) ? 0.0f : progress, 0.0f, 1.0f);
    if (held == progress_) return;
    progress_ = held;
    update();
}

int VTSegmentedProgressBar::filledCells(int width, float progress) {
    // A bar narrower than 8 pixels holds no cell, and the negated test also catches NaN.
    if (width < kCellPitch || !(progress > 0.0f)) return 0;
    const int cells = width / kCellPitch;
    // Example: width 260 gives 32 cells. Progress 0.5 gives a limit of 16, so 16 cells are filled.
    // Progress 0.51 gives 16.32, which rounds up to 17 cells.
    const float limit = static_cast<float>(cells) * std::min(progress, 1.0f);
    // The count of whole i with i < limit.
    return std::min(cells, static_cast<int>(std::ceil(limit)));
}

QRect VTSegmentedProgressBar::cellRect(int cell, int height) {
    // Cell 0 covers x 1–6 and cell 1 covers x 9–14, which leaves the 2-pixel gap at x 7–8.
    return QRect(1 + kCellPitch * cell, 1, kCellPitch - 2, std::max(0, height - 2));
}

void VTSegmentedProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor fill = palette().color(QPalette::Highlight);
    const int cells = filledCells(width(), progress_);
    for (int i = 0; i < cells; ++i) painter.fillRect(cellRect(i, height()), fill);
}
