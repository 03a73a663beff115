// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EffectTestKit.h"
#include "library/effects/VTSDelay.h"
#include "signal/SGDynSigContext.h"
#include "signal/SGTempo.h"
#include "support/AudioThreadGuard.h"

namespace {

using namespace effect_kit;

// At 44100 Hz, 120 bpm gives 22050 samples a beat, which is 24 ticks of 918.75 samples. A
// semiquaver is then 6 ticks, 5512.5 samples or 125 ms.
constexpr double k120 = 918.75;  // samples per tick at 120 beats per minute

TEST(StereoDelay, LinesHoldTwoPointOneSeconds) {
    VTSDelay delay;
    // 92928 samples is 363 blocks of 256, about 2.107 s, just over the 2000 ms limit.
    EXPECT_EQ(delay.leftLine().length(), 92928u);
    EXPECT_EQ(delay.rightLine().length(), 92928u);
}

// In milliseconds the setting is clamped to 20 through 2000. In semiquavers it is the count times
// the semiquaver length, cut to whole milliseconds and then clamped: 15 * 125 = 1875, while 32 *
// 125 = 4000 is held at 2000.
TEST(StereoDelay, DelaySettingsBecomeMillisecondsWithin20To2000) {
    struct Case {
        int setting;
        bool semiquavers;
        double samplesPerTick;
        int ms;
    } cases[] = {
        {5, false, k120, 20},
        {20, false, k120, 20},
        {200, false, k120, 200},
        {2000, false, k120, 2000},
        {2500, false, k120, 2000},
        {-7, false, k120, 20},
        {1, true, k120, 125},
        {3, true, k120, 375},
        {32, true, k120, 2000},
        {16, true, k120, 2000},
        {15, true, k120, 1875},
        // 90 bpm: 166.67 ms a semiquaver, cut to whole milliseconds.
        {1, true, sgSamplesPerTickFromTempo(90.0), 166},
        {5, true, sgSamplesPerTickFromTempo(90.0), 833},
        // 600 bpm: 25 ms; 1000 bpm: 15 ms, held at 20.
        {1, true, sgSamplesPerTickFromTempo(600.0), 25},
        {1, true, sgSamplesPerTickFromTempo(1000.0), 20},
        // Settings that would overflow an integer.
        {2147483647, true, k120, 2000},
        {-2147483647 - 1, true, k120, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VTSDelay::effectiveMs(c.setting, c.semiquavers, c.samplesPerTick), c.ms)
            << c.setting << (c.semiquavers ? " semiquavers" : " ms") << " at " << c.samplesPerTick;
    // 918.75 * 6 / 44100 * 1000 = 125 ms.
    EXPECT_DOUBLE_EQ(VTSDelay::msPerSemiquaver(k120), 125.0);
}

// The first sample of the output where an impulse shows.
std::size_t firstEcho(const std::vector<float>& v) {
    for (std::size_t n = 0; n < v.size(); ++n)
        if (std::fabs(v[n]) > 0.25f) return n;
    return v.size();
}

TEST(StereoDelay, AMonoInputIsDelayedByEachSidesOwnTime) {
    VTSDelay delay;
    // Silenced dither makes the echo an exact scaled copy of the impulse.
    silence(delay.dither());
    delay.feedback.setValue(0.0);
    delay.leftDelay.setValue(5);  // taken as 20 ms
    // 300 ms is 13230 samples at 44100.
    delay.rightDelay.setValue(300);
    // Whole blocks covering at least 0.5 s, that is 22050 samples, so the 13230 sample echo falls
    // inside.
    const std::size_t samples = blocksFor(0.5) * SGBlockSize;
    // The empty second input leaves the effect with a single, mono input, which feeds both lines.
    auto out = run(delay, {impulse(samples), {}}, samples);
    EXPECT_EQ(firstEcho(out[0]), 882u);
    EXPECT_EQ(firstEcho(out[1]), 13230u);
    const float wet = delay.gains().wet;  // 0.99985 with the mix at 1
    // Exact equality shows the echo lands on a single sample with no interpolation spread.
    EXPECT_EQ(out[0][882], wet);
    EXPECT_EQ(out[1][13230], wet);
    double rest = 0.0;
    for (std::size_t n = 0; n < samples; ++n)
        rest += std::fabs(out[0][n]) * (n != 882) + std::fabs(out[1][n]) * (n != 13230);
    EXPECT_LT(rest, 1e-5) << "one echo each, nothing else with the mix fully wet";
}

TEST(StereoDelay, AStereoInputCrossesOverAndFeedbackComesFromTheRight) {
    VTSDelay delay;
    silence(delay.dither());
    delay.feedback.setValue(0.0);
    delay.leftDelay.setValue(100);
    delay.rightDelay.setValue(250);
    const std::size_t samples = blocksFor(0.5) * SGBlockSize;
    std::vector<float> in0(samples, 0.0f), in1(samples, 0.0f);
    in0[0] = 1.0f;    // inlet 0 at once
    in1[441] = 1.0f;  // inlet 1 10 ms later
    auto out = run(delay, {in0, in1}, samples);
    // The left line reads inlet 1: the 441 sample offset plus 100 ms (4410 samples) gives 4851.
    EXPECT_EQ(firstEcho(out[0]), 441u + 4410u) << "left: inlet 1 after the left time";
    // The right line reads inlet 0: 250 ms is 11025 samples.
    EXPECT_EQ(firstEcho(out[1]), 11025u) << "right: inlet 0 after the right time";
}

TEST(StereoDelay, TheRightOutletFeedsBothLines) {
    VTSDelay delay;
    silence(delay.dither());
    delay.feedback.setValue(0.5);
    delay.leftDelay.setValue(100);
    delay.rightDelay.setValue(300);
    const std::size_t samples = blocksFor(1.0) * SGBlockSize;
    auto out = run(delay, {impulse(samples), {}}, samples);
    // 100 ms and 300 ms at 44100 Hz.
    const std::size_t l = 4410, r = 13230;
    // What is fed back is the right line's output before the mix.
    const float wet = delay.gains().wet;
    EXPECT_EQ(out[0][l], wet);
    EXPECT_EQ(out[1][r], wet);
    // The second pass through the right line arrives at 2 * 13230 samples with half the level.
    EXPECT_EQ(out[1][2 * r], 0.5f * wet);
    // The right echo fed into the left line comes out 4410 samples later, at 17640.
    EXPECT_EQ(out[0][r + l], 0.5f * wet) << "the right echo comes back on the left too";
    // No second left echo at 8820, because the left line's output is not fed anywhere.
    EXPECT_EQ(out[0][2 * l], 0.0f) << "the left outlet is not fed back";
}

TEST(StereoDelay, SemiquaverDelaysFollowTheTempoFromBlockToBlock) {
    SGDynSigContext context;
    VTSDelay delay;
    delay.setContext(&context);
    silence(delay.dither());
    delay.feedback.setValue(0.0);
    delay.delayUnits.setValue(VTSDelay::kSemiquavers);
    delay.leftDelay.setValue(3);
    delay.rightDelay.setValue(1);
    context.setSamplesPerTick(k120);
    const std::size_t samples = blocksFor(0.6) * SGBlockSize;
    auto out = run(delay, {impulse(samples), {}}, samples);
    // 3 * 125 ms = 375 ms = 16537.5 samples, cut to 16537.
    EXPECT_EQ(firstEcho(out[0]), 16537u) << "375 ms";
    // 125 ms = 5512.5 samples, cut to 5512.
    EXPECT_EQ(firstEcho(out[1]), 5512u) << "125 ms";

    // At 150 bpm a semiquaver is 100 ms; the next block already reads at the new time.
    context.setSamplesPerTick(sgSamplesPerTickFromTempo(150.0));
    std::vector<float> in(samples, 0.0f);
    in[0] = 1.0f;
    // The same delay object runs on, and positions count from the start of this run. The first
    // impulse is already older than either new delay time, so it cannot show up here.
    auto faster = run(delay, {in, {}}, samples);
    // 3 * 100 ms = 13230 samples.
    EXPECT_EQ(firstEcho(faster[0]), 13230u) << "300 ms";
    EXPECT_EQ(firstEcho(faster[1]), 4410u) << "100 ms";
    delay.setContext(nullptr);
}

TEST(StereoDelay, WetDryMixZeroPassesEachInputOnItsOwnSide) {
    VTSDelay delay;
    delay.wetDryMix.setValue(0.0);
    const std::size_t samples = 8 * SGBlockSize;
    auto a = sine(300.0, samples), b = sine(500.0, samples, 0.5f);
    // With only inlet 0, the dry signal goes to both outlets.
    auto mono = run(delay, {a, {}}, samples);
    for (std::size_t n = 0; n < SGBlockSize; ++n) {
        // Only the first block is checked, with the same 0.99985 factor that the wet path has at
        // full mix.
        ASSERT_NEAR(mono[0][n], a[n] * 0.99985f, 1e-6f);
        ASSERT_NEAR(mono[1][n], a[n] * 0.99985f, 1e-6f);
    }
    VTSDelay stereo;
    stereo.wetDryMix.setValue(0.0);
    auto both = run(stereo, {a, b}, samples);
    for (std::size_t n = 0; n < SGBlockSize; ++n) {
        ASSERT_NEAR(both[0][n], a[n] * 0.99985f, 1e-6f);
        ASSERT_NEAR(both[1][n], b[n] * 0.99985f, 1e-6f);
    }
}

TEST(StereoDelay, ProcessAllocatesNothing) {
    VTSDelay delay;
    // The first block runs outside the guard.
    delay.process();
    EXPECT_NO_AUDIO_ALLOCATION(for (int i = 0; i < 16; ++i) delay.process());
    delay.delayUnits.setValue(VTSDelay::kSemiquavers);
    delay.leftDelay.setValue(32);
    delay.wetDryMix.setValue(0.5);
    // Changing the units, the delay length and the mix must not make the next block allocate.
    EXPECT_NO_AUDIO_ALLOCATION(delay.process());
}

}  // namespace
