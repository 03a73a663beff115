// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qt/KDQtBrickTile.h"

#include <QPainter>

QImage KDQtBrickTile() {
    // The tile is 48 x 20, with a darker line on its bottom and right edges and a lighter one on
    // its top and left, so repeated tiles show raised joints.
    QImage tile(48, 20, QImage::Format_ARGB32);
    tile.fill(QColor(226, 222, 214));
    QPainter p(&tile);
    p.setPen(QColor(206, 200, 190));
    p.drawLine(0, 19, 47, 19);
    p.drawLine(47, 0, 47, 19);
    p.setPen(QColor(238, 235, 229));
    p.drawLine(0, 0, 46, 0);
    p.drawLine(0, 0, 0, 18);
    return tile;
}
