// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/VTMidiInputs.h"

#include <cctype>

#include "control/VTMidiControlServer.h"

namespace {

// "USB Keys:USB Keys MIDI 1 24:0" without its " 24:0"; other names as they are.
std::string WithoutSequencerAddress(const std::string& name) {
    // Strips the last space-separated word only when it is digits, one colon, then digits, with
    // digits on both sides. "Keys 24:0" becomes "Keys"; "Keys 24:" and "Keys A:0" stay as they
    // are.
    const std::size_t space = name.rfind(' ');
    if (space == std::string::npos) return name;
    const std::string tail = name.substr(space + 1);
    const std::size_t colon = tail.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == tail.size()) return name;
    for (std::size_t k = 0; k < tail.size(); ++k) {
        if (k != colon && !std::isdigit(static_cast<unsigned char>(tail[k]))) return name;
    }
    return name.substr(0, space);
}

}  // namespace

// Both fixed inputs are built on the same driver; the list of extra controller inputs starts
// empty.
VTMidiInputs::VTMidiInputs(KDMidiDriver& driver, VTMidiControlServer& server)
    : driver_(driver), server_(server), controllersIn_(driver), syncIn_(driver) {}

VTMidiInputs::~VTMidiInputs() {
    controllersIn_.closePort();
    for (auto& in : extraControllers_) in->closePort();
    syncIn_.closePort();
}

// Finds the controller input, main or extra, whose device name equals the sync input's, so both
// roles can use one open port. Returns null when none matches or no sync device is set.
const KDMidiIn* VTMidiInputs::SharedInput() const {
    if (syncIn_.deviceIndex() < 0) return nullptr;
    const std::string name = syncIn_.deviceName();
    if (controllersIn_.deviceIndex() >= 0 && controllersIn_.deviceName() == name)
        return &controllersIn_;
    for (const auto& in : extraControllers_) {
        if (in->deviceName() == name) return in.get();
    }
    return nullptr;
}

bool VTMidiInputs::CanEnableMidiControllers() const {
    return !controllersIn_.deviceNames().empty() && controllersIn_.deviceIndex() >= 0;
}

bool VTMidiInputs::CanEnableChaseSync() const { return syncIn_.deviceIndex() >= 0; }

// Returns at once if already on. The server is set as each port's handler before the port opens.
void VTMidiInputs::EnableMidiControllers() {
    if (controllersOn_) return;
    controllersIn_.setMessageHandler(&server_);
    controllersIn_.openPort();
    for (auto& in : extraControllers_) {
        in->setMessageHandler(&server_);
        in->openPort();
    }
    controllersOn_ = true;
}

// A port that chase sync also reads loses only its handler and stays open.
void VTMidiInputs::DisableMidiControllers() {
    if (!controllersOn_) return;
    const KDMidiIn* shared = chase_.chaseSync() ? SharedInput() : nullptr;
    controllersIn_.setMessageHandler(nullptr);
    if (shared != &controllersIn_) controllersIn_.closePort();
    for (auto& in : extraControllers_) {
        in->setMessageHandler(nullptr);
        if (shared != in.get()) in->closePort();
    }
    controllersOn_ = false;
}

// When sync shares a controller port, that port is opened instead of syncIn_.
void VTMidiInputs::EnableChaseSync() {
    if (chase_.chaseSync()) return;
    chase_.setChaseSync(true);
    if (KDMidiIn* shared = SharedInput()) {
        shared->openPort();
    } else {
        syncIn_.openPort();
    }
}

// The shared port closes only when controllers are off; otherwise they still need it.
void VTMidiInputs::DisableChaseSync() {
    if (!chase_.chaseSync()) return;
    chase_.setChaseSync(false);
    if (KDMidiIn* shared = SharedInput()) {
        if (!controllersOn_) shared->closePort();
    } else {
        syncIn_.closePort();
    }
}

// Both on-states are saved, both ports turned off and closed, then the indices set and each role
// turned back on, so reopened ports use the new devices. Indices are compared afterwards because
// setDeviceIndex may not take the index asked for.
void VTMidiInputs::SetMidiDevices(int controllersDevice, int syncDevice) {
    const bool controllers = controllersOn_;
    const bool chase = chase_.chaseSync();
    DisableMidiControllers();
    DisableChaseSync();
    controllersIn_.closePort();
    syncIn_.closePort();
    const int oldControllers = controllersIn_.deviceIndex();
    const int oldSync = syncIn_.deviceIndex();
    controllersIn_.setDeviceIndex(controllersDevice);
    syncIn_.setDeviceIndex(syncDevice);
    // A new choice replaces a stored device that has gone; "(None)" is a choice only where
    // there was something to choose.
    if (controllersIn_.deviceIndex() != oldControllers) keptControllers_.clear();
    if (syncIn_.deviceIndex() != oldSync) keptSync_.clear();
    if (controllersIn_.deviceIndex() >= 0) controllersNone_ = false;
    if (syncIn_.deviceIndex() >= 0) syncNone_ = false;
    // -1 means a choice of none only when devices are listed. With an empty list, the none flag
    // keeps its earlier value.
    if (controllersDevice == -1 && !controllersIn_.deviceNames().empty()) controllersNone_ = true;
    if (syncDevice == -1 && !syncIn_.deviceNames().empty()) syncNone_ = true;
    if (controllers) EnableMidiControllers();
    if (chase) EnableChaseSync();
}

// Rescans both lists, and applies a kept name if its device has appeared.
void VTMidiInputs::RefreshDeviceLists() {
    controllersIn_.refreshDeviceNames();
    syncIn_.refreshDeviceNames();
    // A stored device plugged in since the program started is chosen as the settings say.
    int controllers = controllersIn_.deviceIndex();
    int sync = syncIn_.deviceIndex();
    // SetMidiDevices clears a kept name whose index changes, so both are saved here. The name for
    // the side not found is restored afterwards.
    const std::string keptControllers = keptControllers_;
    const std::string keptSync = keptSync_;
    const int c =
        keptControllers.empty() ? -1 : FindDevice(controllersIn_.deviceNames(), keptControllers);
    const int s = keptSync.empty() ? -1 : FindDevice(syncIn_.deviceNames(), keptSync);
    // Neither kept device was found, so the current choice is left untouched.
    if (c < 0 && s < 0) return;
    if (c >= 0) controllers = c;
    if (s >= 0) sync = s;
    SetMidiDevices(controllers, sync);
    if (c < 0) keptControllers_ = keptControllers;
    if (s < 0) keptSync_ = keptSync;
}

// Older settings wrote -1 also when there was no device at all: it counts as a choice of none
// only where there is a device to choose (SetMidiDevices).
void VTMidiInputs::ApplyStoredDevices(int controllersDevice, int syncDevice) {
    SetMidiDevices(controllersDevice, syncDevice);
}

void VTMidiInputs::ApplyStoredNames(const std::string& controllers, const std::string& sync) {
    // An empty name keeps the current index and kNoDevice gives -1. An unlisted name is kept for a
    // later refresh, and the current index stays meanwhile.
    auto index = [](const KDMidiIn& in, const std::string& name, std::string& kept) {
        if (name.empty()) return in.deviceIndex();  // no choice made: as a first start
        if (name == kNoDevice) return -1;
        const int found = FindDevice(in.deviceNames(), name);
        if (found >= 0) return found;
        kept = name;
        return in.deviceIndex();
    };
    std::string keptControllers;
    std::string keptSync;
    const int c = index(controllersIn_, controllers, keptControllers);
    const int s = index(syncIn_, sync, keptSync);
    SetMidiDevices(c, s);
    // Set after SetMidiDevices, which could otherwise clear them.
    keptControllers_ = keptControllers;
    keptSync_ = keptSync;
    // "(None)" stays the choice while no device is listed.
    if (controllers == kNoDevice) controllersNone_ = true;
    if (sync == kNoDevice) syncNone_ = true;
}

// The order is a kept name first, then the open device's name, then kNoDevice if none was chosen,
// else "".
std::string VTMidiInputs::Choice(const KDMidiIn& in, const std::string& kept, bool none) const {
    if (!kept.empty()) return kept;
    if (in.deviceIndex() >= 0) return in.deviceName();
    return none ? kNoDevice : "";
}

std::string VTMidiInputs::ControllersChoice() const {
    return Choice(controllersIn_, keptControllers_, controllersNone_);
}

std::string VTMidiInputs::SyncInChoice() const { return Choice(syncIn_, keptSync_, syncNone_); }

// An exact match wins. Otherwise names are compared without their address, and only a single match
// counts: a stored "Keys 24:0" finds a listed "Keys 28:0".
int VTMidiInputs::FindDevice(const std::vector<std::string>& names, const std::string& name) {
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (names[k] == name) return static_cast<int>(k);
    }
    const std::string bare = WithoutSequencerAddress(name);
    int found = -1;
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (WithoutSequencerAddress(names[k]) != bare) continue;
        if (found >= 0) return -1;  // two alike: neither is surely the one meant
        found = static_cast<int>(k);
    }
    return found;
}

// An index setDeviceIndex refuses adds nothing. A new input opens at once only while controllers
// are on.
void VTMidiInputs::AddControllersDevice(int index) {
    auto in = std::make_unique<KDMidiIn>(driver_);
    if (!in->setDeviceIndex(index)) return;
    if (controllersOn_) {
        in->setMessageHandler(&server_);
        in->openPort();
    }
    extraControllers_.push_back(std::move(in));
}
