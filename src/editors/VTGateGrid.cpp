// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/VTGateGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "editors/VTGridFocus.h"

VTGateGrid::VTGateGrid(int rows, int columns, int cellWidth, int cellHeight, QWidget* parent)
    : QWidget(parent),
      rows_(rows),
      columns_(columns),
      cellWidth_(cellWidth),
      cellHeight_(cellHeight) {
    // One grid-line pixel before each cell and one after the last: 4 columns 10 pixels wide give 4
    // × 11 + 1 = 45 pixels.
    setFixedSize(columns * (cellWidth + 1) + 1, rows * (cellHeight + 1) + 1);
    // StrongFocus lets both Tab and a click give the grid the keyboard, which Space and the arrows
    // need.
    setFocusPolicy(Qt::StrongFocus);
}

QRect VTGateGrid::cellRect(int row, int column) const {
    // Cell (0, 0) starts at (1, 1); with width 10, column 2 starts at x = 1 + 2 × 11 = 23.
    return QRect(1 + column * (cellWidth_ + 1), 1 + row * (cellHeight_ + 1), cellWidth_,
                 cellHeight_);
}

void VTGateGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The Mid fill is what stays visible between cells as the grid lines.
    p.fillRect(rect(), palette().color(QPalette::Mid));
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            const QRect cell = cellRect(r, c);
            p.fillRect(cell, palette().color(QPalette::Window));
            // Without an isOn callback every cell paints as off.
            const bool on = isOn && isOn(r, c);
            // The one-pixel inset leaves a Window-coloured frame around each black or white
            // square.
            p.fillRect(cell.adjusted(1, 1, -1, -1), on ? Qt::black : Qt::white);
        }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        // Shrunk by one pixel so the dotted outline stays inside the selected cell.
        p.drawRect(cellRect(row_, column_).adjusted(0, 0, -1, -1));
    }
}

void VTGateGrid::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const QPoint at = e->position().toPoint();
    // With width 10, x = 23 gives 22 / 11 = 2; the line pixel right of a cell counts as that cell.
    const int column = (at.x() - 1) / (cellWidth_ + 1);
    const int row = (at.y() - 1) / (cellHeight_ + 1);
    // The x < 1 test is needed because x = 0 gives -1 / 11 = 0 under truncation, which would
    // wrongly hit column 0.
    if (at.x() < 1 || at.y() < 1 || row >= rows_ || column >= columns_) return;
    row_ = row;
    column_ = column;
    toggle(row, column);
}

// claimSpace runs first, so a plain Space is accepted as a shortcut override and then arrives here
// as a key press.
bool VTGateGrid::event(QEvent* e) { return claimSpace(e) || QWidget::event(e); }

void VTGateGrid::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space) {
        toggle(row_, column_);
    } else if (!moveGridFocus(e->key(), row_, column_, rows_, columns_)) {
        // Keys that are neither Space nor an arrow go on to QWidget, and no repaint is needed.
        QWidget::keyPressEvent(e);
        return;
    }
    // Repaints after an arrow too, so the dotted outline follows the selection.
    update();
}

void VTGateGrid::toggle(int row, int column) {
    // The grid changes nothing itself; the repaint shows whatever isOn reports after the callback.
    if (OnToggle) OnToggle(row, column);
    update();
}
