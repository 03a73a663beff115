// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "control/VTNoteFrameFeeder.h"
#include "control/VTNoteInputFeeder.h"
#include "control/VTNoteInputRing.h"

class KDMidiDriver;
class KDMidiIn;

// The MIDI input devices the "MIDI In" contraptions play from. Each device in use is opened once,
// however many contraptions read it, and its channel messages go with their arrival times into a
// ring of its own (VTNoteInputRing) that every reader drains on the audio thread. The device
// slots and their rings are made once and never freed, so a reader holding a slot number never
// reads freed memory, whatever the window's thread does meanwhile; a slot is given to another
// device only when nobody uses it.
//
// A device that is a JACK MIDI source is also read inside the program's JACK audio client while
// the audio runs on JACK (KDJackMidiTaps), into a second ring stamped with server frames: there
// its events keep their frames exactly.
//
// The real-time engine installs its MIDI driver and, before every block it runs, the time that
// block's events are taken up to, and on JACK the frames. UI thread, except where said otherwise.
class VTNoteInputs {
public:
    static constexpr int kMaxDevices = 16;

    static VTNoteInputs& instance();

    // The driver devices open through (none: nothing opens). Ports open now are closed, and
    // reopened on the new driver for the slots in use.
    void setDriver(KDMidiDriver* driver);
    KDMidiDriver* driver() const { return driver_; }
    // The devices there are to choose from, as the driver lists them.
    std::vector<std::string> deviceNames() const;

    // A slot reading the named device, opened unless it is open already; -1 when there is no
    // driver, no such device or no free slot. Every acquire is matched by a release.
    int acquire(const std::string& name);
    // The devices a "MIDI In" reads when its own is not there or none is chosen, the first of
    // them that opens (none: it reads nothing): `--play --midi-in`'s, for that run. Taken by
    // the contraptions that choose their device afterwards.
    void setStandInDevices(std::vector<std::string> names) { standIns_ = std::move(names); }
    // A slot reading the first stand-in device that opens, as acquire does; -1 when none does.
    int acquireStandIn();
    // The slot's device closes when nobody uses it any more.
    void release(int slot);
    // Whether the slot's device is open and, as far as the platform tells, still there.
    bool isConnected(int slot) const;
    // When the slot's device opened: the origin of the times its port stamps (0 when closed).
    double openTime(int slot) const;

    // Any thread.
    const VTNoteInputRing& ring(int slot) const { return *slots_[std::size_t(slot)].ring; }
    // The slot's ring stamped with JACK server frames, and whether it is being fed: the slot's
    // device is a JACK source connected to the program's running JACK audio client. Any thread.
    const VTNoteInputRing& frameRing(int slot) const {
        return *slots_[std::size_t(slot)].frameRing;
    }
    bool readsFrames(int slot) const;

    // The audio thread driving a live block, before it: this block takes the events that arrived
    // in the block's length before `timeMs` (the program's time base). Read by the readers of
    // the block.
    void setBlockEnd(double timeMs) { blockEnd_.store(timeMs, std::memory_order_relaxed); }
    double blockEnd() const { return blockEnd_.load(std::memory_order_relaxed); }
    // The audio thread driving a live block on JACK at the graph's rate, before it: the block
    // takes the events of the frame ring stamped `from` up to a block later (each at its
    // offset from `from`); not on JACK, `known` is false. Read by the readers of the block.
    void setBlockFrames(bool known, std::uint32_t from) {
        blockFrames_.store(known ? kFramesKnown | from : 0, std::memory_order_relaxed);
    }
    bool blockFramesKnown() const {
        return (blockFrames_.load(std::memory_order_relaxed) & kFramesKnown) != 0;
    }
    std::uint32_t blockFramesFrom() const {
        return static_cast<std::uint32_t>(blockFrames_.load(std::memory_order_relaxed));
    }
    // The audio thread, once a device buffer of `frames`: its play time with the device clock's
    // whole-millisecond steps smoothed out (as the clock chase does), so that the blocks of
    // one buffer follow those of the last without a jump of up to a millisecond, which would
    // move every message by as much. A jump of more than a few milliseconds (an xrun, a
    // restart) is taken as it is.
    double steadyBufferTime(double playTime, int frames);

private:
    // One device slot: its name, users, open port and ring.
    struct Slot {
        std::string name;
        int users = 0;
        std::unique_ptr<KDMidiIn> in;
        std::unique_ptr<VTNoteInputFeeder> feeder;
        std::unique_ptr<VTNoteInputRing> ring = std::make_unique<VTNoteInputRing>();
        std::unique_ptr<VTNoteInputRing> frameRing = std::make_unique<VTNoteInputRing>();
        // Never replaced: JACK's process thread may still hand it a cycle's events after the
        // slot's device changed.
        std::unique_ptr<VTNoteFrameFeeder> frameFeeder =
            std::make_unique<VTNoteFrameFeeder>(*frameRing);
    };
    static constexpr std::uint64_t kFramesKnown = std::uint64_t{1} << 32;

    VTNoteInputs();
    ~VTNoteInputs();
    void open(Slot& slot);
    void close(Slot& slot);
    int indexOf(const Slot& slot) const;

    KDMidiDriver* driver_ = nullptr;
    std::vector<std::string> standIns_;
    std::array<Slot, kMaxDevices> slots_;
    std::atomic<double> blockEnd_{0.0};
    std::atomic<std::uint64_t> blockFrames_{0};
    // The audio thread's only.
    bool haveTime_ = false;
    double nextTime_ = 0.0;
};
