// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/synthesisers/VTBasslineGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "editors/VTGridFocus.h"
#include "params/SGValueFormat.h"

namespace {

// Row labels indexed by the Row enum's value, so their order must stay Gates, Accents, Ties,
// Notes.
const char* const kRowNames[] = {"On/Off", "Accent", "Ties", "Notes"};

// Bit n of a mask is step n, so step 3 of gates 0b1000 is set; any row that is neither Gates nor
// Accents reads ties, and paintEvent calls this only for the three bit rows.
bool bitSet(const VTBasslinePattern& p, VTBasslineGrid::Row row, int step) {
    const std::uint32_t bits = row == VTBasslineGrid::Gates     ? p.gates
                               : row == VTBasslineGrid::Accents ? p.accents
                                                                : p.ties;
    return (bits >> step) & 1u;
}

}  // namespace

VTBasslineGrid::VTBasslineGrid(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Width is the 44-pixel label area, then 16 columns of 22 pixels each with a 1-pixel line
    // before it, plus a closing line: 44 + 16 × 23 + 1 = 413; the height ends one line below the
    // note row, 42 + 17 + 1 = 60.
    setFixedSize(kLabelWidth + VTBasslinePattern::kSteps * (kColumnWidth + 1) + 1,
                 rowTop(Notes) + rowHeight(Notes) + 1);
}

// Rows stack below the beat labels with a 1-pixel line before each: Gates at 15, Accents at 24,
// Ties at 33, Notes at 42.
int VTBasslineGrid::rowTop(Row row) {
    int top = kBeatHeight + 1;
    for (int r = 0; r < row; ++r) top += rowHeight(Row(r)) + 1;
    return top;
}

QRect VTBasslineGrid::cellRect(Row row, int step) const {
    // Columns start after the label area and its line: step 4 begins at 44 + 1 + 4 × 23 = 137.
    return QRect(kLabelWidth + 1 + step * (kColumnWidth + 1), rowTop(row), kColumnWidth,
                 rowHeight(row));
}

void VTBasslineGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QFont small = font();
    small.setPixelSize(9);
    p.setFont(small);
    // Beat numbers sit over steps 0, 4, 8 and 12, on a baseline 3 pixels above the first row.
    for (int beat = 0; beat < 4; ++beat)
        p.drawText(cellRect(Gates, beat * 4).left(), kBeatHeight - 3,
                   QString("| %1").arg(beat + 1));
    // With no pattern source, an empty pattern is drawn: every bit clear and every note "off".
    const VTBasslinePattern shown = pattern ? pattern() : VTBasslinePattern{};
    const QRect gridArea(kLabelWidth, kBeatHeight, width() - kLabelWidth, height() - kBeatHeight);
    // The Mid fill shows through the 1-pixel gaps between the white cells as grid lines.
    p.fillRect(gridArea, palette().color(QPalette::Mid));
    for (int r = 0; r < kRows; ++r) {
        const Row row = Row(r);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(0, rowTop(row), kLabelWidth - 2, rowHeight(row)),
                   Qt::AlignRight | Qt::AlignVCenter, kRowNames[r]);
        for (int step = 0; step < VTBasslinePattern::kSteps; ++step) {
            const QRect cell = cellRect(row, step);
            p.fillRect(cell, Qt::white);
            if (row == Notes) {
                const int note = shown.notes[step];
                p.setPen(Qt::black);
                p.drawText(cell, Qt::AlignCenter,
                           note == 0 ? QString("off")
                                     : QString::fromStdString(SGValueFormat::noteName(note)));
            } else if (bitSet(shown, row, step)) {
                p.fillRect(cell.adjusted(1, 1, -1, -1), Qt::black);
            }
        }
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        // Shrinking by one keeps the right and bottom edges of the dotted rectangle inside the
        // cell.
        p.drawRect(cellRect(Row(row_), step_).adjusted(0, 0, -1, -1));
    }
}

// Searches all 64 cells; a point on a line or in the label area matches none, and row and step are
// left untouched.
bool VTBasslineGrid::cellAt(QPoint p, Row& row, int& step) const {
    for (int r = 0; r < kRows; ++r)
        for (int s = 0; s < VTBasslinePattern::kSteps; ++s)
            if (cellRect(Row(r), s).contains(p)) {
                row = Row(r);
                step = s;
                return true;
            }
    return false;
}

void VTBasslineGrid::mousePressEvent(QMouseEvent* e) {
    Row row;
    int step;
    // Presses with other buttons, or on lines and labels, move neither the focus nor the pattern.
    if (e->button() != Qt::LeftButton || !cellAt(e->position().toPoint(), row, step)) return;
    row_ = row;
    step_ = step;
    // A bit toggles on the press itself, while a note cell only takes the focus here; its note is
    // asked for on release.
    if (row != Notes && OnToggle) OnToggle(row, step);
    update();
}

void VTBasslineGrid::mouseReleaseEvent(QMouseEvent* e) {
    Row row;
    int step;
    if (e->button() != Qt::LeftButton || !cellAt(e->position().toPoint(), row, step)) return;
    // The release must land on a note cell, though not necessarily the one pressed; the global
    // position lets the handler place a menu at the cursor.
    if (row == Notes && OnNoteCell) OnNoteCell(step, e->globalPosition().toPoint());
}

bool VTBasslineGrid::event(QEvent* e) { return claimSpace(e) || QWidget::event(e); }

void VTBasslineGrid::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space) {
        // Space on a note cell does nothing.
        if (row_ != Notes && OnToggle) OnToggle(Row(row_), step_);
    } else if (!moveGridFocus(e->key(), row_, step_, kRows, VTBasslinePattern::kSteps)) {
        QWidget::keyPressEvent(e);
        return;
    }
    update();
}
