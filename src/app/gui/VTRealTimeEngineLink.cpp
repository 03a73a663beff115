// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/VTRealTimeEngineLink.h"

#include "audio/VTRealTimeEngine.h"
#include "control/VTMidiInputs.h"

// Every member forwards to the engine held by reference and keeps no state of its own, so the link
// only adapts the engine to the interface the main window uses.
void VTRealTimeEngineLink::SetSignalContext(SGDynSigContext* context) {
    engine_.SetSignalContext(context);
}
void VTRealTimeEngineLink::StartAudio() { engine_.StartAudio(); }
void VTRealTimeEngineLink::StopAudio() { engine_.StopAudio(); }
bool VTRealTimeEngineLink::IsAudioRunning() const { return engine_.IsAudioRunning(); }
void VTRealTimeEngineLink::UpdateDeviceUse() { engine_.UpdateDeviceUse(); }
VTMainEngine::MeterSnapshot VTRealTimeEngineLink::CurrentMeterSnapshot() {
    return engine_.CurrentMeterSnapshot();
}
std::string VTRealTimeEngineLink::CpuLoadText() const { return engine_.CpuLoadText(); }
bool VTRealTimeEngineLink::TakeOverloadIndicator() { return engine_.TakeOverloadIndicator(); }
std::string VTRealTimeEngineLink::DeviceStatusText() const { return engine_.DeviceStatusText(); }
std::string VTRealTimeEngineLink::MissingDevicesText() const {
    return engine_.MissingDevicesText();
}
// The MIDI controller and chase-sync members go through the engine's MidiInputs object, not the
// engine itself, so that object holds their state.
bool VTRealTimeEngineLink::MidiControllersEnabled() const {
    return engine_.MidiInputs().MidiControllersEnabled();
}
bool VTRealTimeEngineLink::CanEnableMidiControllers() const {
    return engine_.MidiInputs().CanEnableMidiControllers();
}
// Enable is not checked against CanEnableMidiControllers here; asking first is left to the caller.
void VTRealTimeEngineLink::EnableMidiControllers() { engine_.MidiInputs().EnableMidiControllers(); }
void VTRealTimeEngineLink::DisableMidiControllers() {
    engine_.MidiInputs().DisableMidiControllers();
}
// Chase sync follows the same pattern as the controllers: a query, an ability check and the two
// switches, all answered by MidiInputs.
bool VTRealTimeEngineLink::ChaseSyncEnabled() const {
    return engine_.MidiInputs().ChaseSyncEnabled();
}
bool VTRealTimeEngineLink::CanEnableChaseSync() const {
    return engine_.MidiInputs().CanEnableChaseSync();
}
void VTRealTimeEngineLink::EnableChaseSync() { engine_.MidiInputs().EnableChaseSync(); }
void VTRealTimeEngineLink::DisableChaseSync() { engine_.MidiInputs().DisableChaseSync(); }
