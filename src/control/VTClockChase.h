// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

#include "control/KDMidiClockReceiver.h"

class KDMidiIn;
class SGDynSigContext;
class VTSyncLockListener;

// Makes the transport clock follow an external MIDI clock. The engine runs step() at the start
// of every device buffer, with the time at which the buffer will be heard, and before each
// 256-frame block of it applies that block's planned tempo (applyBlockTempo). The plan brings
// the clock to where the external clock will be at the end of the buffer, passing gradually
// from the clock's present speed to the external tempo; a clock too far off is re-seated.
//
// Locks when the external transport runs; unlocks only on the external Stop, when chase sync
// is switched off, or when the input is closed. Missing clocks do not unlock: the position is
// extrapolated from the last one at the clocks' tempo.
//
// The external clock is followed a fixed delay late (setSyncDelay): the time the program needs
// to answer a message at all. Without it, the downbeat of a Start, or the position a song
// position pointer names, would already be behind the audio being computed when the message
// arrives, and would be skipped; with it, every beat, the first one too, sounds the same time
// after the external clock's. Play times are smoothed over a few buffers, so that the
// unevenness with which devices report them (whole milliseconds, a thread's wake-up) does not
// move the beat.
class VTClockChase {
public:
    static constexpr int kMaxBlocks = 64;
    enum class LockChange { None, Locked, Unlocked };

    void setChaseSync(bool on) { chaseSync_.store(on); }
    bool chaseSync() const { return chaseSync_.load(); }
    bool syncLocked() const { return syncLocked_.load(); }
    // Forgets the lock without touching the clock (audio starting afresh).
    void resetLock() {
        syncLocked_.store(false);
        haveTime_ = false;
    }

    // The delay the external clock is followed with, in ms (0 at first). Audio thread, before
    // step(); it should stay the same while audio runs.
    void setSyncDelay(double ms) { delay_ = std::isfinite(ms) && ms > 0.0 ? ms : 0.0; }
    double syncDelay() const { return delay_; }

    // The listener is told about every lock change (on the audio thread); nullptr for none.
    void setListener(VTSyncLockListener* listener) { listener_.store(listener); }

    // One device buffer of frames frames, heard at playTime (ms on the program's time base; a
    // time with fractions keeps the plan steadier than whole milliseconds), following input
    // (nullptr for none).
    LockChange step(const KDMidiIn* input, SGDynSigContext& context, int frames, double playTime);
    // The same with the input's state given directly.
    LockChange step(bool inputOpen, const KDMidiClockReceiver::State& external,
                    SGDynSigContext& context, int frames, double playTime);

    // The plan of the last step: one tempo (BPM) per block, block 0 first. Empty while not
    // locked. Blocks beyond the plan run at its last tempo.
    int blockCount() const { return blockCount_; }
    double blockTempo(int block) const;
    // Sets the clock's speed for the block (only while locked). It sets samples per tick
    // directly: a planned tempo is not an edit of the document's tempo.
    void applyBlockTempo(SGDynSigContext& context, int block) const;

    // Where the external clock stands at time t, by extrapolation from its last clock.
    static double externalPosition(const KDMidiClockReceiver::State& external, double t,
                                   double extraMs = 0.0);
    // The tempo the external clock is followed at: that of its own clocks once a few have come,
    // else the estimate.
    static double followedTempo(const KDMidiClockReceiver::State& external);

private:
    LockChange setLocked(bool locked);
    // The play time, smoothed: buffers follow each other by their length, so a time that
    // strays only a little from where the previous one said it would be is mostly that.
    double steadyPlayTime(double playTime, int frames);
    void plan(const KDMidiClockReceiver::State& external, SGDynSigContext& context, int blocks,
              double playTime);

    std::atomic<bool> chaseSync_{false};
    std::atomic<bool> syncLocked_{false};
    std::atomic<VTSyncLockListener*> listener_{nullptr};
    // Audio thread only.
    double delay_ = 0.0;
    bool haveTime_ = false;
    double nextTime_ = 0.0;
    int blockCount_ = 0;
    double blockTempos_[kMaxBlocks] = {};
};
