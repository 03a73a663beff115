// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/gui/VTMainEngine.h"

// A forward declaration is enough because the class keeps only a reference; the source file
// includes the full engine header.
class VTRealTimeEngine;

// The main window's view of the program's real-time engine and its MIDI inputs.
class VTRealTimeEngineLink : public VTMainEngine {
public:
    // The engine is borrowed, not owned: it must outlive the link, since every call goes through
    // this reference.
    explicit VTRealTimeEngineLink(VTRealTimeEngine& engine) : engine_(engine) {}

    void SetSignalContext(SGDynSigContext* context) override;
    void StartAudio() override;
    void StopAudio() override;
    bool IsAudioRunning() const override;
    void UpdateDeviceUse() override;
    MeterSnapshot CurrentMeterSnapshot() override;
    std::string CpuLoadText() const override;
    bool TakeOverloadIndicator() override;
    std::string DeviceStatusText() const override;
    std::string MissingDevicesText() const override;
    bool MidiControllersEnabled() const override;
    bool CanEnableMidiControllers() const override;
    void EnableMidiControllers() override;
    void DisableMidiControllers() override;
    bool ChaseSyncEnabled() const override;
    bool CanEnableChaseSync() const override;
    void EnableChaseSync() override;
    void DisableChaseSync() override;

private:
    // Bound once at construction and never reseated; being a reference, it also leaves the link
    // without copy assignment.
    VTRealTimeEngine& engine_;
};
