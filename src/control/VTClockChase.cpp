// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/VTClockChase.h"

#include <algorithm>
#include <cmath>

#include "control/KDMidiIn.h"
#include "control/VTSyncLockListener.h"
#include "platform/KDTimeBase.h"
#include "signal/SGConstants.h"
#include "signal/SGDynSigContext.h"
#include "signal/SGTempo.h"

namespace {

constexpr double kBlock = static_cast<double>(SGBlockSize);
constexpr double kMsPerFrame = 1000.0 / SGSampleRate;
// Ticks per millisecond per BPM: 24 ticks a beat, 60000 ms a minute.
constexpr double kTicksPerMsPerBpm = 24.0 / 60000.0;
// How far each planned block moves its rate toward the mean still needed.
constexpr double kApproach = 0.5;
// How much of the distance between a play time and where the previous one said it would be is
// believed at once; a distance beyond the resync limit is a new start and believed whole.
constexpr double kTimeFollow = 1.0 / 16.0;
constexpr double kResyncMs = 4.0;
// Every planned rate stays within these multiples of the external tempo.
constexpr double kSlowest = 0.25;
constexpr double kFastest = 4.0;

double tempoOfRate(double ticksPerSample) {
    return ticksPerSample * SGSampleRate * 60.0 / SGTicksPerBeat;
}

}  // namespace

double VTClockChase::followedTempo(const KDMidiClockReceiver::State& external) {
    if (external.clockTempo > 0.0 && sgIsUsableTempo(external.clockTempo))
        return external.clockTempo;
    return sgIsUsableTempo(external.tempoEstimate) ? external.tempoEstimate : 120.0;
}

double VTClockChase::steadyPlayTime(double playTime, int frames) {
    if (haveTime_) {
        const double stray = kdTimeDifferenceMs(playTime, nextTime_);
        if (std::fabs(stray) < kResyncMs) playTime = nextTime_ + stray * kTimeFollow;
    }
    haveTime_ = true;
    nextTime_ = playTime + std::max(frames, 0) * kMsPerFrame;
    return playTime;
}

double VTClockChase::externalPosition(const KDMidiClockReceiver::State& external, double t,
                                      double extraMs) {
    const double elapsed = kdTimeDifferenceMs(t, external.positionTime) + extraMs;
    return external.songPosition + elapsed * followedTempo(external) * kTicksPerMsPerBpm;
}

VTClockChase::LockChange VTClockChase::setLocked(bool locked) {
    if (syncLocked_.load() == locked) return LockChange::None;
    syncLocked_.store(locked);
    if (VTSyncLockListener* l = listener_.load()) l->syncLockChanged(locked);
    return locked ? LockChange::Locked : LockChange::Unlocked;
}

VTClockChase::LockChange VTClockChase::step(const KDMidiIn* input, SGDynSigContext& context,
                                            int frames, double playTime) {
    if (input == nullptr) return step(false, {}, context, frames, playTime);
    return step(input->isOpen(), input->syncState(), context, frames, playTime);
}

VTClockChase::LockChange VTClockChase::step(bool inputOpen,
                                            const KDMidiClockReceiver::State& external,
                                            SGDynSigContext& context, int frames, double heardAt) {
    blockCount_ = 0;
    // Where the external clock was the sync delay before the buffer is heard.
    const double playTime = steadyPlayTime(heardAt, frames) - delay_;
    if (!chaseSync_.load() || !inputOpen) return setLocked(false);

    LockChange change = LockChange::None;
    if (external.transportRunning && !syncLocked_.load()) {
        change = setLocked(true);
        context.startClock();
        context.setClockPosition(externalPosition(external, playTime));
    } else if (!external.transportRunning && syncLocked_.load()) {
        // The Stop is followed as late as the clock, so the beats before it still sound.
        if (delay_ <= 0.0 || kdTimeDifferenceMs(playTime, external.stopTime) >= 0.0) {
            context.stopClock();
            return setLocked(false);
        }
    }
    if (!syncLocked_.load()) return change;

    const int blocks =
        std::min(frames > 0 ? frames / static_cast<int>(SGBlockSize) : 0, kMaxBlocks);
    if (blocks > 0) plan(external, context, blocks, playTime);
    return change;
}

void VTClockChase::plan(const KDMidiClockReceiver::State& external, SGDynSigContext& context,
                        int blocks, double playTime) {
    const double n = blocks * kBlock;
    const double tempo = followedTempo(external);
    const double w = tempo * SGTicksPerBeat / 60.0 / SGSampleRate;  // nominal ticks per sample
    const double target = externalPosition(external, playTime, n * kMsPerFrame);

    double position = context.clockPosition();
    const double v = (target - position) / n;
    if (!(v <= 2.0 * w && v >= 0.5 * w)) {
        // Too far off to catch up smoothly (a jump, a new song position, a tempo change).
        position = externalPosition(external, playTime);
        context.setClockPosition(position);
        context.setSamplesPerTick(1.0 / w);
    }

    blockCount_ = blocks;
    double* rates = blockTempos_;  // filled with rates first, turned into tempos below
    const double lowest = kSlowest * w;
    const double highest = kFastest * w;
    const int k = blocks - 1;  // blocks before the last
    double d = target - kBlock * w - position;

    if (blocks == 1 || d < k * kBlock * lowest || d > k * kBlock * highest) {
        // One block, or no smooth plan that stays in bounds: the plain mean rate gets there.
        std::fill(rates, rates + blocks, (target - position) / n);
    } else {
        rates[k] = w;
        double front = 1.0 / context.samplesPerTick();
        if (!(std::isfinite(front) && front > 0.0)) front = w;
        double back = w;
        // Each fill keeps what is left coverable by the blocks still open, within the bounds,
        // so the block left in the middle is in bounds too.
        auto fill = [&](double wanted, int open) {
            const double lo = std::max(lowest, d / kBlock - (open - 1) * highest);
            const double hi = std::min(highest, d / kBlock - (open - 1) * lowest);
            return std::clamp(wanted, lo, std::max(lo, hi));
        };
        int lo = 0;
        int hi = k - 1;
        while (lo < hi) {
            const double g = d / ((hi - lo + 1) * kBlock);
            front = fill(front + kApproach * (g - front), hi - lo + 1);
            rates[lo++] = front;
            d -= kBlock * front;
            if (lo < hi) {
                back = fill(back + kApproach * (g - back), hi - lo + 1);
                rates[hi--] = back;
                d -= kBlock * back;
            }
        }
        rates[lo] = d / kBlock;
    }
    for (int i = 0; i < blocks; ++i) blockTempos_[i] = tempoOfRate(rates[i]);
}

double VTClockChase::blockTempo(int block) const {
    if (blockCount_ == 0) return 0.0;
    return blockTempos_[std::clamp(block, 0, blockCount_ - 1)];
}

void VTClockChase::applyBlockTempo(SGDynSigContext& context, int block) const {
    if (!syncLocked_.load() || blockCount_ == 0) return;
    const double bpm = blockTempo(block);
    if (sgIsUsableTempo(bpm)) context.setSamplesPerTick(sgSamplesPerTickFromTempo(bpm));
}
