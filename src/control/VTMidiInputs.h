// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "control/KDMidiIn.h"
#include "control/VTClockChase.h"

class SGDynSigContext;
class VTMidiControlServer;

// The program's two MIDI inputs, one for controllers and one for sync, with the switches that
// open and close them and the clock chase that follows the sync input. The real-time engine
// owns one of these; the main window's "Enable MIDI Controllers" and "Chase Sync" items and the
// settings dialog drive it on the UI thread, and the engine's buffer cycle runs the chase.
//
// Both inputs may name the same device. Then the device is opened once, by the controllers
// input, which serves the chase as well: it opens for whichever of the two needs it and closes
// when neither does.
class VTMidiInputs {
public:
    // Where the device choices are kept in the settings store.
    static constexpr const char* kSettingsGroup = "MidiAndSync";
    static constexpr const char* kControllersDeviceValue = "ControllersDevice";
    static constexpr const char* kSyncInDeviceValue = "SyncInDevice";
    // The same choices by name, beside the numbers older versions read: numbers shift when
    // devices come and go. The name is a device's as listed, "(None)" for none chosen, or
    // empty for no choice made yet (the first device listed, once there is one).
    static constexpr const char* kControllersDeviceNameValue = "ControllersDeviceName";
    static constexpr const char* kSyncInDeviceNameValue = "SyncInDeviceName";
    static constexpr const char* kNoDevice = "(None)";

    VTMidiInputs(KDMidiDriver& driver, VTMidiControlServer& server);
    ~VTMidiInputs();

    KDMidiIn& controllersIn() { return controllersIn_; }
    KDMidiIn& syncIn() { return syncIn_; }
    const KDMidiIn& controllersIn() const { return controllersIn_; }
    const KDMidiIn& syncIn() const { return syncIn_; }
    VTClockChase& chase() { return chase_; }
    // The server the controllers input feeds (and whose learn target the quick-map sets).
    VTMidiControlServer& server() const { return server_; }

    void EnableMidiControllers();
    void DisableMidiControllers();
    bool MidiControllersEnabled() const { return controllersOn_; }
    // The menu item is enabled only with a device to open.
    bool CanEnableMidiControllers() const;

    void EnableChaseSync();
    void DisableChaseSync();
    bool ChaseSyncEnabled() const { return chase_.chaseSync(); }
    bool CanEnableChaseSync() const;

    // New device choices (-1 for none): both inputs close, take the new devices and reopen
    // for what was switched on. An index beyond the device list leaves that choice as it was.
    void SetMidiDevices(int controllersDevice, int syncDevice);
    int ControllersDevice() const { return controllersIn_.deviceIndex(); }
    int SyncInDevice() const { return syncIn_.deviceIndex(); }

    // Reads both device lists again (a keyboard plugged in since the program started), keeping
    // each choice by its device's name.
    void RefreshDeviceLists();

    // Stored choices read at start-up: each is taken when it is -1 or names a listed device.
    void ApplyStoredDevices(int controllersDevice, int syncDevice);
    // Stored choices by name (see above), read at start-up; a name not listed now leaves the
    // choice as it was, is kept to be stored again and is returned by the Missing... calls.
    void ApplyStoredNames(const std::string& controllers, const std::string& sync);
    // What the settings store for each input: see kControllersDeviceNameValue.
    std::string ControllersChoice() const;
    std::string SyncInChoice() const;
    // A stored device that is not listed now (empty when there is none such).
    const std::string& MissingControllersDevice() const { return keptControllers_; }
    const std::string& MissingSyncInDevice() const { return keptSync_; }

    // Where a device stands in a list: the same name, or else the one name that differs only
    // in the client and port numbers the ALSA sequencer ends its names with (" 24:0"), which
    // change when a device is plugged in again. -1 when it is not there.
    static int FindDevice(const std::vector<std::string>& names, const std::string& name);

    // More devices whose controllers reach the server, beside the controllers input's own
    // (`--play --midi-in A --midi-in B`): they open and close with it. Not stored.
    void AddControllersDevice(int index);
    int ExtraControllersCount() const { return static_cast<int>(extraControllers_.size()); }
    const KDMidiIn& ExtraControllersIn(int k) const { return *extraControllers_[k]; }

    bool SharedDevice() const { return SharedInput() != nullptr; }
    // The input the chase follows: the sync input, or the controllers input that opens the
    // same device.
    const KDMidiIn& ChaseInput() const {
        const KDMidiIn* shared = SharedInput();
        return shared ? *shared : syncIn_;
    }

    // The engine's sync step for one device buffer (audio thread).
    VTClockChase::LockChange RunChaseStep(SGDynSigContext& context, int frames, double playTime) {
        return chase_.step(&ChaseInput(), context, frames, playTime);
    }

private:
    const KDMidiIn* SharedInput() const;
    KDMidiIn* SharedInput() { return const_cast<KDMidiIn*>(std::as_const(*this).SharedInput()); }
    std::string Choice(const KDMidiIn& in, const std::string& kept, bool none) const;

    KDMidiDriver& driver_;
    VTMidiControlServer& server_;
    KDMidiIn controllersIn_;
    KDMidiIn syncIn_;
    std::vector<std::unique_ptr<KDMidiIn>> extraControllers_;
    VTClockChase chase_;
    bool controllersOn_ = false;
    // Stored devices not listed now, stored again while the choice stays as it fell back.
    std::string keptControllers_;
    std::string keptSync_;
    // "(None)" was chosen (rather than nothing being there to choose).
    bool controllersNone_ = false;
    bool syncNone_ = false;
};
