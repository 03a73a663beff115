// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "ProcessorFixtures.h"
#include "dsp/SGOscillator.h"
#include "library/effects/VTRingAM.h"
#include "signal/SGDCBlocker.h"
#include "support/AudioThreadGuard.h"

namespace {

using namespace vantrel::test;

// What the modulator does to one input: dither, the input, then its DC blocker.
struct Conditioner {
    // Holds filter state across calls, so one Conditioner has to see every block in order to stay
    // in step with the effect's own blocker.
    SGDCBlocker blocker;
    // Takes one dither value per sample, so each call moves the shared noise stream on by
    // SGBlockSize steps; two Conditioners run on the same SGNoise take turns on that stream one
    // block at a time.
    void run(SGNoise& dither, const SGSignal& in, float* out) {
        for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
            // The noise value is cast to float before it is added, so the sum and the blocker
            // input are in single precision.
            float v = static_cast<float>(dither.next());
            out[i] = blocker.step(v + in[i]);
        }
    }
};

// The table holds 1024 entries, so 440 Hz at 44100 samples per second gives 1024 * 440 / 44100 ≈
// 10.2168 table steps per sample.
TEST(RingAM, DefaultIncrementIsFourHundredFortyHertzOfTheTable) {
    VTRingAM ring;
    // The increment only changes from 1.0 inside process, so the frequency takes effect on the
    // first block and not at construction.
    EXPECT_EQ(ring.oscillator().increment(), 1.0) << "before the first block";
    ring.process();
    EXPECT_NEAR(ring.oscillator().increment(), 10.2168, 1e-4);
    // Exact equality holds only if the effect computes the increment with this same expression and
    // rounding.
    EXPECT_EQ(ring.oscillator().increment(), 1024.0 / (SGSampleRate / 440.0));
}

TEST(RingAM, RingAndAMModesMultiplyTheConditionedInputByTheSine) {
    for (bool am : {false, true}) {
        VTRingAM ring;
        // The seed is set before the copy on the reference side, so the effect and the reference
        // draw the same dither sequence.
        ring.dither().seed = 0x12340000;
        ring.am.setValue(am);
        ring.frequency.setValue(1000.0);
        SGSignal in = testBlock(2);
        plug(ring, 0, in);

        // Copied before any block runs, so the reference starts at the same point in the stream as
        // the effect.
        SGNoise dither = ring.dither();
        Conditioner cond;
        SGFunctionTable sine(1024);
        sine.addHarmonic(1, 1, 0, 0);
        SGOscillator osc(sine);
        // For 1000 Hz this is 1024 * 1000 / 44100 ≈ 23.22 table steps per sample, the same step
        // the effect should use.
        osc.setIncrement(1024.0 / (SGSampleRate / 1000.0));
        int flips = 0;
        for (int b = 0; b < 20; ++b) {
            ring.process();
            float x[SGBlockSize];
            cond.run(dither, in, x);
            for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
                // Ticked once per sample, in step with the effect's own oscillator.
                const float t = osc.tick();
                // AM maps the sine into the range 0 to 1: t = -1 gives 0 and t = 0 gives 0.5. Ring
                // mode uses the sine as it is, so the sign of the product can turn.
                const float want = am ? (t + 1.0f) * 0.5f * x[i] : t * x[i];
                const float got = ring.outletSignal(0)[i];
                // The check is exact, so the reference must follow the effect's arithmetic step
                // for step.
                ASSERT_EQ(got, want) << am << " block " << b << " sample " << i;
                if (am) {
                    // The AM factor is never negative, so an output that is not zero keeps the
                    // sign of the conditioned input.
                    ASSERT_TRUE(got == 0.0f || (got < 0.0f) == (x[i] < 0.0f)) << i;
                } else if (got != 0.0f && (got < 0.0f) != (x[i] < 0.0f)) {
                    ++flips;
                }
            }
        }
        if (!am) {
            // Twenty blocks make 5120 samples, and the sine is negative for half of each period,
            // so far more than 1000 sign changes are expected.
            EXPECT_GT(flips, 1000) << "ring modulation turns the sign with the sine";
        }
    }
}

TEST(RingAM, ASteadyInputIsRemovedByTheDCBlocker) {
    for (bool am : {false, true}) {
        VTRingAM ring;
        ring.am.setValue(am);
        SGSignal dc(0.5f);
        plug(ring, 0, dc);
        float early = 0.0f, late = 0.0f;
        // 400 blocks of 256 samples is 102400 samples, about 2.32 s, which gives the blocker time
        // to pull the 0.5 offset down to nearly zero.
        for (int b = 0; b < 400; ++b) {  // a little over two seconds
            ring.process();
            for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
                const float v = std::fabs(ring.outletSignal(0)[i]);
                // The peak is taken over the first two blocks, while the step from 0 to 0.5 still
                // passes through the blocker almost whole.
                if (b < 2) early = std::max(early, v);
                // The peak is taken over the last block only.
                if (b == 399) late = std::max(late, v);
            }
        }
        EXPECT_GT(early, 0.3f) << am;
        EXPECT_LT(late, 1e-5f) << am;
    }
}

TEST(RingAM, ASecondInputReplacesTheSineAndTheSineHoldsItsPhase) {
    VTRingAM ring;
    ring.dither().seed = 0x00010000;
    ring.am.setValue(true);  // no effect on two inputs
    SGSignal a = testBlock(1), m = testBlock(5);
    plug(ring, 0, a);
    // Two blocks with one input move the sine along, so the phase recorded next is not its
    // starting value.
    ring.process();
    ring.process();
    const double phase = ring.oscillator().phase();

    plug(ring, 1, m);
    // Taken after those two blocks, so this copy continues the stream from where the effect's
    // dither now stands.
    SGNoise dither = ring.dither();
    Conditioner first, second;
    // The first input's blocker has run two blocks already: replay them.
    {
        // A fresh noise with the first seed replays the dither the effect used in the first two
        // blocks. Offset and scale are taken from the effect's dither so the replayed values
        // match.
        SGNoise replay;
        replay.seed = 0x00010000;
        replay.offset = dither.offset;
        replay.scale = dither.scale;
        float skip[SGBlockSize];
        // The output is thrown away. The only aim is to bring the first blocker to the state the
        // effect's blocker reached.
        first.run(replay, a, skip);
        first.run(replay, a, skip);
    }
    for (int b = 0; b < 4; ++b) {
        ring.process();
        float x[SGBlockSize], y[SGBlockSize];
        // The first input is conditioned before the second within each block, which fixes which
        // dither values each input receives.
        first.run(dither, a, x);
        second.run(dither, m, y);
        for (std::uint32_t i = 0; i < SGBlockSize; ++i)
            ASSERT_EQ(ring.outletSignal(0)[i], x[i] * y[i]) << b << " " << i;
        EXPECT_EQ(ring.oscillator().phase(), phase) << "the sine is not ticked";
    }
    unplug(ring, 1);
    ring.process();
    // After unplugging, the very next block ticks the sine again.
    EXPECT_NE(ring.oscillator().phase(), phase) << "the sine resumes";
}

TEST(RingAM, ASilentSecondInputLeavesOnlyDitherProducts) {
    VTRingAM ring;
    // The second conditioned input is then only its own blocked dither, so the product stays at
    // dither scale.
    SGSignal a = testBlock(1), silent(0.0f);  // connected, but to a silent source
    plug(ring, 0, a);
    plug(ring, 1, silent);
    float peak = 0.0f;
    for (int b = 0; b < 10; ++b) {
        ring.process();
        for (std::uint32_t i = 0; i < SGBlockSize; ++i)
            peak = std::max(peak, std::fabs(ring.outletSignal(0)[i]));
    }
    EXPECT_LT(peak, 1e-7f);
}

TEST(RingAM, AFrequencyChangeTakesEffectAtTheNextBlockWithoutAPhaseJump) {
    VTRingAM ring;
    // The first block runs at the default 440 Hz and sets the phase the next block starts from.
    ring.process();
    const double phase = ring.oscillator().phase();
    ring.frequency.setValue(100.0);
    ring.process();
    // The new frequency is applied at the start of the next block: 1024 * 100 / 44100 ≈ 2.322
    // steps per sample.
    EXPECT_EQ(ring.oscillator().increment(), 1024.0 / (SGSampleRate / 100.0));
    // The whole block advances at the new increment from the saved phase, with no reset: 256 *
    // 2.322 ≈ 594.4 table steps.
    double expected = phase + SGBlockSize * ring.oscillator().increment();
    while (expected > 1024.0) expected -= 1024.0;
    EXPECT_NEAR(ring.oscillator().phase(), expected, 1e-6);
}

TEST(RingAM, ProcessAllocatesNothing) {
    VTRingAM ring;
    SGSignal a = testBlock(1), m = testBlock(2);
    plug(ring, 0, a);
    // The guard also covers the very first process call, so the work done on the first block is
    // checked as well.
    EXPECT_NO_AUDIO_ALLOCATION(ring.process(); ring.process());
    plug(ring, 1, m);
    // The two-input path is checked separately, since it skips the sine.
    EXPECT_NO_AUDIO_ALLOCATION(ring.process(); ring.process());
}

}  // namespace
