// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/effects/VTSDelay.h"

#include <cmath>

#include "library/common/VTDither.h"
#include "params/SGPropertyUnits.h"
#include "signal/SGDynSigContext.h"
#include "signal/SGLanes.h"
#include "signal/SGStableValues.h"
#include "signal/SGTempo.h"

namespace {

// A semiquaver is a quarter of a beat.
constexpr double kTicksPerSemiquaver = SGTicksPerBeat / 4.0;

// The clock speed of a processor outside any context: the context's own starting tempo.
constexpr double kDefaultSamplesPerTick = SGSampleRate * (1.0 / 48.0);

}  // namespace

VTSDelay::VTSDelay() : SGSignalProcessor(2, 2) { vtSetUpDither(dither_); }

SGPropertyTable& VTSDelay::propertyTable() {
    return table_.describe<VTSDelay>([this](auto& add) {
        const SGPropertyUnits* ms = SGTimeMillisecondsUnits::instance();
        const SGPropertyUnits* fraction = SGFractionUnits::instance();
        add(table_, delayUnits, "DelayUnits", SGAbstractUnits::instance(), 0.0, 0.0);
        add(table_, leftDelay, "LeftDelay", ms, 1.0, 2000.0);
        add(table_, rightDelay, "RightDelay", ms, 1.0, 2000.0);
        add(table_, feedback, "Feedback", fraction, 0.0, 1.0);
        add(table_, wetDryMix, "WetDryMix", fraction, 0.0, 1.0);
    });
}

double VTSDelay::msPerSemiquaver(double samplesPerTick) {
    return samplesPerTick * kTicksPerSemiquaver / SGSampleRate * 1000.0;
}

int VTSDelay::effectiveMs(int setting, bool semiquavers, double samplesPerTick) {
    double ms = setting;
    if (semiquavers) ms = std::trunc(ms * msPerSemiquaver(samplesPerTick));
    // Limited before it becomes an integer, so that no tempo or setting can overflow it; a
    // not-a-number time counts as the longest.
    if (!(ms <= kLongestMs)) ms = kLongestMs;
    if (ms < kShortestMs) ms = kShortestMs;
    return static_cast<int>(ms);
}

double VTSDelay::samplesPerTick() const {
    return context() ? context()->samplesPerTick() : kDefaultSamplesPerTick;
}

namespace {

// One block of the delay in one pass over the samples: both lines read, fed and written, and
// both outlets mixed. Each sample takes exactly the operations the passes one after another
// give it, in the same order.
struct OnePass {
    const float* lineLeft;
    const float* lineRight;
    SGDelayLine::FixedRead readLeft;
    SGDelayLine::FixedRead readRight;
    float* writeLeft;
    float* writeRight;
    const float* x0;
    const float* x1;  // null: inlet 1 unconnected, the lines both take inlet 0
    float* noise;     // a work block for the dither
    float* out0;
    float* out1;
    SGNoise* dither;
    float fb;
    float wet;
    float dry;
};

// `count` samples over which neither line's read wraps; every pointer is at the stretch's
// first sample. The reads lie apart from the writes, so no sample depends on another of the
// block and the loop vectorises.
template <bool kStereoIn>
[[gnu::always_inline]] inline void runStretch(const OnePass& p, std::uint32_t from,
                                              std::uint32_t count, const float* rl,
                                              const float* rr) {
    const float* __restrict l = rl;
    const float* __restrict r = rr;
    const float* __restrict x0 = p.x0 + from;
    const float* __restrict x1 = p.x1 + (kStereoIn ? from : 0);
    const float* __restrict n = p.noise + from;
    float* __restrict wl = p.writeLeft + from;
    float* __restrict wr = p.writeRight + from;
    float* __restrict o0 = p.out0 + from;
    float* __restrict o1 = p.out1 + from;
    const float fl = p.readLeft.frac;
    const float fr = p.readRight.frac;
    const float fb = p.fb;
    const float wet = p.wet;
    const float dry = p.dry;
#pragma GCC ivdep
    for (std::uint32_t i = 0; i < count; ++i) {
        const float yl = (l[i + 1] - l[i]) * fl + l[i];
        const float yr = (r[i + 1] - r[i]) * fr + r[i];
        // The feedback comes from the right line's read before the mix.
        if constexpr (kStereoIn) {
            const float g = n[i] + yr * fb;
            wr[i] = x0[i] + g;
            wl[i] = g + x1[i];
            o1[i] = yr * wet + x1[i] * dry;
        } else {
            const float w = n[i] + x0[i] + yr * fb;
            wl[i] = w;
            wr[i] = w;
            o1[i] = yr * wet + x0[i] * dry;
        }
        o0[i] = yl * wet + x0[i] * dry;
    }
}

// The block in up to three stretches, cut where either read wraps to slot 0.
template <bool kStereoIn>
[[gnu::always_inline]] inline void runStretches(const OnePass& p) {
    const std::uint32_t ul = p.readLeft.untilWrap;
    const std::uint32_t ur = p.readRight.untilWrap;
    const std::uint32_t ends[] = {ul < ur ? ul : ur, ul < ur ? ur : ul, SGBlockSize};
    std::uint32_t from = 0;
    for (std::uint32_t end : ends) {
        if (end <= from) continue;
        const float* rl =
            from < ul ? p.lineLeft + p.readLeft.start + from : p.lineLeft + (from - ul);
        const float* rr =
            from < ur ? p.lineRight + p.readRight.start + from : p.lineRight + (from - ur);
        runStretch<kStereoIn>(p, from, end - from, rl, rr);
        from = end;
    }
}

// Audio thread.
SG_LANE_ROUTINE void runOnePass(const OnePass& p) {
    p.dither->valuesInBlock(p.noise);
    if (p.x1)
        runStretches<true>(p);
    else
        runStretches<false>(p);
}

}  // namespace

bool VTSDelay::readsOwnOutlets() const {
    for (int i = 0; i < inletCount(); ++i)
        for (int j = 0; j < outletCount(); ++j)
            if (&inletSignal(i) == &outletSignal(j)) return true;
    return false;
}

void VTSDelay::processInOnePass(const Block& b) {
    // The lines' slots are fetched while the dither is computed.
    left_.prefetch(b.readLeft);
    right_.prefetch(b.readRight);
    // With a stereo input the right line takes inlet 0 and the left line inlet 1.
    runOnePass({left_.buffer(), right_.buffer(), b.readLeft, b.readRight, left_.writeRun(),
                right_.writeRun(), b.in0->samples(), b.in1 ? b.in1->samples() : nullptr,
                work0_.samples(), outletSignal(0).samples(), outletSignal(1).samples(), &dither_,
                b.fb, gains_.wet, gains_.dry});
    left_.finishWrite();
    right_.finishWrite();
}

void VTSDelay::feedLines(const SGSignal& in0, const SGSignal* in1, float fb) {
    const float* x0 = in0.samples();
    const float* r = outletSignal(1).samples();
    float* w0 = work0_.samples();
    if (!in1) {
        dither_.forEachInBlock(
            [w0, x0, r, fb](std::uint32_t i, float v) { w0[i] = v + x0[i] + r[i] * fb; });
        left_.write(work0_);
        right_.write(work0_);
        return;
    }
    const float* x1 = in1->samples();
    float* w1 = work1_.samples();
    dither_.forEachInBlock([w0, w1, x0, x1, r, fb](std::uint32_t i, float v) {
        const float g = v + r[i] * fb;
        w0[i] = x0[i] + g;
        w1[i] = g + x1[i];
    });
    right_.write(work0_);
    left_.write(work1_);
}

void VTSDelay::processInPasses(const Block& b) {
    // Read before writing: a delay is measured back from the first sample of this block.
    SGSignal& left = outletSignal(0);
    SGSignal& right = outletSignal(1);
    left_.readFixed(left, b.leftSeconds);
    right_.readFixed(right, b.rightSeconds);
    feedLines(*b.in0, b.in1, b.fb);
    gains_.mixInto(left.samples(), b.in0->samples(), SGBlockSize);
    gains_.mixInto(right.samples(), (b.in1 ? b.in1 : b.in0)->samples(), SGBlockSize);
}

VTSDelay::Block VTSDelay::beginBlock() {
    Block b;
    const bool semiquavers = delayUnits.value() == kSemiquavers;
    const double spt = samplesPerTick();
    b.leftSeconds = effectiveMs(leftDelay.value(), semiquavers, spt) * 0.001;
    b.rightSeconds = effectiveMs(rightDelay.value(), semiquavers, spt) * 0.001;
    // Full feedback is the top of the range; beyond it the lines would grow without end.
    b.fb = static_cast<float>(SGStable::bounded(feedback.value(), -1.0, 1.0, 0.0));
    if (wetDryMix.testAndClearChanged()) gains_.setMix(wetDryMix.value());

    b.in0 = &inletSignal(0);
    b.in1 = &inletSignal(1) != &SGZeroSignal ? &inletSignal(1) : nullptr;
    b.readLeft = left_.fixedRead(b.leftSeconds);
    b.readRight = right_.fixedRead(b.rightSeconds);
    // An inlet wired from this delay's own outlet sees the outlet change between the passes,
    // and reads near the write position see the block's writes; the passes keep both exact.
    b.onePass = b.readLeft.apartFromWrite && b.readRight.apartFromWrite && !readsOwnOutlets();
    return b;
}

void VTSDelay::process() {
    const Block b = beginBlock();
    if (b.onePass)
        processInOnePass(b);
    else
        processInPasses(b);
}

void VTSDelay::forgetNonFiniteState() {
    left_.clear();
    right_.clear();
}
