// SPDX-License-Identifier: GPL-3.0-or-later
// The adapter between a device's periods and the graph's 256-frame blocks: at 44100 Hz every
// frame passes exactly once and in order whatever the period, the output runs ahead by no more
// than the FIFO's stated bound, the input arrives one block late, and nothing is allocated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <numeric>
#include <string>
#include <vector>

#include "ToneCheck.h"
#include "platform/audio/KDPeriodAdapter.h"
#include "support/AudioThreadGuard.h"

namespace vantrel::test {
namespace {

// Numbers every output frame it makes and notes the input frames it is given.
class Counter : public KDCycleClient {
public:
    void RunBlock(const float* in, float* out, std::uint32_t,
                  const KDBlockFrame&) noexcept override {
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

// Notes the device frame each block is told it plays at, by the number of its first frame.
class FrameLog : public KDCycleClient {
public:
    void RunBlock(const float*, float*, std::uint32_t, const KDBlockFrame& at) noexcept override {
        if (blocks.size() < blocks.capacity()) blocks.push_back({made, at});
        made += kBlockFrames;
    }
    struct Block {
        long first;  // the number of the block's first frame, counting from 0
        KDBlockFrame at;
    };
    std::vector<Block> blocks;
    long made = 0;
};

// A block is told the device frame its first frame is played at, and how far past the period
// it was made in any block reaches: that reach is never exceeded, and is reached, so a MIDI
// event of the period played that late fits every block, and none could be played sooner.
TEST_P(PeriodAdapterCase, EachBlockIsToldTheFrameItIsPlayedAt) {
    const int period = GetParam();
    FrameLog log;
    constexpr int kPeriods = 300;
    log.blocks.reserve(static_cast<std::size_t>(kPeriods) * period / 256 + 2);
    KDPeriodAdapter adapter(2, 0, 44100, log);
    std::vector<float> left(period), right(period);
    float* out[] = {left.data(), right.data()};
    // The server's frame clock wraps after 2^32 frames; this one does during the run.
    const std::uint32_t start = 0xFFFFFFFFu - 5000u;
    const auto reach = static_cast<long>(KDPeriodAdapter::ReachFrames(period));
    long furthest = 0;
    for (int k = 0; k < kPeriods; ++k) {
        const std::size_t before = log.blocks.size();
        adapter.Run(nullptr, out, period, 0.0, 0, start + static_cast<std::uint32_t>(k * period));
        for (std::size_t b = before; b < log.blocks.size(); ++b) {
            const FrameLog::Block& block = log.blocks[b];
            ASSERT_TRUE(block.at.known);
            ASSERT_EQ(block.at.first, start + static_cast<std::uint32_t>(block.first)) << b;
            ASSERT_EQ(static_cast<long>(block.at.reach), reach);
            const long pastPeriod = block.first + 256 - static_cast<long>(k + 1) * period;
            ASSERT_LE(pastPeriod, reach) << "block " << b << " in period " << k;
            furthest = std::max(furthest, pastPeriod);
        }
    }
    EXPECT_EQ(furthest, reach);
    EXPECT_EQ(reach, period % 256 == 0 ? 0 : 256 - std::gcd(period, 256));
}

// Where the device's frames are not the graph's, or it tells none, no block is told a frame.
TEST(PeriodAdapter, BlocksAreToldNoFrameAtAnotherRateOrWithoutOne) {
    for (const auto& [rate, frame] : {std::pair{48000, std::optional<std::uint32_t>{1000}},
                                      std::pair{44100, std::optional<std::uint32_t>{}}}) {
        FrameLog log;
        log.blocks.reserve(64);
        KDPeriodAdapter adapter(2, 0, rate, log);
        std::vector<float> left(1024), right(1024);
        float* out[] = {left.data(), right.data()};
        for (int k = 0; k < 4; ++k) adapter.Run(nullptr, out, 1024, 0.0, 0, frame);
        ASSERT_FALSE(log.blocks.empty());
        for (const FrameLog::Block& block : log.blocks) EXPECT_FALSE(block.at.known) << rate;
    }
}

INSTANTIATE_TEST_SUITE_P(Periods, PeriodAdapterCase,
                         ::testing::Values(16, 64, 100, 256, 384, 1024, 4096, 6000));

// A 440 Hz sine at 0.5 made block by block at 44100 Hz, phase-continuous; with input, the input's
// left channel is passed through instead.
class Sine : public KDCycleClient {
public:
    explicit Sine(bool through = false) : through_(through) {}
    void RunBlock(const float* in, float* out, std::uint32_t,
                  const KDBlockFrame&) noexcept override {
        for (int f = 0; f < kBlockFrames; ++f) {
            float v = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * phase_));
            phase_ += 440.0 / kRate;
            if (phase_ >= 1.0) phase_ -= 1.0;
            if (through_) v = in ? in[2 * f] : 0.0f;
            out[2 * f] = v;
            out[2 * f + 1] = v;
        }
    }

private:
    bool through_;
    double phase_ = 0.0;
};

struct ServerPeriod {
    int rate;
    int period;
};

class ConvertedPeriods : public ::testing::TestWithParam<ServerPeriod> {};

// Every frame at the server's rate, whatever its period: the sine comes out of the converter
// and the FIFO with no frame lost or repeated and no step beyond its own, every 10 ms of it.
TEST_P(ConvertedPeriods, ASineComesOutWholeAtTheServersRate) {
    const ServerPeriod server = GetParam();
    Sine sine;
    KDPeriodAdapter adapter(2, 0, server.rate, sine);
    ASSERT_TRUE(adapter.ok()) << adapter.error();
    std::vector<float> left(server.period), right(server.period), recorded;
    float* out[] = {left.data(), right.data()};
    const int periods = 4 * server.rate / server.period;
    for (int k = 0; k < periods; ++k) {
        adapter.Run(nullptr, out, server.period, 0.0, 0);
        recorded.insert(recorded.end(), left.begin(), left.end());
    }
    WholeToneReport report;
    std::string why;
    ASSERT_TRUE(CheckWholeTone(recorded, 440.0, 0.5, server.rate, 3.5, report, why)) << why;
    EXPECT_TRUE(report.clean()) << report.describe();
    EXPECT_NEAR(report.meanPitch, 440.0, 0.01) << report.describe();
}

// The other way: a sine at the server's rate goes in, through the graph, and out again.
TEST_P(ConvertedPeriods, ASineGoesInAndComesOutWhole) {
    const ServerPeriod server = GetParam();
    Sine through(true);
    KDPeriodAdapter adapter(2, 2, server.rate, through);
    ASSERT_TRUE(adapter.ok()) << adapter.error();
    std::vector<float> inL(server.period), inR(server.period), outL(server.period),
        outR(server.period), recorded;
    const float* in[] = {inL.data(), inR.data()};
    float* out[] = {outL.data(), outR.data()};
    double phase = 0.0;
    const int periods = 4 * server.rate / server.period;
    for (int k = 0; k < periods; ++k) {
        for (int f = 0; f < server.period; ++f) {
            inL[f] = inR[f] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * phase));
            phase += 440.0 / server.rate;
            if (phase >= 1.0) phase -= 1.0;
        }
        adapter.Run(in, out, server.period, 0.0, 0);
        recorded.insert(recorded.end(), outL.begin(), outL.end());
    }
    WholeToneReport report;
    std::string why;
    ASSERT_TRUE(CheckWholeTone(recorded, 440.0, 0.5, server.rate, 3.5, report, why)) << why;
    EXPECT_TRUE(report.clean()) << report.describe();
    EXPECT_NEAR(report.meanPitch, 440.0, 0.01) << report.describe();
}

INSTANTIATE_TEST_SUITE_P(Servers, ConvertedPeriods,
                         ::testing::Values(ServerPeriod{48000, 256}, ServerPeriod{48000, 64},
                                           ServerPeriod{48000, 1024}, ServerPeriod{48000, 100},
                                           ServerPeriod{96000, 1024}, ServerPeriod{44100, 64},
                                           ServerPeriod{22050, 512}),
                         [](const auto& info) {
                             return std::to_string(info.param.rate) + "Hz" +
                                    std::to_string(info.param.period) + "Frames";
                         });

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
