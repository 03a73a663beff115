// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/SGFunctionTable.h"
#include "dsp/SGOscillator.h"
#include "dsp/SGTableFunction.h"
#include "signal/SGConstants.h"
#include "support/AudioThreadGuard.h"

namespace {

constexpr std::uint32_t kN = 1024;

class SGOscillatorTest : public ::testing::Test {
protected:
    // The fixture is a single one-cycle sine that each test's oscillator reads.
    SGOscillatorTest() : table(kN), osc(table) { table.addHarmonic(1.0f, 1.0f, 0.0f, 0.0f); }
    SGFunctionTable table;
    SGOscillator osc;
};

TEST_F(SGOscillatorTest, Returns441HzEveryHundredSamplesWithinRounding) {
    osc.setFrequency(441.0, SGSampleRate);
    // At this increment, 100 ticks advance 100 * 10.24 = 1024 units, one whole cycle, so the phase
    // is back at its start after each period, apart from rounding.
    EXPECT_DOUBLE_EQ(osc.increment(), 10.24);
    osc.setPhase(0.3);
    const double start = osc.phase();
    for (int period = 1; period <= 50; ++period) {
        for (int k = 0; k < 100; ++k) {
            osc.tick();
            ASSERT_GE(osc.phase(), 0.0);
            // The upper bound is inclusive, because a phase of exactly N is allowed, as the next
            // tests show.
            ASSERT_LE(osc.phase(), kN);
        }
        EXPECT_NEAR(osc.phase(), start, 1e-9) << "after period " << period;
    }
}

TEST_F(SGOscillatorTest, GivesTheValueAtThePhaseBeforeAdvancing) {
    osc.setIncrement(256.0);
    EXPECT_EQ(osc.tick(), table.data()[0]);
    EXPECT_EQ(osc.tick(), table.data()[256]);
    EXPECT_EQ(osc.tick(), table.data()[512]);
    osc.setIncrement(2.5);
    osc.setPhase(0.0);
    osc.tick();
    // tick reads before it advances, so the second tick reads at 2.5, the midpoint of entries 2
    // and 3.
    const float between = osc.tick();  // phase 2.5
    EXPECT_EQ(between, table.data()[2] + (table.data()[3] - table.data()[2]) * 0.5f);
}

TEST_F(SGOscillatorTest, APhaseOfExactlyNStaysAndReadsTheGuard) {
    osc.setIncrement(512.0);
    osc.tick();  // 0 -> 512
    osc.tick();  // 512 -> 1024, not wrapped
    EXPECT_EQ(osc.phase(), 1024.0);
    // Reading at N takes the guard. The following advance, 1024 + 512, wraps to 512.
    EXPECT_EQ(osc.tick(), table.data()[kN]);
    EXPECT_EQ(osc.phase(), 512.0);
}

TEST_F(SGOscillatorTest, SetPhaseDropsWholeCyclesButKeepsOne) {
    struct Case {
        double cycles, phase;
    };
    // The phase is given in cycles and scaled by N. Whole cycles are dropped, but an exact nonzero
    // whole number keeps one full cycle: 2.0 gives 1024, not 0, while 2.25 gives 256. The fraction
    // of 1e12 + 0.5 is exact in double, so it gives 512.
    const Case cases[] = {{0.0, 0.0},    {0.25, 256.0}, {1.0, 1024.0},      {2.25, 256.0},
                          {2.0, 1024.0}, {3.5, 512.0},  {1e12 + 0.5, 512.0}};
    for (const Case& c : cases) {
        osc.setPhase(c.cycles);
        EXPECT_DOUBLE_EQ(osc.phase(), c.phase) << c.cycles;
    }
}

TEST_F(SGOscillatorTest, AbsurdIncrementsNeitherHangNorLeaveTheTable) {
    for (double inc : {1e300, std::numeric_limits<double>::infinity(), 1e6 + 0.5}) {
        osc.setPhase(0.0);
        osc.setIncrement(inc);
        // Only ten ticks are run, so a wrap that loops once per cycle would hang here on 1e300 or
        // infinity.
        for (int k = 0; k < 10; ++k) {
            EXPECT_TRUE(std::isfinite(osc.tick()));
            ASSERT_GE(osc.phase(), 0.0) << inc;
            ASSERT_LE(osc.phase(), kN) << inc;
        }
    }
}

TEST_F(SGOscillatorTest, TickingAllocatesNothing) {
    osc.setFrequency(1000.0, SGSampleRate);
    float sum = 0.0f;
    // The sum is used afterwards so the ticking loop has an observable result.
    EXPECT_NO_AUDIO_ALLOCATION(for (int k = 0; k < 4096; ++k) sum += osc.tick());
    EXPECT_TRUE(std::isfinite(sum));
}

}  // namespace

namespace {

TEST(AnEmptyTable, IsReadAsItsSingleEntryWithoutHanging) {
    SGFunctionTable empty(0);
    empty.addHarmonic(1.0f, 1.0f, 0.0f, 0.5f);
    empty.normalise(1.0f);
    empty.fillPanCurve();
    // A size-0 table has just one entry. The pan curve at x = 0 is 0.5 * (1 + 0 + 1) = 1, and it
    // overwrites the earlier harmonic and normalise results.
    EXPECT_EQ(empty.data()[0], 1.0f);  // the pan curve at position 0
    SGOscillator osc(empty);
    osc.setIncrement(3.0);
    osc.setPhase(0.5);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(osc.tick(), 1.0f);
    // With no room to move, every phase collapses to 0, whatever the increment.
    EXPECT_EQ(osc.phase(), 0.0);
    SGTableFunction f(empty);
    for (double x : {-1.0, 0.0, 0.5, 1.0}) EXPECT_EQ(f.lookup(x), 1.0f) << x;
}

}  // namespace
