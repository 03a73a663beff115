// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>

#include <QKeyEvent>
#include <Qt>

// A grid toggles its focused cell with Space: it claims the key before the window's Space
// shortcut (the transport) would take it. Whether the event was that claim.
inline bool claimSpace(QEvent* e) {
    if (e->type() != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier) return false;
    e->accept();
    return true;
}

// The focused cell of a grid of rows x columns, moved by the arrow keys and kept inside the
// grid. Whether the key was an arrow.
inline bool moveGridFocus(int key, int& row, int& column, int rows, int columns) {
    switch (key) {
        case Qt::Key_Up:
            row = std::max(0, row - 1);
            return true;
        case Qt::Key_Down:
            row = std::min(rows - 1, row + 1);
            return true;
        case Qt::Key_Left:
            column = std::max(0, column - 1);
            return true;
        case Qt::Key_Right:
            column = std::min(columns - 1, column + 1);
            return true;
        default:
            return false;
    }
}
