// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/VTNoteInputs.h"

#include <cmath>

#include "control/KDMidiIn.h"
#include "control/VTMidiInputs.h"
#include "platform/KDTimeBase.h"
#include "platform/midi/KDJackMidiTaps.h"
#include "platform/midi/KDMidiDriver.h"
#include "signal/SGConstants.h"

// Each slot's index is also its JACK tap's index, in open, close and readsFrames.
static_assert(VTNoteInputs::kMaxDevices <= KDJackMidiTaps::kTaps, "a JACK tap for every slot");

namespace {
// As the clock chase follows the device clock: a sixteenth of each stray, resynchronised
// beyond 4 ms.
constexpr double kTimeFollow = 1.0 / 16.0;
constexpr double kResyncMs = 4.0;
}  // namespace

VTNoteInputs& VTNoteInputs::instance() {
    static VTNoteInputs inputs;
    return inputs;
}

VTNoteInputs::VTNoteInputs() = default;

// Closing an unused slot is harmless: the tap is cleared, and there is no input to close.
VTNoteInputs::~VTNoteInputs() {
    for (Slot& slot : slots_) close(slot);
}

// Every slot closes on the old driver, and each slot still in use reopens by name on the new one.
// A device that the new driver lacks leaves its slot counted but without an input.
void VTNoteInputs::setDriver(KDMidiDriver* driver) {
    if (driver == driver_) return;
    for (Slot& slot : slots_) close(slot);
    driver_ = driver;
    for (Slot& slot : slots_)
        if (slot.users > 0) open(slot);
}

std::vector<std::string> VTNoteInputs::deviceNames() const {
    return driver_ ? driver_->inputDeviceNames() : std::vector<std::string>{};
}

// A device that is already open is shared by counting one more user. Otherwise the first unused
// slot is taken. The result is -1 when there is no driver, the name is empty, the device is not
// found, or all slots are in use.
int VTNoteInputs::acquire(const std::string& name) {
    if (!driver_ || name.empty()) return -1;
    for (std::size_t k = 0; k < slots_.size(); ++k) {
        if (slots_[k].users > 0 && slots_[k].name == name) {
            ++slots_[k].users;
            return static_cast<int>(k);
        }
    }
    for (std::size_t k = 0; k < slots_.size(); ++k) {
        Slot& slot = slots_[k];
        if (slot.users > 0) continue;
        slot.name = name;
        open(slot);
        // The user count stays 0, so the slot is still free for the next call.
        if (!slot.in) return -1;  // no such device
        slot.users = 1;
        return static_cast<int>(k);
    }
    return -1;
}

int VTNoteInputs::acquireStandIn() {
    for (const std::string& name : standIns_) {
        const int slot = acquire(name);
        if (slot >= 0) return slot;
    }
    return -1;
}

void VTNoteInputs::release(int k) {
    if (k < 0 || k >= kMaxDevices) return;
    Slot& slot = slots_[std::size_t(k)];
    // Releasing a slot that has no users does nothing. The device closes only when its last user
    // releases it.
    if (slot.users == 0 || --slot.users > 0) return;
    close(slot);
}

bool VTNoteInputs::isConnected(int k) const {
    if (k < 0 || k >= kMaxDevices) return false;
    const Slot& slot = slots_[std::size_t(k)];
    return slot.in && slot.in->isConnected();
}

bool VTNoteInputs::readsFrames(int k) const {
    if (k < 0 || k >= kMaxDevices) return false;
    return KDJackMidiTaps::instance().reading(k);
}

// The stray is kdTimeDifferenceMs between the reported and the predicted time. Under 4 ms, the
// result moves only a sixteenth of the stray away from the prediction; at 4 ms or more, the
// reported time is taken as it is. For example, at 44100 frames a second, 441 frames move the next
// prediction 10 ms ahead. A negative frame count adds nothing.
double VTNoteInputs::steadyBufferTime(double playTime, int frames) {
    if (haveTime_) {
        const double stray = kdTimeDifferenceMs(playTime, nextTime_);
        if (std::fabs(stray) < kResyncMs) playTime = nextTime_ + stray * kTimeFollow;
    }
    haveTime_ = true;
    nextTime_ = playTime + (frames > 0 ? frames : 0) * 1000.0 / SGSampleRate;
    return playTime;
}

double VTNoteInputs::openTime(int k) const {
    if (k < 0 || k >= kMaxDevices) return 0.0;
    const Slot& slot = slots_[std::size_t(k)];
    return slot.in ? slot.in->openTime() : 0.0;
}

// This is valid only for an element of slots_.
int VTNoteInputs::indexOf(const Slot& slot) const {
    return static_cast<int>(&slot - slots_.data());
}

void VTNoteInputs::open(Slot& slot) {
    if (!driver_) return;
    auto in = std::make_unique<KDMidiIn>(*driver_);
    // The device is found by name, which tolerates changed ALSA client and port numbers. When no
    // device matches, slot.in stays empty, and acquire reads that as failure.
    const int index = VTMidiInputs::FindDevice(in->deviceNames(), slot.name);
    if (index < 0) return;
    in->setDeviceIndex(index);
    slot.feeder = std::make_unique<VTNoteInputFeeder>(*in, *slot.ring);
    // The handler is set before the port opens, so no message arrives without one.
    in->setMessageHandler(slot.feeder.get());
    in->openPort();
    slot.in = std::move(in);
    // When the driver names a JACK source for this device, that slot's tap feeds the frame feeder
    // with server frames.
    const std::string jack = driver_->jackSource(slot.name);
    if (!jack.empty())
        KDJackMidiTaps::instance().setSource(indexOf(slot), jack, slot.frameFeeder.get());
}

void VTNoteInputs::close(Slot& slot) {
    // The order matters. The tap is detached, then the port closes and waits, and only then is the
    // feeder destroyed. Destroying the feeder earlier would leave a delivery calling a freed
    // handler.
    KDJackMidiTaps::instance().setSource(indexOf(slot), "", nullptr);
    if (slot.in) slot.in->closePort();  // waits for a delivery in progress
    slot.in.reset();
    slot.feeder.reset();
}
