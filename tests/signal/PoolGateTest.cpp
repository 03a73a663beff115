// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "signal/SGPoolGate.h"

namespace {

// Runs `blocks` blocks through the gate, each taking `serial` seconds on one thread or
// `pooled` on the pool; returns how many went to the pool.
int drive(SGPoolGate& gate, int blocks, double serial, double pooled, bool live = false) {
    int onPool = 0;
    for (int b = 0; b < blocks; ++b) {
        const bool pool = gate.poolNext();
        onPool += pool;
        gate.record(pool ? pooled : serial, live);
    }
    return onPool;
}

constexpr int kTiming = SGPoolGate::kSamples;
constexpr int kLong = 10 * static_cast<int>(SGPoolGate::kRecheckBlocks);

struct Case {
    int threads;
    double ratio;  // pooled time over serial time
    bool pays;
};

TEST(PoolGate, ThePoolIsUsedOnlyWhenTheTimeItSavesCoversTheProcessorTimeItAdds) {
    // Two threads pay below 2/3, three below 1/2, each less the hysteresis band.
    for (const Case& c : {Case{2, 1.25, false}, Case{2, 0.95, false}, Case{2, 0.64, false},
                          Case{2, 0.58, true}, Case{2, 0.52, true}, Case{3, 0.55, false},
                          Case{3, 0.44, true}, Case{8, 0.18, true}, Case{8, 0.3, false}}) {
        SCOPED_TRACE(::testing::Message() << c.threads << " threads, ratio " << c.ratio);
        SGPoolGate gate;
        gate.reset(c.threads);
        const double serial = 40e-6;
        const int onPool = drive(gate, kLong, serial, c.ratio * serial);
        EXPECT_EQ(gate.choosesPool(), c.pays);
        EXPECT_EQ(gate.pooledBlocks(), static_cast<std::uint64_t>(onPool));
        EXPECT_NEAR(gate.lastRatio(), c.ratio, 1e-9);
        // Either way, only the timing blocks go the other way: one run of kSamples at first,
        // one to confirm a change and one at every recheck.
        const int rechecks = kLong / static_cast<int>(SGPoolGate::kRecheckBlocks);
        if (c.pays)
            EXPECT_GE(onPool, kLong - kTiming * (rechecks + 2));
        else
            EXPECT_LE(onPool, kTiming * (rechecks + 1));
    }
}

TEST(PoolGate, LiveTheBlockMustAlsoTakeAGoodShareOfItsRealTimeOnOneThread) {
    const double block = 256.0 / 44100.0;  // 5.8 ms
    struct Live {
        double serialShare;
        double ratio;
        bool pays;
    };
    for (const Live& c : {Live{0.02, 0.55, false}, Live{0.3, 0.5, false}, Live{0.6, 0.55, true},
                          Live{0.9, 0.55, true}, Live{0.9, 0.8, false}}) {
        SCOPED_TRACE(::testing::Message() << "share " << c.serialShare << ", ratio " << c.ratio);
        SGPoolGate gate;
        gate.reset(2);
        const double serial = c.serialShare * block;
        drive(gate, kLong, serial, c.ratio * serial, true);
        EXPECT_EQ(gate.choosesPool(), c.pays);
    }
    // Off-line the same light block goes to the pool: finishing sooner is the point there.
    SGPoolGate gate;
    gate.reset(2);
    drive(gate, kLong, 0.02 * block, 0.55 * 0.02 * block, false);
    EXPECT_TRUE(gate.choosesPool());
}

TEST(PoolGate, ANewScheduleRunsSeriallyUntilItIsTimedBothWays) {
    SGPoolGate gate;
    gate.reset(2);
    drive(gate, kLong, 100e-6, 55e-6);
    ASSERT_TRUE(gate.choosesPool());
    gate.reset(2);
    EXPECT_FALSE(gate.choosesPool());
    EXPECT_EQ(drive(gate, kTiming, 100e-6, 55e-6), 0);
    EXPECT_EQ(drive(gate, kTiming, 100e-6, 55e-6), kTiming);
    EXPECT_TRUE(gate.choosesPool());
}

TEST(PoolGate, TimingsNearTheBoundDoNotMakeTheChoiceFlap) {
    SGPoolGate gate;
    gate.reset(2);
    drive(gate, kLong, 100e-6, 50e-6);
    ASSERT_TRUE(gate.choosesPool());
    // Just above the bound of 2/3: still the pool.
    drive(gate, kLong, 100e-6, 70e-6);
    EXPECT_TRUE(gate.choosesPool());
    // Well above: serial from the next recheck on.
    drive(gate, kLong, 100e-6, 80e-6);
    EXPECT_FALSE(gate.choosesPool());
    // Just below the bound: still serial.
    drive(gate, kLong, 100e-6, 63e-6);
    EXPECT_FALSE(gate.choosesPool());
}

TEST(PoolGate, TheChoiceFollowsTheWorkAsItChanges) {
    SGPoolGate gate;
    gate.reset(2);
    // Light: serial. Then heavy (voices started): the pool within one recheck.
    drive(gate, kLong, 20e-6, 30e-6);
    ASSERT_FALSE(gate.choosesPool());
    drive(gate, 2 * (static_cast<int>(SGPoolGate::kRecheckBlocks) + kTiming), 200e-6, 110e-6);
    EXPECT_TRUE(gate.choosesPool());
    // Light again: serial within one recheck.
    drive(gate, 2 * (static_cast<int>(SGPoolGate::kRecheckBlocks) + kTiming), 20e-6, 30e-6);
    EXPECT_FALSE(gate.choosesPool());
}

TEST(PoolGate, AChoiceSkewedByABurstOfLoadIsUndoneSoon) {
    SGPoolGate gate;
    gate.reset(2);
    // The serial timing caught the machine busy: the pool looks as if it paid.
    drive(gate, kTiming, 200e-6, 50e-6);
    drive(gate, kTiming, 100e-6, 50e-6);
    ASSERT_TRUE(gate.choosesPool());
    // It does not: the confirmation a short while later goes back to one thread.
    const int onPool = drive(gate, 2 * static_cast<int>(SGPoolGate::kConfirmBlocks) + 2 * kTiming,
                             40e-6, 50e-6);
    EXPECT_FALSE(gate.choosesPool());
    EXPECT_LE(onPool, static_cast<int>(SGPoolGate::kConfirmBlocks) + kTiming);
}

TEST(PoolGate, ABlockHeldUpByThePreemptingSystemDoesNotDecide) {
    SGPoolGate gate;
    gate.reset(2);
    int block = 0;
    for (; block < 2 * kTiming; ++block) {
        const bool pool = gate.poolNext();
        // One serial block and two pooled ones pre-empted for a millisecond.
        const bool held = block == 3 || block == kTiming + 1 || block == kTiming + 5;
        gate.record(held ? 1e-3 : pool ? 60e-6 : 40e-6);
    }
    EXPECT_FALSE(gate.choosesPool());
    EXPECT_NEAR(gate.lastRatio(), 1.5, 1e-9);
}

}  // namespace
