// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/VTMidiIn.h"

#include <algorithm>

#include "control/VTMidiSongPlayback.h"
#include "control/VTNoteInputs.h"
#include "params/SGPropertyUnits.h"
#include "platform/KDTimeBase.h"
#include "signal/SGConstants.h"
#include "signal/SGLiveThread.h"

namespace {
constexpr double kBlockMs = SGBlockSize * 1000.0 / SGSampleRate;
constexpr double kFramesPerMs = SGSampleRate / 1000.0;
}  // namespace

VTMidiIn::VTMidiIn() : SGSignalProcessor(0, 0, 0, 1) {}

VTMidiIn::~VTMidiIn() {
    const int slot = slot_.exchange(-1);
    if (slot >= 0) VTNoteInputs::instance().release(slot);
}

SGPropertyTable& VTMidiIn::propertyTable() {
    static SGStaticPropertyTable::ClassInfo info;
    info.buildOnce([this](auto& add) {
        const SGPropertyUnits* units = SGAbstractUnits::instance();
        add(table_, device, "Device", units, 0.0, 0.0);
        add(table_, channel, "Channel", units, 0.0, 16.0);
    });
    return table_.bind(info);
}

void VTMidiIn::readProperties(std::istream& in) {
    SGSignalProcessor::readProperties(in);
    applyDevice();
}

bool VTMidiIn::chooseDevice(const std::string& name) {
    device.setValue(name.empty() ? nullptr : name.c_str());
    return applyDevice();
}

bool VTMidiIn::applyDevice() {
    VTNoteInputs& inputs = VTNoteInputs::instance();
    const std::string name = device.copy();
    // The new device is open before the old one goes, so that a device chosen again stays open.
    const int own = name.empty() ? -1 : inputs.acquire(name);
    const int next = own >= 0 ? own : inputs.acquireStandIn();
    readsStandIn_ = own < 0 && next >= 0;
    // What arrives from the moment it was chosen is played.
    if (next >= 0) {
        startAt_.store(inputs.ring(next).position(), std::memory_order_relaxed);
        frameStartAt_.store(inputs.frameRing(next).position(), std::memory_order_relaxed);
    }
    const int previous = slot_.exchange(next, std::memory_order_acq_rel);
    if (previous >= 0) inputs.release(previous);
    return name.empty() || own >= 0;
}

bool VTMidiIn::isDeviceOpen() const {
    return VTNoteInputs::instance().isConnected(slot_.load(std::memory_order_relaxed));
}

void VTMidiIn::process() {
    const std::int32_t wanted = std::clamp(channel.value(), 0, 16);
    SGNoteBlock& out = noteOutletEvents(0);
    const bool live = SGLiveThread::isCurrent();
    // A render plays the song it was given, whatever the device.
    if (!live) VTMidiSongPlayback::instance().addBlock(out, wanted);
    const int slot = slot_.load(std::memory_order_acquire);
    if (slot < 0) {
        readSlot_ = -1;
        return;
    }
    const VTNoteInputs& inputs = VTNoteInputs::instance();
    const VTNoteInputRing& ring = inputs.ring(slot);
    const VTNoteInputRing& frameRing = inputs.frameRing(slot);
    if (slot != readSlot_) {
        readSlot_ = slot;
        position_ = startAt_.load(std::memory_order_relaxed);
        framePosition_ = frameStartAt_.load(std::memory_order_relaxed);
    }
    // A render plays nothing from a device, then or later.
    if (!live) {
        position_ = ring.position();
        framePosition_ = frameRing.position();
        return;
    }
    // Both rings carry the same messages while the JACK audio client reads the device: one is
    // played, the other passed over.
    if (inputs.blockFramesKnown() && inputs.readsFrames(slot)) {
        position_ = ring.position();
        readByFrame(frameRing, inputs.blockFramesFrom(), wanted);
    } else {
        framePosition_ = frameRing.position();
        readByTime(ring, wanted);
    }
}

void VTMidiIn::readByTime(const VTNoteInputRing& ring, std::int32_t wanted) {
    const double end = VTNoteInputs::instance().blockEnd();
    const double start = end - kBlockMs;
    SGNoteBlock& out = noteOutletEvents(0);
    ring.read(position_, [&](const VTNoteInputRing::Message& m) {
        const double sinceStart = kdTimeDifferenceMs(m.stamp, start);
        if (sinceStart >= kBlockMs) return false;  // a later block's
        if (sinceStart < -kStaleMs) return true;
        if (wanted != kAllChannels && (m.bytes[0] & 0x0f) + 1 != wanted) return true;
        const int frame = sinceStart <= 0.0 ? 0 : static_cast<int>(sinceStart * kFramesPerMs);
        out.add(frame, m.bytes, m.size);
        return true;
    });
}

void VTMidiIn::readByFrame(const VTNoteInputRing& ring, std::uint32_t from, std::int32_t wanted) {
    SGNoteBlock& out = noteOutletEvents(0);
    ring.read(framePosition_, [&](const VTNoteInputRing::Message& m) {
        // Server frames wrap after 2^32: the distance is taken modulo that.
        const auto offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(m.stamp) - from);
        if (offset >= static_cast<std::int32_t>(SGBlockSize)) return false;  // a later block's
        // Late only around a restart of the audio: played at once, unless long gone.
        if (offset < -kStaleFrames) return true;
        if (wanted != kAllChannels && (m.bytes[0] & 0x0f) + 1 != wanted) return true;
        out.add(offset < 0 ? 0 : offset, m.bytes, m.size);
        return true;
    });
}
