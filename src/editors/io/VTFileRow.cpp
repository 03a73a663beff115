// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/io/VTFileRow.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

VTFileRow::VTFileRow(QWidget* parent, const QString& hint, int x, int y, int panelWidth)
    : open(new QPushButton(parent)), panel(new QLabel(parent)) {
    open->setIcon(parent->style()->standardIcon(QStyle::SP_DialogOpenButton));
    open->setToolTip(hint);
    open->setGeometry(x, y, 28, 24);
    // The button is 28 pixels wide, so starting the panel 34 pixels along leaves a 6-pixel gap.
    panel->setGeometry(x + 34, y, panelWidth, 24);
}

QString VTFileRow::fileNameOf(const char* path) {
    const QString p = QString::fromUtf8(path ? path : "");
    // A null path reads as empty. With no '/', lastIndexOf returns -1 and the whole text is kept;
    // "dir/take.wav" gives "take.wav".
    return p.mid(p.lastIndexOf('/') + 1);
}
