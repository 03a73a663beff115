// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/effects/VTSSpat.h"
#include "support/AudioThreadGuard.h"

namespace {

// A signed copy of the block size, for int loop counters.
constexpr int kB = static_cast<int>(SGBlockSize);
// Blocks per second: 44100 / 256 ≈ 172.27. Phase increments are per block.
constexpr double kBlockRate = SGSampleRate / SGBlockSize;

// The inlet stores the address of the member input, so a Rig has to stay where it was built.
// noise() overwrites that buffer in place before each block.
struct Rig {
    VTSSpat s;
    SGSignal input{1.0f};
    std::uint32_t seed = 99;
    // The input starts as a constant 1.0, so the outlets show the gains directly.
    Rig() { s.inlet(0).signal = &input; }
    void noise() {
        for (int i = 0; i < kB; ++i) {
            // Linear congruential step. Unsigned arithmetic wraps modulo 2^32.
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits, 0 to 16777215, divided by 2^23 give values in [0, 2); subtracting 1
            // gives [-1, 1).
            input[i] = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        }
    }
    void run(int blocks) {
        for (int b = 0; b < blocks; ++b) s.process();
    }
};

// Rows are matched index by index, including the address of each member, so reordering either the
// members or the table fails this test.
TEST(SSpat, DeclaresItsPropertiesInTableOrder) {
    VTSSpat s;
    SGPropertyTable& t = s.propertyTable();
    struct Row {
        const char* name;
        double minimum, maximum;
        const SGProperty* property;
    } rows[] = {
        {"PathSegments", 0, 0, &s.pathSegments},
        {"PathOriginX", 0, 0, &s.pathOriginX},
        {"PathOriginY", 0, 0, &s.pathOriginY},
        {"PathRotation", 0, 0, &s.pathRotation},
        {"PathScale", 0, 0, &s.pathScale},
        {"TrajectoryRate", -3, 3, &s.trajectoryRate},
        {"SpaceScale", 1, 20, &s.spaceScale},
        {"DopplerAmount", 0, 2, &s.dopplerAmount},
        {"AmplitudeAmount", 0, 1, &s.amplitudeAmount},
        {"SpeakerSeparation", 1, 10, &s.speakerSeparation},
        {"ReverbAmount", 0.5, 2, &s.reverbAmount},
    };
    ASSERT_EQ(t.count(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(t.info(i).name, rows[i].name);
        EXPECT_EQ(t.info(i).minimum, rows[i].minimum) << rows[i].name;
        EXPECT_EQ(t.info(i).maximum, rows[i].maximum) << rows[i].name;
        EXPECT_EQ(&t.property(i), rows[i].property) << rows[i].name;
    }
    // The default path has three points and is the one the start-up test relies on.
    EXPECT_STREQ(s.pathSegments.text(), "0,0.5, -0.5,-0.2, 0.5,-0.2");
    EXPECT_EQ(s.inletCount(), 1);
    EXPECT_EQ(s.outletCount(), 3);
    // 44544 samples is 174 blocks of 256, about 1.01 s at 44100.
    EXPECT_EQ(s.line().length(), 44544u);
}

TEST(SSpat, StartsWhereThePathStartsWithTheDefaultGeometry) {
    Rig rig;
    rig.s.process();
    // At phase 0 the source sits on the second listed point, (-0.5, -0.2), not on the first.
    EXPECT_NEAR(rig.s.sourceX(), -0.5f, 1e-3);
    EXPECT_NEAR(rig.s.sourceY(), -0.2f, 1e-3);
    // Only the target is checked here; the smoothed current value settles on it in the
    // standing-source test.
    EXPECT_NEAR(rig.s.distance().target, 0.8571f, 1e-3);
    // The reverb send reads the input undelayed, scaled by the height law.
    for (int i = 0; i < kB; ++i) ASSERT_NEAR(rig.s.outletSignal(2)[i], 0.2571f, 1e-3);
    // One trip round the three points takes 6 seconds.
    EXPECT_NEAR(rig.s.phaseIncrement(), 0.00096750f, 1e-7);
}

TEST(SSpat, AStandingSourceSettlesOnItsDistanceDelayAndGains) {
    Rig rig;
    // Three identical points hold the source still at the default start position.
    rig.s.pathSegments.setValue("-0.5,-0.2, -0.5,-0.2, -0.5,-0.2");
    // About 2.3 s, long enough for the delay and gain smoothers to settle.
    rig.run(400);
    EXPECT_NEAR(rig.s.distance().current, 0.8571f, 1e-3);
    EXPECT_NEAR(rig.s.directDelay().current(), 0.1002, 2e-4);
    // 0.1002 s * 44100 ≈ 4419 samples; the tolerance of 8 samples covers the difference.
    EXPECT_NEAR(rig.s.directDelay().current() * SGSampleRate, 4421.0, 8.0);
    // The source lies left of centre, so the left gain ends up above the right gain.
    EXPECT_NEAR(rig.s.leftGain().current(), 0.2859, 1e-3);
    EXPECT_NEAR(rig.s.rightGain().current(), 0.2104, 1e-3);
    // DC in: the outlets carry the gains.
    EXPECT_NEAR(rig.s.outletSignal(0)[kB - 1], 0.2859f, 1e-3);
    EXPECT_NEAR(rig.s.outletSignal(1)[kB - 1], 0.2104f, 1e-3);
}

TEST(SSpat, TheSourceFollowsItsSplinePath) {
    struct Case {
        const char* path;
        double rate, rotation, scale, ox, oy;
    } cases[] = {
        {"0,0.5, -0.5,-0.2, 0.5,-0.2", 0.5, 0.0, 1.0, 0.0, 0.0},
        {"0,0.5, -0.5,-0.2, 0.5,-0.2", -0.5, 0.0, 1.0, 0.0, 0.0},
        {"0.1,0.1, 0.8,0.2, 0.7,-0.6, -0.3,-0.9, -0.9,0.4", 2.0, 1.0, 0.7, 0.1, -0.2},
        {"0.1,0.1, 0.8,0.2, 0.7,-0.6, -0.3,-0.9, -0.9,0.4", -3.0, -2.0, 1.5, -0.3, 0.2},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.s.pathSegments.setValue(c.path);
        rig.s.trajectoryRate.setValue(c.rate);
        rig.s.pathRotation.setValue(c.rotation);
        rig.s.pathScale.setValue(c.scale);
        rig.s.pathOriginX.setValue(c.ox);
        rig.s.pathOriginY.setValue(c.oy);
        // The reference path is built on its own and given the same text, rotation, scale and
        // offset as the effect.
        SGTrigSplinePath path(2048);
        ASSERT_TRUE(path.parse(c.path));
        path.setRotation(c.rotation);
        path.setScale(c.scale);
        path.setOffset(static_cast<float>(c.ox), static_cast<float>(c.oy));
        const float n = static_cast<float>(path.controlPointCount());
        // Divided in double, then cast to float, so the per-block phase adds in float exactly as
        // the effect's should. For example, 0.5 / 3 / 172.27 ≈ 0.0009675.
        const float inc = static_cast<float>(static_cast<float>(c.rate / n) / kBlockRate);
        float phase = 0.0f;
        for (int b = 0; b < 2000; ++b) {
            rig.s.process();
            float x, y;
            // The spline parameter runs from 0 to the number of control points. The position is
            // checked before the phase advances, so block 0 is compared at phase 0.
            path.evaluate(phase * n, x, y);
            // An exact match, so the effect must evaluate the path at this same float parameter.
            ASSERT_EQ(rig.s.sourceX(), x) << c.path << " block " << b;
            ASSERT_EQ(rig.s.sourceY(), y) << c.path << " block " << b;
            ASSERT_GE(rig.s.phase(), 0.0f);
            ASSERT_LE(rig.s.phase(), 1.0f);
            phase = phase + inc;
            // One wrap in each direction is enough, because the increment is far below 1. A phase
            // of exactly 1.0 is kept, which the bound above allows.
            if (phase > 1.0f) phase -= 1.0f;
            if (phase < 0.0f) phase += 1.0f;
        }
    }
}

TEST(SSpat, NoDopplerGivesNoDelay) {
    Rig rig;
    rig.s.dopplerAmount.setValue(0.0);
    for (int b = 0; b < 50; ++b) {
        rig.noise();
        rig.s.process();
        // Undelayed, the outlets keep the sign of every input sample (the gains are positive).
        for (int i = 0; i < kB; ++i) {
            // The read position is a running sum in single precision and may take a trace of
            // the neighbouring sample; that can only turn the sign of a near-zero sample.
            if (std::fabs(rig.input[i]) < 1e-3f) continue;
            // A positive product means the output has the same sign as this input sample, which a
            // delay of even one sample would break on noise.
            ASSERT_GT(rig.s.outletSignal(0)[i] * rig.input[i], 0.0f) << b << " " << i;
            ASSERT_GT(rig.s.outletSignal(1)[i] * rig.input[i], 0.0f) << b << " " << i;
        }
    }
    // With Doppler off the delay is exactly zero, not merely small.
    EXPECT_EQ(rig.s.directDelay().current(), 0.0);
}

TEST(SSpat, ACentredSourceIsEquallyLoudOnBothSides) {
    Rig rig;
    // x = 0 at every point places the source on the centre line.
    rig.s.pathSegments.setValue("0,0.3, 0,0.3, 0,0.3");
    rig.run(3);
    EXPECT_EQ(rig.s.sourceX(), 0.0f);
    // Exact equality requires the panning law to be symmetric at x = 0.
    EXPECT_EQ(rig.s.leftGain().current(), rig.s.rightGain().current());
    EXPECT_EQ(rig.s.outletSignal(0)[kB - 1], rig.s.outletSignal(1)[kB - 1]);
}

TEST(SSpat, RateZeroHoldsTheSourceAndItsDistance) {
    Rig rig;
    rig.s.trajectoryRate.setValue(0.0);
    rig.run(50);
    // A rate of zero gives no increment, so the phase never leaves 0.
    EXPECT_EQ(rig.s.phase(), 0.0f);
    EXPECT_EQ(rig.s.distance().pole, 1.0f);
    EXPECT_EQ(rig.s.distance().current, 1.0f);
}

TEST(SSpat, ATextThatIsNoPathLeavesThePath) {
    Rig rig;
    rig.run(5);
    // A sample of the path's computed x table serves as a fingerprint of the current path.
    const float x = rig.s.path().xs()[100];
    // The bad texts are: empty, a single point, non-numbers, an odd count of values, and a NaN.
    for (const char* bad : {"", "1,2", "a,b, c,d, e,f", "0,0, 1,1, 2", "nan,0, 1,1, 2,2"}) {
        rig.s.pathSegments.setValue(bad);
        // Two blocks give process the chance to take up the new text before the check.
        rig.run(2);
        // Each rejected text leaves the earlier three-point path in place.
        EXPECT_EQ(rig.s.path().controlPointCount(), 3) << bad;
        EXPECT_EQ(rig.s.path().xs()[100], x) << bad;
    }
}

TEST(SSpat, DegenerateGeometryStaysFinite) {
    // A source on the bottom line, below it, and where the perspective divides by zero.
    for (const char* path :
         {"0.3,-1, 0.3,-1, 0.3,-1", "0.3,-1.5, 0.3,-1.5, 0.3,-1.5", "-0.8,-3, -0.8,-3, -0.8,-3"}) {
        Rig rig;
        rig.s.pathSegments.setValue(path);
        // Scale 1 keeps the points exactly where the text puts them, on and below the bottom line.
        rig.s.pathScale.setValue(1.0);
        for (int b = 0; b < 100; ++b) {
            rig.noise();
            rig.s.process();
            // All three outlets are checked, the reverb send included.
            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < kB; ++i)
                    ASSERT_TRUE(std::isfinite(rig.s.outletSignal(c)[i])) << path << " " << c;
        }
    }
}

TEST(SSpat, ProcessAllocatesNothingAlsoWhenThePathChanges) {
    Rig rig;
    // Rate, Doppler and space scale are set to their maximum values.
    rig.s.trajectoryRate.setValue(3.0);
    rig.s.dopplerAmount.setValue(2.0);
    rig.s.spaceScale.setValue(20.0);
    // The first blocks run outside the guard.
    rig.run(2);
    EXPECT_NO_AUDIO_ALLOCATION(for (int b = 0; b < 50; ++b) rig.s.process());
    rig.s.pathSegments.setValue("0.1,0.1, 0.8,0.2, 0.7,-0.6, -0.3,-0.9");
    // The block that takes up the new path text must not allocate either.
    EXPECT_NO_AUDIO_ALLOCATION(rig.s.process());
    // Four points show that this one process call really parsed the new path.
    EXPECT_EQ(rig.s.path().controlPointCount(), 4);
}

}  // namespace
