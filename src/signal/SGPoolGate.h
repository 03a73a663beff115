// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Decides, block by block, whether a schedule's work goes to the worker pool or runs on the
// driving thread alone, from what the blocks of that schedule have cost.
//
// Handing a block to the pool costs wakes, hand-offs and the workers' spinning: on a light
// patch that is more than the work itself, and two threads then burn more processor time than
// one for no gain. So the gate times a few blocks each way (kSamples in a row, the median of
// each, so that one pre-empted block does not decide) and sends blocks to the pool only when
// the time the pool takes off a block is at least the processor time it adds: every thread is
// held for the pooled block's whole length, so with t threads, s the serial time and p the
// pooled one, the pool pays when s - p >= t * p - s, that is p / s <= 2 / (t + 1). The two
// ways are timed afresh every kRecheckBlocks blocks, as the work changes (voices start and
// end, plug-ins idle), and the choice changes only when the ratio leaves a band around that
// bound (kHysteresis either side), so timings near it do not make it flap. A changed choice is
// timed again after kConfirmBlocks: a burst of load on a busy machine that skewed one timing
// then costs a fraction of a second, not several.
//
// Live, the block must also be heavy: a block one thread runs in well under its real time (less
// than kLiveShare of it) gains nothing a listener hears from finishing sooner, and the pool's
// wakes and spins then cost more processor time than the timing of its own blocks shows.
//
// Which way a block runs never changes its results. Everything here is plain arithmetic on
// the driving thread; reset comes from the user-interface thread while no block runs.
class SGPoolGate {
public:
    static constexpr int kSamples = 7;
    static constexpr std::uint32_t kRecheckBlocks = 1024;
    static constexpr std::uint32_t kConfirmBlocks = 64;
    static constexpr double kHysteresis = 0.1;
    static constexpr double kLiveShare = 0.5;

    // UI thread, no block running: a new schedule for `threads` threads, not timed yet. Until
    // it is, its blocks run serially.
    void reset(int threads);

    // Driving thread: whether the next block goes to the pool.
    bool poolNext() const;
    // Driving thread: how long the block just run (the way poolNext said) took; `live` when
    // it was driven by a sound device, whose blocks come at their real time.
    void record(double seconds, bool live = false);

    // The way untimed blocks go, as last decided.
    bool choosesPool() const { return choice_; }
    // The last decision's pooled time over serial time; 0 before the first.
    double lastRatio() const { return ratio_; }
    // Blocks recorded since the last reset, and how many of them ran on the pool.
    std::uint64_t blocks() const { return blocks_; }
    std::uint64_t pooledBlocks() const { return pooledBlocks_; }

private:
    enum class Phase : std::uint8_t { TimingSerial, TimingPooled, Settled };

    static double median(const double (&samples)[kSamples]);
    void decide();

    int threads_ = 1;
    bool live_ = false;
    Phase phase_ = Phase::TimingSerial;
    bool choice_ = false;
    double ratio_ = 0.0;
    bool timed_ = false;
    int taken_ = 0;
    std::uint32_t sinceCheck_ = 0;
    std::uint32_t nextCheck_ = kRecheckBlocks;
    double serial_[kSamples] = {};
    double pooled_[kSamples] = {};
    // Where the settled way's next time goes: its samples roll, so at a recheck only the
    // other way needs timing.
    int rolling_ = 0;
    std::uint64_t blocks_ = 0;
    std::uint64_t pooledBlocks_ = 0;
};
