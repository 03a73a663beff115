// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/TMeterToolBar.h"

#include <QAction>
#include <QMenu>

// Meter 0 is captioned with `first`, and meter i > 0 with `aux` plus i. With aux "AuxIn" the
// captions run "AuxIn1" to "AuxIn7". Each meter is added through addWidget, and the action it
// returns is what shows or hides the meter.
TMeterToolBar::TMeterToolBar(const QString& title, const std::string& first, const std::string& aux,
                             QWidget* parent)
    : QToolBar(title, parent), popup_(new QMenu(this)) {
    setObjectName(title);
    for (int i = 0; i < kMeterCount; ++i) {
        const std::string caption = i == 0 ? first : aux + std::to_string(i);
        auto* meter = new KDQtHosted<KDMeter>(this);
        meter->control().SetCaption(caption);
        meter->control().SetSegmentCount(14);
        meter->control().SetChannelCount(2);
        meter->setToolTip(QString::fromStdString(caption + " Levels"));
        meters_[static_cast<std::size_t>(i)] = meter;
        // A widget added to a toolbar is shown and hidden through its action, so MeterShown and
        // SetMeterShown work on these actions, not on the widgets.
        meterActions_[static_cast<std::size_t>(i)] = addWidget(meter);
        QAction* item = popup_->addAction(QString::fromStdString(caption));
        item->setCheckable(true);
        // i is captured by value. The toggle flips the meter's current visibility rather than
        // reading the item's checked state.
        connect(item, &QAction::triggered, this, [this, i] { SetMeterShown(i, !MeterShown(i)); });
        popupItems_[static_cast<std::size_t>(i)] = item;
    }
    // Sets the horizontal orientation and the 77 by 22 size on every meter before the toolbar is
    // first shown.
    SetVertical(false);
    // Mask 1: only meter 0 is shown at first.
    SetShownMask(1);
    // Visibility can change through SetMeterShown or SetShownMask without touching the menu items,
    // so their check marks are brought up to date just before the menu opens.
    connect(popup_, &QMenu::aboutToShow, this, [this] { TickPopup(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    // p is in toolbar coordinates, and popup needs global ones.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { popup_->popup(mapToGlobal(p)); });
}

bool TMeterToolBar::MeterShown(int i) const {
    // An out-of-range index reads as hidden.
    if (i < 0 || i >= kMeterCount) return false;
    return meterActions_[static_cast<std::size_t>(i)]->isVisible();
}

void TMeterToolBar::SetMeterShown(int i, bool shown) {
    if (i < 0 || i >= kMeterCount) return;
    meterActions_[static_cast<std::size_t>(i)]->setVisible(shown);
}

// For example, with meters 0 and 2 shown the mask is 1 | 4 = 5.
int TMeterToolBar::ShownMask() const {
    int mask = 0;
    for (int i = 0; i < kMeterCount; ++i)
        if (MeterShown(i)) mask |= 1 << i;
    return mask;
}

void TMeterToolBar::SetShownMask(int mask) {
    // Each cleared bit hides its meter, and bits at or above kMeterCount are ignored. For example,
    // mask 5 shows meters 0 and 2 and hides the rest.
    for (int i = 0; i < kMeterCount; ++i) SetMeterShown(i, (mask >> i) & 1);
}

void TMeterToolBar::SetVertical(bool vertical) {
    vertical_ = vertical;
    for (auto* meter : meters_) {
        meter->control().SetOrientation(vertical ? trVertical : trHorizontal);
        if (vertical)
            meter->setFixedSize(kShort, kLong);
        else
            meter->setFixedSize(kLong, kShort);
    }
}

// values must hold 2 * kMeterCount = 16 floats. Meter i reads values[2i] for channel 0 and
// values[2i+1] for channel 1.
void TMeterToolBar::SetLevels(const float* values) {
    for (int i = 0; i < kMeterCount; ++i) {
        Meter(i).SetValues(0, values[2 * i]);
        Meter(i).SetValues(1, values[2 * i + 1]);
    }
}

void TMeterToolBar::ClearLevels() {
    for (int i = 0; i < kMeterCount; ++i) Meter(i).ClearLevels();
}

void TMeterToolBar::TickPopup() {
    for (int i = 0; i < kMeterCount; ++i)
        popupItems_[static_cast<std::size_t>(i)]->setChecked(MeterShown(i));
}
