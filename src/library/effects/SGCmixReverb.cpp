// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/effects/SGCmixReverb.h"

#include <algorithm>
#include <cmath>

#include "signal/SGLanes.h"
#include "signal/SGStableValues.h"

namespace {

// Headroom of every ring beyond its loop time.
constexpr double kSpareSeconds = 0.1;

// The all-pass gains decay by 60 dB over this many loops' worth of the scale factor.
constexpr double kSeriesGainScale = 10.326844632622501;
constexpr double kOutputGainScale = 30.37298019681691;

// A section tuned to one loop time: its delay and gain take effect at once, as first targets.
template <class Section>
void tune(Section& section, double loopSeconds, double gain) {
    section.setFrequency(1.0 / loopSeconds);
    section.delay().setTarget(SGSampleRate * loopSeconds, SGBlockSize);
    section.feedback().setTarget(gain, SGBlockSize);
}

double allpassGain(double loopSeconds, double scale) {
    return std::pow(0.001, loopSeconds * scale);
}

}  // namespace

SGCmixReverb::SGCmixReverb()
    : combs_{SGComb(kCombLoopTimes[0] + kSpareSeconds), SGComb(kCombLoopTimes[1] + kSpareSeconds),
             SGComb(kCombLoopTimes[2] + kSpareSeconds), SGComb(kCombLoopTimes[3] + kSpareSeconds)},
      series_(kSeriesLoopTime + kSpareSeconds),
      left_(kOutputLoopTime + kSpareSeconds),
      right_(kOutputLoopTime * kRightDetune + kSpareSeconds) {
    for (std::size_t n = 0; n < combs_.size(); ++n) {
        const double loop = kCombLoopTimes[n];
        combs_[n].setFrequency(1.0 / loop);
        combs_[n].delay().setTarget(SGSampleRate * loop, SGBlockSize);
    }
    const double seriesLoop = kSeriesLoopTime;
    const double leftLoop = kOutputLoopTime;
    const double rightLoop = leftLoop * kRightDetune;
    tune(series_, seriesLoop, allpassGain(seriesLoop, kSeriesGainScale));
    tune(left_, leftLoop, allpassGain(leftLoop, kOutputGainScale));
    tune(right_, rightLoop, allpassGain(rightLoop, kOutputGainScale));
    setReverbTime(1.0);
}

void SGCmixReverb::setReverbTime(double seconds) {
    for (std::size_t n = 0; n < combs_.size(); ++n) {
        const double loop = kCombLoopTimes[n];
        // A negative time would make the combs grow instead of die away.
        combs_[n].feedback().setTarget(SGStable::feedback(std::pow(0.001, loop / seconds)),
                                       SGBlockSize);
    }
}

void SGCmixReverb::process(const SGSignal& in, SGSignal& outL, SGSignal& outR) {
    dc_.assign(in);
    dcBlocker_.processBlock(dc_);
    processBlocked(outL, outR);
}

namespace {

// Eight blockers to a loop: one AVX vector, or two SSE vectors whose recursions overlap; a
// recursion of four lanes would leave the processor waiting on it half the time.
constexpr int kDcLanes = 8;
using DcLanes = float __attribute__((vector_size(kDcLanes * sizeof(float))));

// Eight DC blockers, one per lane, each in place on its block. Audio thread.
SG_LANE_ROUTINE void blockDcLanes(float* const* blocks, DcLanes& x1, DcLanes& y1) {
    DcLanes x = x1;
    DcLanes y = y1;
    for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
        DcLanes in;
        for (int k = 0; k < kDcLanes; ++k) in[k] = blocks[k][i];
        SGDCBlocker::stepOn(x, y, in);
        for (int k = 0; k < kDcLanes; ++k) blocks[k][i] = in[k];
    }
    x1 = x;
    y1 = y;
}

}  // namespace

void SGCmixReverb::blockDcSideBySide(SGCmixReverb* const* reverbs, const SGSignal* const* inputs,
                                     int count) {
    SGSignal scratch(0.0f);
    for (int first = 0; first < count; first += kDcLanes) {
        const int n = std::min(kDcLanes, count - first);
        float* blocks[kDcLanes];
        DcLanes x1{};
        DcLanes y1{};
        for (int k = 0; k < kDcLanes; ++k) {
            // Empty lanes run on a silent scratch block.
            SGCmixReverb* r = k < n ? reverbs[first + k] : nullptr;
            blocks[k] = r ? r->dc_.assign(*inputs[first + k]).samples() : scratch.samples();
            x1[k] = r ? r->dcBlocker_.x1 : 0.0f;
            y1[k] = r ? r->dcBlocker_.y1 : 0.0f;
        }
        blockDcLanes(blocks, x1, y1);
        for (int k = 0; k < n; ++k) {
            reverbs[first + k]->dcBlocker_.x1 = x1[k];
            reverbs[first + k]->dcBlocker_.y1 = y1[k];
        }
    }
}

void SGCmixReverb::processBlocked(SGSignal& outL, SGSignal& outR) {
    combs_[0].processBlockDelay(dc_, sum_);
    for (std::size_t n = 1; n < combs_.size(); ++n) combs_[n].processBlockDelayAdd(dc_, sum_);
    series_.processBlockDelay(sum_, temp_);
    temp_.scale(0.25f);
    left_.processBlockDelay(temp_, outL);
    right_.processBlockDelay(temp_, outR);
}

void SGCmixReverb::clear() {
    for (SGComb& comb : combs_) comb.clear();
    series_.clear();
    left_.clear();
    right_.clear();
    dcBlocker_ = {};
}
