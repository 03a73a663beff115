// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editors/TContraptionForm.h"

class QComboBox;
class QLabel;
class VTMidiIn;

// "MidiIn": the MIDI input device the contraption plays from, and its channel (or all).
class TMidiInForm : public TContraptionForm {
public:
    explicit TMidiInForm(VTContraption& contraption);

    QComboBox& DeviceList() const { return *device_; }
    QComboBox& ChannelList() const { return *channel_; }
    QLabel& StatusLabel() const { return *status_; }

    // The list's first entry, for no device.
    static constexpr const char* kNoDevice = "(None)";
    // Shown beside a device the document names but the machine does not list.
    static constexpr const char* kNotFound = "The device is not there: nothing is played.";

    // Lists the devices there are now, the chosen one selected.
    void fillDevices();
    void DeviceChosen(int index);
    void ChannelChosen(int index);

private:
    void refreshHook() override;
    void showStatus();

    VTMidiIn* midiIn_;
    QComboBox* device_;
    QComboBox* channel_;
    QLabel* status_;
};
