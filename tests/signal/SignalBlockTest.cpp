// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "signal/SGDCBlocker.h"
#include "signal/SGGainSmoother.h"
#include "signal/SGNoise.h"
#include "signal/SGSignal.h"

namespace {

// Fills all SGBlockSize samples with start + step * i, rounded to float at each step. For example,
// ramp(1.1f, 0.37f) gives 1.1, 1.47, 1.84 and so on. The tests use ramps so that every sample
// holds a different value and a mismatch points to one sample.
SGSignal ramp(float start, float step) {
    SGSignal s;
    for (std::uint32_t i = 0; i < SGBlockSize; ++i) s[i] = start + step * static_cast<float>(i);
    return s;
}

// Pairs one block operation with the scalar formula it must equal. op changes a and reads b and d.
// expected gets the samples of a from before the call, together with the samples of b and d at the
// same index.
struct BlockCase {
    const char* name;
    std::function<void(SGSignal& a, const SGSignal& b, const SGSignal& d)> op;
    std::function<float(float a, float b, float d)> expected;
};

// ASSERT_EQ demands exact equality, so each operation must round once per sample, in the order its
// formula shows. A fused multiply-add or a regrouped expression would fail here.
TEST(SGSignal, EveryOperationGivesTheSingleRoundedResultPerSample) {
    // 0.3f is not exact in binary, so a scale, divide or scaled add by it rounds, and any second
    // rounding would show.
    const float c = 0.3f;
    const BlockCase cases[] = {
        {"assign", [](SGSignal& a, auto& b, auto&) { a.assign(b); }, [](float, float b, float) { return b; }},
        {"fill", [&](SGSignal& a, auto&, auto&) { a.fill(c); }, [&](float, float, float) { return c; }},
        {"add", [](SGSignal& a, auto& b, auto&) { a.add(b); }, [](float a, float b, float) { return a + b; }},
        {"addConstant", [&](SGSignal& a, auto&, auto&) { a.addConstant(c); },
         [&](float a, float, float) { return a + c; }},
        {"subtract", [](SGSignal& a, auto& b, auto&) { a.subtract(b); },
         [](float a, float b, float) { return a - b; }},
        {"subtractConstant", [&](SGSignal& a, auto&, auto&) { a.subtractConstant(c); },
         [&](float a, float, float) { return a - c; }},
        {"multiply", [](SGSignal& a, auto& b, auto&) { a.multiply(b); },
         [](float a, float b, float) { return a * b; }},
        {"scale", [&](SGSignal& a, auto&, auto&) { a.scale(c); }, [&](float a, float, float) { return a * c; }},
        {"divide", [](SGSignal& a, auto& b, auto&) { a.divide(b); }, [](float a, float b, float) { return a / b; }},
        {"divideConstant", [&](SGSignal& a, auto&, auto&) { a.divideConstant(c); },
         [&](float a, float, float) { return a / c; }},
        {"addScaled", [&](SGSignal& a, auto& b, auto&) { a.addScaled(b, c); },
         [&](float a, float b, float) { return a + b * c; }},
        {"addScaled(c,b)", [&](SGSignal& a, auto& b, auto&) { a.addScaled(c, b); },
         [&](float a, float b, float) { return a + b * c; }},
        {"addProduct", [](SGSignal& a, auto& b, auto& d) { a.addProduct(b, d); },
         [](float a, float b, float d) { return a + b * d; }},
        {"assignScaled", [&](SGSignal& a, auto& b, auto&) { a.assignScaled(b, c); },
         [&](float, float b, float) { return b * c; }},
        {"assignProduct", [](SGSignal& a, auto& b, auto& d) { a.assignProduct(b, d); },
         [](float, float b, float d) { return b * d; }},
    };
    // b runs from 1.1 upward and never reaches zero, so divide and divideConstant never divide by
    // zero. d runs from -2.0 and crosses zero near sample 182, so the products meet both signs.
    const SGSignal b = ramp(1.1f, 0.37f);
    const SGSignal d = ramp(-2.0f, 0.011f);
    for (const auto& k : cases) {
        // A fresh a for each case means one operation's output never feeds the next. before keeps
        // the inputs for the formula.
        SGSignal a = ramp(0.7f, -0.13f);
        const SGSignal before = a;
        k.op(a, b, d);
        for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
            volatile float want = k.expected(before[i], b[i], d[i]);  // rounded to float
            ASSERT_EQ(a[i], want) << k.name << " sample " << i;
        }
    }
}

// Parts of very different sizes, so that any other order of the additions rounds otherwise; the
// first part starts with negative zeros, which a sum begun from zero would lose.
std::vector<SGSignal> partsToSum(int count) {
    std::vector<SGSignal> parts;
    for (int r = 0; r < count; ++r) {
        // The size alternates between 3e7 and 1 and the sign alternates between r even and odd, so
        // r = 0 gives 3e7, r = 1 gives -1 and r = 3 gives -3e7. Near 3e7 the float spacing is 2,
        // so fractions like 0.37 survive only in some orders of addition.
        const float big = (r % 3 == 0 ? 3e7f : 1.0f) * (r % 2 ? -1.0f : 1.0f);
        parts.push_back(ramp(big + 0.37f * static_cast<float>(r), 0.013f * static_cast<float>(r + 1)));
    }
    // With count 1 the sum is parts[0] alone, so these eight samples must stay -0.0f. memcmp tells
    // -0.0f from +0.0f.
    for (std::uint32_t i = 0; i < 8; ++i) parts[0][i] = -0.0f;
    return parts;
}

TEST(SGSignal, SumsOfManyBlocksAddInTheOrderGiven) {
    // The counts cover a single part, two parts, and counts on both sides of 64 and well past it.
    for (int count : {1, 2, 9, 64, 65, 150}) {
        const std::vector<SGSignal> parts = partsToSum(count);
        std::vector<const float*> pointers;
        for (const SGSignal& p : parts) pointers.push_back(p.samples());

        // The reference copies the first part and then adds the rest one by one, in index order.
        SGSignal chain(parts[0]);
        for (int r = 1; r < count; ++r) chain.add(parts[static_cast<std::size_t>(r)]);
        // Starting from 7.0f checks that assignSum overwrites the block instead of adding to it.
        SGSignal sum(7.0f);
        sum.assignSum(pointers.data(), count);
        // memcmp compares bits, so a different order of addition or a lost negative zero fails
        // even where == would pass.
        EXPECT_EQ(std::memcmp(sum.samples(), chain.samples(), SGBlockSize * sizeof(float)), 0)
            << "assignSum of " << count;

        // addAll must add every part, parts[0] included, onto the existing contents, one at a time
        // in the given order.
        SGSignal onto = ramp(-5e6f, 1.5f);
        SGSignal ontoChain(onto);
        for (const SGSignal& p : parts) ontoChain.add(p);
        onto.addAll(pointers.data(), count);
        EXPECT_EQ(std::memcmp(onto.samples(), ontoChain.samples(), SGBlockSize * sizeof(float)), 0)
            << "addAll of " << count;
    }
}

// Source and target are the same block. addScaled(a, 1) doubles each sample, so sample i becomes
// 2(1 + i). multiply(a) then squares it, so sample 1 becomes 4 · 4 = 16.
TEST(SGSignal, SameBlockOnBothSidesWorksSampleBySample) {
    SGSignal a = ramp(1.0f, 1.0f);
    a.addScaled(a, 1.0f);
    for (std::uint32_t i = 0; i < SGBlockSize; ++i) EXPECT_EQ(a[i], 2.0f * (1.0f + static_cast<float>(i)));
    a.multiply(a);
    EXPECT_EQ(a[1], 16.0f);
}

TEST(SGSignal, CopiesCopyTheSamples) {
    SGSignal a(2.0f);
    SGSignal b(a);
    // Changing the copy must leave the original at 2.0f, so the copy owns its own samples.
    b.fill(3.0f);
    EXPECT_EQ(a[5], 2.0f);
    SGSignal c;
    c = b;
    b.fill(4.0f);
    EXPECT_EQ(c[255], 3.0f);
    SGSignal moved(std::move(c));
    EXPECT_EQ(moved[0], 3.0f);
    c = moved;  // a moved-from block gets storage again when assigned
    EXPECT_EQ(c[0], 3.0f);
}

TEST(SGZeroSignal, IsAllZero) {
    for (std::uint32_t i = 0; i < SGBlockSize; ++i) ASSERT_EQ(SGZeroSignal[i], 0.0f);
}

// From seed 0, next() returns 0.0 and the seed becomes 12345, which shows the value is taken from
// the seed before it steps. The step is seed · 1103515245 + 12345 in 32-bit unsigned arithmetic,
// then read back as int32.
TEST(SGNoise, StreamFollowsTheGenerator) {
    SGNoise n;
    n.seed = 0;
    EXPECT_EQ(n.next(), 0.0);
    EXPECT_EQ(n.seed, 12345);
    // The next value comes from the top 15 bits of 12345 (0), then the seed steps again.
    EXPECT_EQ(n.next(), 0.0);
    EXPECT_EQ(n.seed, static_cast<std::int32_t>(12345u * 1103515245u + 12345u));

    SGNoise d;  // default seed 0x5ff70000: the first value is 0x5ff7 / 32768
    EXPECT_DOUBLE_EQ(d.next(), 0x5ff7 / 32768.0);
}

// Over 200000 draws in the range -1 to 1, the largest value can be at most -1 + 2 · 32767/32768,
// just below 1, because the 15-bit value never reaches 32768.
TEST(SGNoise, RangeMinusOneToOneNeverReachesOne) {
    SGNoise n;
    n.setRange(-1.0, 1.0);
    double lo = 1, hi = -1;
    for (int i = 0; i < 200000; ++i) {
        double v = n.next();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, -1.0);
    EXPECT_LT(hi, 1.0);
    EXPECT_LE(hi, -1.0 + 2.0 * 32767.0 / 32768.0);
}

// a and b start from the same seed. addToBlock must add float(next()) to each sample, and
// fillBlock must overwrite. Both continue the one sequence that b draws with next().
TEST(SGNoise, BlockFormsMatchNext) {
    SGNoise a, b;
    a.seed = b.seed = 987654;
    SGSignal block(0.5f);
    a.addToBlock(block);
    for (std::uint32_t i = 0; i < SGBlockSize; ++i) ASSERT_EQ(block[i], 0.5f + static_cast<float>(b.next()));
    SGSignal filled;
    a.fillBlock(filled);
    for (std::uint32_t i = 0; i < SGBlockSize; ++i) ASSERT_EQ(filled[i], static_cast<float>(b.next()));
}

// The block forms run generators side by side (valuesInBlock and addToInputInto in vectors of
// eight); every seed, negative ones too, and every range must still give next()'s sequence bit for bit, and leave the seed where next() does.
TEST(SGNoise, BlockFormsFollowNextBitForBitFromAnySeed) {
    const std::int32_t seeds[] = {0, 1, -1, 0x7fffffff, INT32_MIN, 0x5ff70000, -123456789};
    const SGSignal input = ramp(-0.25f, 0.002f);
    for (std::int32_t seed : seeds) {
        SGNoise a, b, c, d, v;
        a.seed = b.seed = c.seed = d.seed = v.seed = seed;
        // Both numbers are powers of two, so in the first two blocks the scaling is exact. Block 2
        // then switches to an inexact range.
        a.offset = b.offset = c.offset = d.offset = v.offset = -3.0517578125e-08;
        a.scale = b.scale = c.scale = d.scale = v.scale = 6.103515625e-08;
        for (int block = 0; block < 3; ++block) {
            // A range whose values are not exact in single precision, so that every rounding shows.
            if (block == 2)
                for (SGNoise* n : {&a, &b, &c, &d, &v}) n->setRange(-0.7, 0.3);
            SGSignal filled;
            a.fillBlock(filled);
            float values[SGBlockSize];
            v.valuesInBlock(values);
            SGSignal dithered;
            c.addToInputInto(input.samples(), dithered.samples());
            SGSignal inPlace(input);
            // The same pointer as input and output: the in-place form must give the same bits as
            // the separate one.
            d.addToInputInto(inPlace.samples(), inPlace.samples());
            for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
                const auto expected = static_cast<float>(b.next());
                ASSERT_EQ(std::memcmp(&filled[i], &expected, sizeof expected), 0) << seed << " " << i;
                ASSERT_EQ(std::memcmp(&values[i], &expected, sizeof expected), 0) << seed << " " << i;
                const float plus = expected + input[i];
                ASSERT_EQ(std::memcmp(&dithered[i], &plus, sizeof plus), 0) << seed << " " << i;
                ASSERT_EQ(std::memcmp(&inPlace[i], &plus, sizeof plus), 0) << seed << " " << i;
            }
            // After each block, every generator must have stepped its seed exactly as far as 256
            // calls of next().
            ASSERT_EQ(a.seed, b.seed);
            for (SGNoise* n : {&c, &d, &v}) ASSERT_EQ(n->seed, b.seed);
        }
    }
}

// valuesInBlock gives the same values as next() in every range (the products round
// differently for each), and leaves the seed where next() leaves it, block after block.
TEST(SGNoise, BlockValuesFollowNextBitForBitInAnyRange) {
    // The ranges run from tiny to huge (-1e30 to 2e30), so the float conversion rounds differently
    // in each. The seeds include 0, -1 and both int32 extremes.
    const std::int32_t seeds[] = {0, -1, 0x7fffffff, INT32_MIN, 0x2f1b0000, -123456789};
    const struct {
        double offset, scale;
    } ranges[] = {{-3.0517578125e-08, 6.103515625e-08}, {-1.0, 2.0}, {0.0, 1.0},
                  {-0.7, 1.4},                          {0.25, 1e-3}, {-1e30, 3e30}};
    for (std::int32_t seed : seeds) {
        for (const auto& r : ranges) {
            SGNoise a, b;
            a.seed = b.seed = seed;
            a.offset = b.offset = r.offset;
            a.scale = b.scale = r.scale;
            for (int block = 0; block < 3; ++block) {
                float filled[SGBlockSize];
                a.valuesInBlock(filled);
                for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
                    const auto expected = static_cast<float>(b.next());
                    ASSERT_EQ(std::memcmp(&filled[i], &expected, sizeof expected), 0)
                        << seed << " " << r.offset << " " << r.scale << " " << i;
                }
                // The seed must match after every block, so a later block starts from the same
                // state.
                ASSERT_EQ(a.seed, b.seed);
            }
        }
    }
}

// seedFromClock must leave the low 16 bits zero and the sign bit clear. Only bits 16 to 30 can
// vary.
TEST(SGNoise, SeedFromClockKeepsFifteenBitsInTheTopHalf) {
    SGNoise n;
    n.seedFromClock();
    EXPECT_EQ(n.seed & 0xffff, 0);
    EXPECT_GE(n.seed, 0);
}

TEST(SGGainSmoother, PoleComesFromTheCutoff) {
    SGGainSmoother s(20.0);
    // With w ≈ 0.00285, c ≈ 1 + w²/2, so the pole is about 1 - w ≈ 0.99715. EXPECT_EQ compares
    // exactly, so this formula, with this constant, must match the smoother's pole bit for bit.
    double w = 6.2831852 * 20.0 / 44100.0;
    double c = 2.0 - std::cos(w);
    EXPECT_EQ(s.pole, static_cast<float>(c - std::sqrt(c * c - 1.0)));
    // The input gain is 1 - pole, which gives a steady input of 1 a gain of exactly 1 at rest.
    EXPECT_EQ(s.inputGain, 1.0f - s.pole);
    EXPECT_GT(s.pole, 0.99f);
    EXPECT_LT(s.pole, 1.0f);
}

TEST(SGGainSmoother, ApproachesTheTargetAndSettlesAtExactSilence) {
    SGGainSmoother s(20.0);
    SGSignal one(1.0f), out;
    s.setTarget(1.0);
    s.applyTo(one, out);
    EXPECT_EQ(out[0], s.inputGain * 1.0f);  // first step from 0
    EXPECT_GT(out[255], out[0]);
    // 201 blocks in all, about 51000 samples, is far more than the time constant of roughly 350
    // samples.
    for (int i = 0; i < 200; ++i) s.applyTo(one, out);
    EXPECT_NEAR(out[255], 1.0f, 1e-4f);  // single-precision steps settle just below 1

    s.setTarget(0.0);
    // The loop stops as soon as current reaches 0. The check that follows demands exact 0.0f, not
    // just a small value.
    for (int i = 0; i < 400 && s.current != 0.0f; ++i) s.applyTo(one, out);
    EXPECT_EQ(s.current, 0.0f);
}

TEST(SGGainSmoother, AddToAccumulatesAndMayWorkInPlace) {
    SGGainSmoother a(5.0), b(5.0);
    a.setTarget(0.5);
    b.setTarget(0.5);
    SGSignal in = ramp(0.0f, 0.01f), acc(1.0f), applied;
    // addTo must add exactly what applyTo would write, so acc is 1 plus each applied sample.
    a.addTo(in, acc);
    b.applyTo(in, applied);
    for (std::uint32_t i = 0; i < SGBlockSize; ++i) ASSERT_EQ(acc[i], 1.0f + applied[i]);
    SGSignal inPlace = in;
    SGGainSmoother c(5.0);
    c.setTarget(0.5);
    // Same block as input and output: in place must match the separate run.
    c.applyTo(inPlace, inPlace);
    for (std::uint32_t i = 0; i < SGBlockSize; ++i) ASSERT_EQ(inPlace[i], applied[i]);
}

TEST(SGDCBlocker, UsesTheExactCoefficients) {
    EXPECT_FLOAT_EQ(SGDCBlocker::kA, 0.999827f);
    EXPECT_FLOAT_EQ(SGDCBlocker::kB, 0.999655f);
    SGDCBlocker f;
    // From rest, the first output for input 1 is kA itself.
    EXPECT_EQ(f.step(1.0f), SGDCBlocker::kA);
    // The second output follows y = kA·x - kA·x_prev + kB·y_prev, evaluated in this order. With x
    // = 1 twice and y_prev = kA, only kB·kA, about 0.99948, is left.
    float y2 = SGDCBlocker::kA * 1.0f - SGDCBlocker::kA * 1.0f + SGDCBlocker::kB * SGDCBlocker::kA;
    EXPECT_EQ(f.step(1.0f), y2);
}

TEST(SGDCBlocker, RemovesDcAndPassesTheHighestFrequency) {
    SGDCBlocker dc;
    float y = 0;
    // After one second of constant 1 at 44100 samples, the output must be below 0.01, so the DC
    // has decayed away.
    for (int i = 0; i < 44100; ++i) y = dc.step(1.0f);
    EXPECT_LT(std::fabs(y), 0.01f);

    SGDCBlocker ac;
    float peak = 0;
    for (int i = 0; i < 44100; ++i) {
        // Alternating ±1 is the highest frequency. Over the last 99 samples it must still peak
        // above 0.99.
        float v = ac.step(i % 2 ? -1.0f : 1.0f);
        if (i > 44000) peak = std::max(peak, std::fabs(v));
    }
    EXPECT_GT(peak, 0.99f);
}

TEST(SGDCBlocker, BlockFormMatchesSteps) {
    SGDCBlocker a, b;
    SGSignal s = ramp(0.5f, 0.01f);
    SGSignal copy = s;
    a.processBlock(s);
    // processBlock must equal step() applied sample by sample, bit for bit.
    for (std::uint32_t i = 0; i < SGBlockSize; ++i) ASSERT_EQ(s[i], b.step(copy[i]));
}

}  // namespace
