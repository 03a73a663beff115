// SPDX-License-Identifier: GPL-3.0-or-later
// The rate converter at the device boundary: a tone keeps its pitch and level through every
// conversion the devices ask for, the delay it reports is what it withholds, and once made it
// allocates nothing (it runs on the audio thread).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "ToneCheck.h"
#include "platform/audio/KDFloatFifo.h"
#include "platform/audio/KDRateConverter.h"

#if !defined(__SANITIZE_ADDRESS__) && !defined(VANTREL_TSAN)
// Counts every malloc of the calling thread while armed: libsoxr allocates with malloc, which
// the operator new hook of the other tests cannot see. The sanitizers bring their own malloc,
// which this one would hide from them.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
namespace {
thread_local int mallocArmed = 0;
thread_local long mallocCount = 0;
}  // namespace
extern "C" void* malloc(std::size_t size) {
    if (mallocArmed) ++mallocCount;
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
    if (mallocArmed) ++mallocCount;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t size) {
    if (mallocArmed) ++mallocCount;
    return __libc_realloc(p, size);
}
#define VANTREL_COUNTS_MALLOC 1
#endif

namespace vantrel::test {
namespace {

struct Conversion {
    double from;
    double to;
    int chunk;  // frames per call, as the device side gives them
};

class RateConverterCase : public ::testing::TestWithParam<Conversion> {};

std::vector<float> Convert(KDRateConverter& converter, double seconds, int chunk, long& fed) {
    const int channels = converter.channels();
    const auto total = static_cast<long>(seconds * converter.inputRate());
    std::vector<float> in(static_cast<std::size_t>(chunk) * channels);
    std::vector<float> out(static_cast<std::size_t>(converter.maxOutputFrames()) * channels);
    std::vector<float> left;
    double phase = 0.0;
    fed = 0;
    for (long done = 0; done < total; done += chunk) {
        for (int f = 0; f < chunk; ++f) {
            const auto v = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * phase));
            for (int c = 0; c < channels; ++c) in[f * channels + c] = v;
            phase += 440.0 / converter.inputRate();
            if (phase >= 1.0) phase -= 1.0;
        }
        const int made = converter.Process(in.data(), chunk, out.data());
        fed += chunk;
        EXPECT_LE(made, converter.maxOutputFrames());
        for (int f = 0; f < made; ++f) left.push_back(out[f * channels]);
    }
    return left;
}

TEST_P(RateConverterCase, A440HzToneKeepsItsPitchAndLevel) {
    const Conversion c = GetParam();
    KDRateConverter converter(c.from, c.to, 2, c.chunk);
    ASSERT_TRUE(converter.ok()) << converter.error();
    const double heldBefore = converter.DelayFrames();
    long fed = 0;
    const std::vector<float> out = Convert(converter, 3.0, c.chunk, fed);
    // Everything that went in came out but for what the converter says it withholds.
    EXPECT_NEAR(static_cast<double>(out.size()),
                fed * c.to / c.from + heldBefore - converter.DelayFrames(), 2.0);
    // Half a millisecond going up, a few going down: a delay that matters live would show here.
    EXPECT_LT(converter.DelayFrames() * 1000.0 / c.to, c.to > c.from ? 1.0 : 6.0);
    ToneReport report;
    std::string why;
    ASSERT_TRUE(CheckTone(out, 0.2, 2.0, report, why, c.to)) << why;
    SCOPED_TRACE(report.describe());
    EXPECT_NEAR(report.frequency, 440.0, 0.05);
    EXPECT_NEAR(report.rms, 0.5 / std::numbers::sqrt2, 0.002);
    EXPECT_GT(report.quietestPeak, 0.49);
}

#if defined(VANTREL_COUNTS_MALLOC)
TEST_P(RateConverterCase, ConvertingAllocatesNothing) {
    const Conversion c = GetParam();
    KDRateConverter converter(c.from, c.to, 16, c.chunk);
    std::vector<float> in(static_cast<std::size_t>(c.chunk) * 16, 0.25f);
    std::vector<float> out(static_cast<std::size_t>(converter.maxOutputFrames()) * 16);
    mallocArmed = 1;
    const long before = mallocCount;
    for (int k = 0; k < 200; ++k) {
        converter.Process(in.data(), c.chunk - k % 7, out.data());
        (void)converter.DelayFrames();
    }
    const long made = mallocCount - before;
    mallocArmed = 0;
    EXPECT_EQ(made, 0);
}
#else
TEST_P(RateConverterCase, ConvertingAllocatesNothing) {
    GTEST_SKIP() << "malloc is the sanitizer's in this build and cannot be counted";
}
#endif

INSTANTIATE_TEST_SUITE_P(Rates, RateConverterCase,
                         ::testing::Values(Conversion{44100, 48000, 256},
                                           Conversion{48000, 44100, 64},
                                           Conversion{44100, 96000, 256},
                                           Conversion{88200, 44100, 1024},
                                           Conversion{192000, 44100, 4096}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.from)) + "To" +
                                    std::to_string(static_cast<int>(info.param.to));
                         });

TEST(FloatFifo, CarriesFramesAcrossItsEndInOrderAndPadsWithSilence) {
    KDFloatFifo fifo(2, 5);
    const float a[] = {1, -1, 2, -2, 3, -3, 4, -4};
    EXPECT_EQ(fifo.Push(a, 4), 4);
    float out[8] = {};
    EXPECT_EQ(fifo.Pop(out, 3), 3);
    EXPECT_EQ(fifo.Push(a, 4), 4);  // wraps round the end
    EXPECT_EQ(fifo.Push(a, 4), 0);  // full: dropped, never overwritten
    EXPECT_EQ(fifo.Pop(out, 4), 4);
    EXPECT_EQ(std::vector<float>(out, out + 8), (std::vector<float>{4, -4, 1, -1, 2, -2, 3, -3}));
    EXPECT_EQ(fifo.Pop(out, 3), 1);
    EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{4, -4, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace vantrel::test
