// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "signal/SGDynSigContext.h"
#include "support/TestProcessors.h"

namespace {

using vantrel::test::Sink;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Writes a ramp with a few samples that are not finite among it.
class Spoiler : public SGSignalProcessor {
public:
    Spoiler() : SGSignalProcessor(0, 2) {}
    void process() override {
        // Zero inlets and two outlets by the constructor, matching the two outlets this loop
        // fills; sample i of each outlet is i * 0.001 - 0.1.
        for (int j = 0; j < 2; ++j)
            for (std::uint32_t i = 0; i < SGBlockSize; ++i)
                outletSignal(j)[i] = static_cast<float>(i) * 0.001f - 0.1f;
        // Three non-finite values in different spots: a quiet NaN early on outlet 0, +inf
        // mid-block on outlet 0, and -inf at the very last sample of outlet 1.
        outletSignal(0)[3] = kNaN;
        outletSignal(0)[100] = kInf;
        outletSignal(1)[255] = -kInf;
    }
};

TEST(NonFiniteOutlets, BecomeSilenceAndNothingElseChanges) {
    SGDynSigContext context;
    auto* spoiler = new Spoiler;  // the context owns both
    auto* sink = new Sink(2);
    spoiler->setContext(&context);
    sink->setContext(&context);
    // The Locked guard is a temporary, so the context stays locked exactly for this one call.
    context.connect(SGDynSigContext::Locked(context), spoiler, 0, sink, 0);
    context.connect(SGDynSigContext::Locked(context), spoiler, 1, sink, 1);
    context.processBlock();
    for (int j = 0; j < 2; ++j) {
        for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
            const float got = sink->received[static_cast<std::size_t>(j)][i];
            // Only the three spoiled positions may come out as 0; every other sample is compared
            // exactly against the ramp, so the context must leave finite values bit for bit as
            // they were.
            const bool spoilt = (j == 0 && (i == 3 || i == 100)) || (j == 1 && i == 255);
            EXPECT_EQ(got, spoilt ? 0.0f : static_cast<float>(i) * 0.001f - 0.1f) << j << " " << i;
        }
    }
}

TEST(NonFiniteOutlets, BlockCheckFindsEveryKindAnywhere) {
    SGSignal block(0.5f);
    EXPECT_FALSE(block.hasNonFinite());
    // The largest finite float and the smallest denormal are extremes that still have to count as
    // finite.
    block[0] = std::numeric_limits<float>::max();
    block[1] = std::numeric_limits<float>::denorm_min();
    EXPECT_FALSE(block.hasNonFinite());
    // -kNaN is a NaN with its sign bit set, a second bit pattern of NaN that the check must also
    // catch.
    for (float bad : {kNaN, kInf, -kInf, -kNaN}) {
        // The first, a middle and the last index, so a check that skips either end of the block
        // fails.
        for (std::uint32_t at : {0u, 77u, SGBlockSize - 1}) {
            // A fresh copy for each case, so only one bad sample is present at a time.
            SGSignal b(block);
            b[at] = bad;
            EXPECT_TRUE(b.hasNonFinite()) << bad << " at " << at;
            // silenceNonFinite reports whether it changed anything: true on the spoiled block,
            // false on the same block once it is clean.
            EXPECT_TRUE(b.silenceNonFinite());
            EXPECT_EQ(b[at], 0.0f);
            EXPECT_FALSE(b.silenceNonFinite());
        }
    }
}

}  // namespace
