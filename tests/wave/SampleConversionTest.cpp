// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "wave/VTSampleConversion.h"

using VTSampleConversion::floatToSample16;
using VTSampleConversion::sample16ToFloat;

// Floats are scaled by 32767 and truncated toward zero, so 0.5 gives 16383 (from 16383.5); results
// clamp symmetrically to ±32767, never -32768, and NaN gives 0.
TEST(SampleConversionTest, FloatToSixteenBitTruncatesAndClamps) {
    struct Case {
        float in;
        std::int16_t out;
    };
    const Case cases[] = {
        {0.0f, 0},
        {1.0f, 32767},
        {-1.0f, -32767},
        {1.5f, 32767},
        {-7.0f, -32767},
        {0.5f, 16383},
        {-0.5f, -16383},
        {1e-9f, 0},
        {-1e-9f, 0},
        {0.99999f, 32766},
        {-0.99999f, -32766},
        {std::numeric_limits<float>::infinity(), 32767},
        {-std::numeric_limits<float>::infinity(), -32767},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(floatToSample16(c.in), c.out) << c.in;
}

// This direction divides by 32768, so -32768 maps exactly to -1 and 32767 stays just below 1;
// these are exact powers of two, so plain equality holds.
TEST(SampleConversionTest, SixteenBitToFloatIsTimesTwoToTheMinus15) {
    EXPECT_EQ(sample16ToFloat(0), 0.0f);
    EXPECT_EQ(sample16ToFloat(-32768), -1.0f);
    EXPECT_EQ(sample16ToFloat(16384), 0.5f);
    EXPECT_EQ(sample16ToFloat(32767), 32767.0f / 32768.0f);
    EXPECT_EQ(sample16ToFloat(1), std::ldexp(1.0f, -15));
}
