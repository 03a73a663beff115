// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/KDTimeBase.h"
#include "platform/audio/KDWaveClock.h"

namespace {

// Differences are taken modulo 2^32 and read as signed, so 3 - 0xFFFFFFFD gives 6. 0x7FFFFFFF
// ahead of 0 is the largest forward distance.
TEST(TimeBase, DifferencesHoldAcrossTheWrap) {
    struct Case {
        std::uint32_t a, b;
        std::int32_t difference;
    };
    const Case cases[] = {
        {10, 4, 6},
        {4, 10, -6},
        {3, 0xFFFFFFFDu, 6},   // a is just past the wrap, b just before it
        {0xFFFFFFFDu, 3, -6},
        {0x7FFFFFFFu, 0, INT32_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kdTimeDifference(c.a, c.b), c.difference) << c.a << " - " << c.b;
    }
}

// The millisecond count also wraps at 2^32, so 2.5 - 4294967295.0 gives 2.5 + 4294967296 -
// 4294967295 = 3.5.
TEST(TimeBase, RealMillisecondDifferencesHoldAcrossTheWrap) {
    struct Case {
        double a, b, difference;
    };
    const Case cases[] = {
        {10.5, 4.25, 6.25},
        {4.25, 10.5, -6.25},
        {2.5, 4294967295.0, 3.5},
        {4294967295.0, 2.5, -3.5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(kdTimeDifferenceMs(c.a, c.b), c.difference) << c.a << " - " << c.b;
    }
}

// Play times from the stream meet MIDI time stamps and meter snapshots: one scale for all.
TEST(TimeBase, TheStreamClockAndTheTimeBaseReadTheSameScale) {
    // The four clocks are read in order, so each reading must fall between its neighbours. The
    // stream time lies between the two 32-bit readings, and the whole-millisecond part of the fine
    // reading lies between before and the stream time. A thousand rounds give a mismatch between
    // the clocks many chances to show.
    for (int i = 0; i < 1000; ++i) {
        const std::uint32_t before = kdTimeGetTime();
        const double fine = kdTimeNowMs();
        const std::uint32_t stream = KDSystemWaveClock::instance().TimeMs();
        const std::uint32_t after = kdTimeGetTime();
        ASSERT_GE(kdTimeDifference(stream, before), 0);
        ASSERT_GE(kdTimeDifference(after, stream), 0);
        ASSERT_GE(std::floor(fine), before);
        ASSERT_LE(std::floor(fine), stream);
    }
}

}  // namespace
