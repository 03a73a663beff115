// SPDX-License-Identifier: GPL-3.0-or-later
#include "signal/SGPoolGate.h"

#include <algorithm>

#include "signal/SGConstants.h"

// Restarts timing from scratch: kSamples serial blocks, then kSamples pooled ones, then decide; a
// thread count below 1 counts as 1, which keeps the bound at 1 or lower.
void SGPoolGate::reset(int threads) {
    threads_ = std::max(threads, 1);
    phase_ = Phase::TimingSerial;
    choice_ = false;
    ratio_ = 0.0;
    timed_ = false;
    taken_ = 0;
    sinceCheck_ = 0;
    nextCheck_ = kRecheckBlocks;
    rolling_ = 0;
    blocks_ = 0;
    pooledBlocks_ = 0;
}

// While timing, the phase forces the way being measured; once settled, the last decision holds.
bool SGPoolGate::poolNext() const {
    switch (phase_) {
        case Phase::TimingSerial: return false;
        case Phase::TimingPooled: return true;
        case Phase::Settled: break;
    }
    return choice_;
}

void SGPoolGate::record(double seconds, bool live) {
    live_ = live;
    ++blocks_;
    // Read before the phase changes below, so it counts the way this block actually ran.
    pooledBlocks_ += poolNext();
    switch (phase_) {
        case Phase::TimingSerial:
            serial_[taken_++] = seconds;
            if (taken_ < kSamples) return;
            taken_ = 0;
            // The first timing of a schedule goes on to the pool; a recheck of a serial choice
            // has the pooled times it needs.
            if (!timed_) {
                phase_ = Phase::TimingPooled;
                return;
            }
            decide();
            return;
        case Phase::TimingPooled:
            pooled_[taken_++] = seconds;
            if (taken_ < kSamples) return;
            taken_ = 0;
            decide();
            return;
        case Phase::Settled:
            (choice_ ? pooled_ : serial_)[rolling_] = seconds;
            rolling_ = (rolling_ + 1) % kSamples;
            if (++sinceCheck_ < nextCheck_) return;
            // Time the way not taken again.
            phase_ = choice_ ? Phase::TimingSerial : Phase::TimingPooled;
            return;
    }
}

void SGPoolGate::decide() {
    const double serial = median(serial_);
    const double pooled = median(pooled_);
    ratio_ = serial > 0.0 ? pooled / serial : 1.0;
    timed_ = true;
    // With 4 threads the bound is 2/5 = 0.4: pooled blocks must take at most about 0.4 of the
    // serial time for the pool to win.
    const double bound = 2.0 / (threads_ + 1);
    const bool was = choice_;
    // Live, the share of its real time that the block takes on one thread.
    const double share = live_ ? serial / (double(SGBlockSize) / SGSampleRate) : 1.0;
    // Leaving the pool needs a ratio above bound * (1 + h), joining needs one below bound * (1 -
    // h), so a ratio near the bound does not flip the choice at every check.
    if (choice_ && (ratio_ > bound * (1.0 + kHysteresis) ||
                    share < kLiveShare * (1.0 - 2.0 * kHysteresis)))
        choice_ = false;
    if (!choice_ && ratio_ <= bound * (1.0 - kHysteresis) && share >= kLiveShare) choice_ = true;
    // A changed choice is checked again after kConfirmBlocks instead of kRecheckBlocks.
    nextCheck_ = choice_ != was ? kConfirmBlocks : kRecheckBlocks;
    phase_ = Phase::Settled;
    sinceCheck_ = 0;
    rolling_ = 0;
}

// Works on a copy so the rolling buffers keep their slot order; nth_element returns the middle
// element, the upper middle for an even kSamples, with no averaging.
double SGPoolGate::median(const double (&samples)[kSamples]) {
    double sorted[kSamples];
    std::copy(samples, samples + kSamples, sorted);
    std::nth_element(sorted, sorted + kSamples / 2, sorted + kSamples);
    return sorted[kSamples / 2];
}
