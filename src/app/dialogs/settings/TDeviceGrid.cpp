// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/settings/TDeviceGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>

#include "app/dialogs/settings/VTChannelNote.h"

// The list is created as a child of the viewport, so it shares the cells' coordinates, is clipped
// to the visible area like them, and is owned by the table through Qt's parent chain.
TDeviceGrid::TDeviceGrid(const QStringList& rowNames, QWidget* parent)
    : QTableWidget(kRows, 2, parent), list_(new QComboBox(viewport())) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setColumnWidth(0, 90);
    // All eight rows in view at once, each tall enough for the floating list.
    const int rowHeight = list_->sizeHint().height();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Eight fixed rows plus the frame above and below, so that with the scroll bar off no row is
    // ever cut off.
    setMinimumHeight(rowHeight * kRows + 2 * frameWidth());
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    for (int r = 0; r < kRows; ++r) {
        // A shorter name list leaves the remaining rows unnamed rather than reading past its end.
        auto* name = new QTableWidgetItem(r < rowNames.size() ? rowNames[r] : QString());
        name->setFlags(Qt::ItemIsEnabled);  // only the device cells can be selected
        setItem(r, 0, name);
        setItem(r, 1, new QTableWidgetItem);
    }
    // Any move of the current cell moves the list over the new row's device cell and shows that
    // row's choice.
    connect(this, &QTableWidget::currentCellChanged, this, [this] { PlaceList(); });
    connect(list_, &QComboBox::currentIndexChanged, this, [this](int i) { ListChosen(i); });
    // Starts on row 0's device cell so the list appears there before the user clicks.
    setCurrentCell(0, 1);
}

void TDeviceGrid::SetDevices(const std::vector<std::string>& names,
                             const std::vector<int>& channels) {
    names_ = names;
    channels_ = channels;
    // Clearing and refilling changes the list's index; unblocked, ListChosen could take the
    // refilled index as a choice for the current row.
    const QSignalBlocker block(list_);
    list_->clear();
    for (const std::string& n : names_) list_->addItem(QString::fromStdString(n));
    Refresh();
}

void TDeviceGrid::SetChoices(const Choices& choices) {
    choices_ = choices;
    Refresh();
}

QString TDeviceGrid::CellText(int row, int column) const { return item(row, column)->text(); }

void TDeviceGrid::Refresh() {
    for (int r = 0; r < kRows; ++r) {
        const int device = choices_[r];
        // A choice outside the names shows as the bare space; a device beyond the channel counts
        // is treated as having 0 channels, which VTChannelNote answers with an empty note.
        const bool listed = device >= 0 && device < static_cast<int>(names_.size());
        const int channels = listed && device < static_cast<int>(channels_.size())
                                 ? channels_[device]
                                 : 0;
        std::string text = " ";
        // With names {"(None)", "A", "B"}, a row choosing 2 shows " B" plus its note; row choices
        // of 0 show " (None)" with no note.
        if (listed) text += names_[device] + VTChannelNote(choices_, r, channels);
        item(r, 1)->setText(QString::fromStdString(text));
    }
    // Keeps the list's shown index in step with choices that were just replaced.
    PlaceList();
}

void TDeviceGrid::PlaceList() {
    // With no current cell (-1) the list sits on row 0, matching ListChosen.
    const int row = currentRow() < 0 ? 0 : currentRow();
    // visualItemRect is in viewport coordinates, the list's own parent, so the rectangle fits the
    // cell as drawn.
    list_->setGeometry(visualItemRect(item(row, 1)));
    const QSignalBlocker block(list_);
    // Blocked so that showing the row's stored choice is not mistaken for a new one.
    list_->setCurrentIndex(choices_[row]);
    list_->show();
}

void TDeviceGrid::ListChosen(int index) {
    const int row = currentRow() < 0 ? 0 : currentRow();
    // -1 comes from an emptied list; an unchanged index is no change and emits nothing.
    if (index < 0 || index == choices_[row]) return;
    choices_[row] = index;
    // The cell text and channel notes of all rows are updated before listeners hear of the change.
    Refresh();
    Q_EMIT ChoiceChanged();
}

void TDeviceGrid::resizeEvent(QResizeEvent* e) {
    QTableWidget::resizeEvent(e);
    // Resizing moves the cells, so the list is moved to follow.
    PlaceList();
}

void TDeviceGrid::scrollContentsBy(int dx, int dy) {
    QTableWidget::scrollContentsBy(dx, dy);
    // Scrolling shifts the cells within the viewport; the list is moved to stay over its cell.
    PlaceList();
}
