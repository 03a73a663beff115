// The adapter between a device's periods and the graph's 256-frame blocks: at 44100 Hz every
// frame passes exactly once and in order whatever the period, the output runs ahead by no more
// than the FIFO's stated bound, the input arrives one block late, and nothing is allocated.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/audio/KDPeriodAdapter.h"
#include "support/AudioThreadGuard.h"

namespace vantrel::test {
namespace {

// Numbers every output frame it makes and notes the input frames it is given.
class Counter : public KDCycleClient {
public:
    void RunBlock(const float* in, float* out, std::uint32_t) noexcept override {
        for (int f = 0; f < kBlockFrames; ++f) {
            out[2 * f] = static_cast<float>(made_);
            out[2 * f + 1] = -static_cast<float>(made_);
            ++made_;
            if (in && seen_.size() < seen_.capacity()) seen_.push_back(in[2 * f]);
        }
    }
    long made_ = 0;
    std::vector<float> seen_;
};

class PeriodAdapterCase : public ::testing::TestWithParam<int> {};

TEST_P(PeriodAdapterCase, EveryFramePassesOnceInOrderWithinTheStatedBound) {
    const int period = GetParam();
    Counter counter;
    counter.seen_.reserve(20000);
    KDPeriodAdapter adapter(2, 2, 44100, counter);
    ASSERT_TRUE(adapter.ok());
    std::vector<float> inL(period), inR(period), outL(period), outR(period);
    const float* in[] = {inL.data(), inR.data()};
    float* out[] = {outL.data(), outR.data()};
    long next = 0;  // the frame number the device expects next
    long fed = 0;
    const double bound = adapter.HeldMs(period) * 44100.0 / 1000.0;
    for (int k = 0; k < 40; ++k) {
        for (int f = 0; f < period; ++f) inL[f] = inR[f] = static_cast<float>(++fed);
        {
            AudioThreadGuard guard;
            adapter.Run(in, out, period, 0.0, 0);
            ASSERT_EQ(guard.allocations(), 0);
            ASSERT_EQ(guard.frees(), 0);
        }
        for (int f = 0; f < period; ++f, ++next) {
            ASSERT_EQ(outL[f], static_cast<float>(next)) << "period " << k << " frame " << f;
            ASSERT_EQ(outR[f], -static_cast<float>(next));
        }
        // Made ahead of what the device has taken: never more than the bound.
        EXPECT_LE(counter.made_ - next, bound) << "period " << k;
    }
    EXPECT_LE(bound, 255.0);
    if (period % 256 == 0) {
        EXPECT_EQ(bound, 0.0);
    }
    // The input comes through in order, one block of silence late.
    ASSERT_GT(counter.seen_.size(), 512u);
    for (int f = 0; f < 256; ++f) ASSERT_EQ(counter.seen_[f], 0.0f);
    for (std::size_t f = 256; f < counter.seen_.size(); ++f) {
        ASSERT_EQ(counter.seen_[f], static_cast<float>(f - 255)) << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Periods, PeriodAdapterCase,
                         ::testing::Values(16, 64, 100, 256, 384, 1024, 4096, 6000));

TEST(PeriodAdapter, ConvertingPeriodsAllocateNothingOnceMade) {
    Counter counter;
    KDPeriodAdapter adapter(16, 16, 48000, counter);
    ASSERT_TRUE(adapter.ok());
    std::vector<std::vector<float>> buffers(16, std::vector<float>(1024, 0.1f));
    std::vector<const float*> in;
    std::vector<float*> out;
    for (auto& b : buffers) {
        in.push_back(b.data());
        out.push_back(b.data());
    }
    for (int period : {64, 256, 1000, 1024}) {
        AudioThreadGuard guard;
        for (int k = 0; k < 20; ++k) adapter.Run(in.data(), out.data(), period, 0.0, 0);
        EXPECT_EQ(guard.allocations(), 0) << period;
        EXPECT_EQ(guard.frees(), 0) << period;
    }
}

}  // namespace
}  // namespace vantrel::test
