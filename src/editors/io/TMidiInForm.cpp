// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/io/TMidiInForm.h"

#include <QComboBox>
#include <QLabel>
#include <string>

#include "contraptions/VTContraption.h"
#include "control/VTMidiIn.h"
#include "control/VTNoteInputs.h"
#include "editors/VTPropertyValue.h"

TMidiInForm::TMidiInForm(VTContraption& contraption)
    : TContraptionForm(contraption), midiIn_(dynamic_cast<VTMidiIn*>(&contraption.processor())) {
    setWindowTitle("MIDI In");
    QWidget* client = clientArea();

    addLabel("Device:", 8, 8)->setFixedHeight(22);
    device_ = new QComboBox(client);
    device_->setGeometry(72, 8, 230, 22);
    QObject::connect(device_, &QComboBox::activated, this, [this](int i) { DeviceChosen(i); });

    addLabel("Channel:", 8, 36)->setFixedHeight(22);
    channel_ = new QComboBox(client);
    channel_->addItem("All");
    for (int k = 1; k <= 16; ++k) channel_->addItem(QString::number(k));
    channel_->setGeometry(72, 36, 70, 22);
    QObject::connect(channel_, &QComboBox::activated, this, [this](int i) { ChannelChosen(i); });

    status_ = new QLabel(client);
    status_->setGeometry(8, 64, 294, 22);
    setClientSize(310, 92);
    fillDevices();
    // Run after the lists are filled, so the channel and status show the processor's values from
    // the start.
    refreshHook();
}

void TMidiInForm::fillDevices() {
    // The list is read when the window opens: a keyboard plugged in since shows when it opens
    // again.
    const std::string chosen = midiIn_ ? midiIn_->device.copy() : std::string();
    device_->clear();
    device_->addItem(kNoDevice);
    for (const std::string& name : VTNoteInputs::instance().deviceNames())
        device_->addItem(QString::fromStdString(name));
    // With no device chosen, the "(None)" entry at index 0 stays selected.
    int at = 0;
    if (!chosen.empty()) {
        at = device_->findText(QString::fromStdString(chosen));
        if (at < 0) {  // named by the document, not listed now: kept as it is
            device_->addItem(QString::fromStdString(chosen));
            // The added entry is last, so its index is count − 1; choosing it again calls
            // chooseDevice with the same name.
            at = device_->count() - 1;
        }
    }
    device_->setCurrentIndex(at);
}

void TMidiInForm::DeviceChosen(int index) {
    if (!midiIn_ || index < 0) return;
    // Index 0 is the "(None)" entry and becomes the empty name.
    const std::string name = index == 0 ? std::string() : device_->itemText(index).toStdString();
    midiIn_->chooseDevice(name);
    // After chooseDevice, so the status tells whether the new device opened.
    showStatus();
    userEdited();
}

void TMidiInForm::ChannelChosen(int index) {
    if (!midiIn_ || index < 0) return;
    // The item index is the stored value: 0 for All, 1 to 16 for the channels.
    VTPropertyValue::set(midiIn_->channel, index);
    userEdited();
}

void TMidiInForm::refreshHook() {
    if (!midiIn_) return;
    // A stored value outside 0 to 16 shows as All or 16 without being changed.
    channel_->setCurrentIndex(std::clamp(int(midiIn_->channel.value()), 0, 16));
    showStatus();
}

void TMidiInForm::showStatus() {
    // With no device text, no message shows, whatever the device state.
    const bool named = midiIn_ && midiIn_->device.text() != nullptr;
    status_->setText(named && !midiIn_->isDeviceOpen() ? kNotFound : "");
}
