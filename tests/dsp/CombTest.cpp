// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "dsp/SGAllpass.h"
#include "dsp/SGComb.h"
#include "dsp/SGVInterp.h"
#include "sgopt/SGOpt.h"
#include "signal/SGSignal.h"
#include "support/AudioThreadGuard.h"

namespace {

// Block size as a signed count, so it mixes with the int32 sample and ring indices.
constexpr std::int32_t kB = static_cast<std::int32_t>(SGBlockSize);

// The five ways of running a ring: the first four are SGComb calls, and Allpass is
// SGAllpass::processBlockDelay.
enum class Op { Process, ProcessAdd, BlockDelay, BlockDelayAdd, Allpass };

// The operations that add onto what the output block holds.
bool adds(Op op) { return op == Op::ProcessAdd || op == Op::BlockDelayAdd; }

const char* name(Op op) {
    switch (op) {
        case Op::Process:
            return "process";
        case Op::ProcessAdd:
            return "processAdd";
        case Op::BlockDelay:
            return "processBlockDelay";
        case Op::BlockDelayAdd:
            return "processBlockDelayAdd";
        case Op::Allpass:
            return "allpass";
    }
    return "";
}

// The comb and all-pass steps written out one sample at a time, as plainly as they can be put,
// to check the block-wise code against. The ring is the same: length + 1 slots, the last one a
// copy of slot 0 written together with it (from the very first block on).
struct ReferenceRing {
    // The ring is length + 1 zeroed slots; slot length is the guard that mirrors slot 0.
    explicit ReferenceRing(std::uint32_t length)
        : l(static_cast<std::int32_t>(length)), b(length + 1) {}

    // The three block-delay ops advance the delay glide once per block and read every sample at
    // one offset; Process and ProcessAdd step it per sample. The offset is c = truncate(d + 1)
    // samples back, with weight frac = c − d on the nearer slot. For d = 100.25, c = 101 and frac
    // = 0.75, so the read takes 0.25 of the sample 101 back and 0.75 of the one 100 back.
    void run(Op op, const SGSignal& in, SGSignal& out, float gain = 1.0f) {
        std::int32_t c = 0;
        float frac = 0.0f;
        const bool blockDelay =
            op == Op::BlockDelay || op == Op::BlockDelayAdd || op == Op::Allpass;
        if (blockDelay) {
            delay.advanceBlock();  // the whole block's steps at once
            const auto d = static_cast<float>(delay.current());
            c = SGTruncate(static_cast<float>(d + 1.0));
            frac = static_cast<float>(c) - d;
        }
        for (std::int32_t i = 0; i < kB; ++i) {
            // A block starting at 0 or l starts at the wrap. Reads then count back from l, where
            // the guard holds slot 0, and the first write goes to slot 0 and the guard together.
            // Both index values mean the same position, which lets w end a block at l.
            const bool atStart = i == 0 && (w == l || w == 0);
            const std::int32_t readW = atStart ? l : w;
            if (!blockDelay) {
                const auto d = static_cast<float>(delay.next());
                c = SGTruncate(static_cast<float>(d + 1.0));
                frac = static_cast<float>(c) - d;
            }
            std::int32_t idx = readW - c;
            // Reads reaching back past slot 0 wrap by one ring length. The highest idx is l − 1,
            // so idx + 1 reaches at most the guard.
            if (idx < 0) idx += l;
            const float y = b[idx] + (b[idx + 1] - b[idx]) * frac;
            // x is taken before out[i] is written, so the step still holds when in and out are the
            // same block.
            const float x = in[i];
            float v;
            // All-pass: stores y·g + x and outputs y·(1 − g²) − x. With g = 0 the output is the
            // delayed input minus the present one.
            if (op == Op::Allpass) {
                const auto g = static_cast<float>(feedback.next());
                v = y * g + x;
                out[i] = y * (1.0f - g * g) - x;
            } else {
                // processAdd adds the tap scaled by gain, processBlockDelayAdd adds it unscaled,
                // and the others overwrite.
                if (op == Op::ProcessAdd)
                    out[i] = out[i] + gain * y;
                else if (op == Op::BlockDelayAdd)
                    out[i] = out[i] + y;
                else
                    out[i] = y;
                // The feedback sum is formed in double and rounded once to float. The comparisons
                // with the ring are exact, so this rounding must agree with the ring's.
                const double g = feedback.next();
                v = static_cast<float>(g * y + x);
            }
            // Wrap write: slot 0 and its guard get the same value, and the next sample goes to
            // slot 1.
            if (atStart) {
                b[0] = v;
                b[l] = v;
                w = 1;
            } else {
                b[w] = v;
                w = w + 1;
            }
        }
    }

    // l is the ring length and w is the next slot to write, from 0 to l. The delay and feedback
    // glides get the same targets as the ring under test.
    std::int32_t l;
    std::int32_t w = 0;
    std::vector<float> b;
    SGVInterp delay;
    SGVInterp feedback;
};

// Casts to the class the op belongs to; the ring must come from makeRing with the same op, or the
// cast names the wrong type.
void runOp(Op op, SGFeedbackDelay& ring, const SGSignal& in, SGSignal& out, float gain = 1.0f) {
    switch (op) {
        case Op::Process:
            static_cast<SGComb&>(ring).process(in, out);
            break;
        case Op::ProcessAdd:
            static_cast<SGComb&>(ring).processAdd(in, out, gain);
            break;
        case Op::BlockDelay:
            static_cast<SGComb&>(ring).processBlockDelay(in, out);
            break;
        case Op::BlockDelayAdd:
            static_cast<SGComb&>(ring).processBlockDelayAdd(in, out);
            break;
        case Op::Allpass:
            static_cast<SGAllpass&>(ring).processBlockDelay(in, out);
            break;
    }
}

std::unique_ptr<SGFeedbackDelay> makeRing(Op op, double maxSeconds) {
    if (op == Op::Allpass) return std::make_unique<SGAllpass>(maxSeconds);
    return std::make_unique<SGComb>(maxSeconds);
}

// The response to a unit impulse at sample 0, over `blocks` blocks.
std::vector<float> impulseResponse(Op op, double delay, double feedback, int blocks,
                                   double maxSeconds = 0.05) {
    // Each block's output is zeroed before the call, so the adding ops add onto silence and match
    // the plain ops. The impulse is in the first block only.
    auto ring = makeRing(op, maxSeconds);
    ring->delay().setTarget(delay, kB);
    ring->feedback().setTarget(feedback, kB);
    std::vector<float> response;
    SGSignal in(0.0f), out;
    in[0] = 1.0f;
    for (int k = 0; k < blocks; ++k) {
        out.fill(0.0f);
        runOp(op, *ring, in, out);
        in[0] = 0.0f;
        response.insert(response.end(), out.samples(), out.samples() + kB);
    }
    return response;
}

const Op kCombOps[] = {Op::Process, Op::ProcessAdd, Op::BlockDelay, Op::BlockDelayAdd};

// The expected counts are whole blocks of 256. For example, 0.05 s at 44100 Hz is 2205 samples,
// which is eight whole blocks; one more block gives 2304. Zero and negative times give the single
// spare block. A fresh ring has index 0, idle glides, and every slot zero, guard included.
TEST(SGComb, IsSizedInWholeBlocksWithOneBlockToSpare) {
    struct Case {
        double seconds;
        std::uint32_t slots;
    };
    const Case cases[] = {{0.05, 2304}, {0.1, 4608}, {0.06, 2816}, {0.0, 256}, {-1.0, 256}};
    for (const Case& c : cases) {
        SGComb comb(c.seconds);
        SGAllpass allpass(c.seconds);
        EXPECT_EQ(comb.length(), c.slots) << c.seconds;
        EXPECT_EQ(allpass.length(), c.slots) << c.seconds;
        EXPECT_EQ(comb.writeIndex(), 0);
        EXPECT_EQ(comb.frequency(), 440.0);
        EXPECT_EQ(comb.delay().remaining(), -1);
        EXPECT_EQ(comb.feedback().current(), 0.0);
        for (std::uint32_t k = 0; k <= comb.length(); ++k) ASSERT_EQ(comb.buffer()[k], 0.0f);
    }
}

TEST(SGComb, AnImpulseComesBackAtTheDelayInterpolatedFromTheFirstBlockOn) {
    // The reads at sample 100 reach back across the ring end (slot length - 1 and the guard),
    // so a fresh comb must already hold slot 0's copy in the guard.
    struct Case {
        double delay;
        std::vector<std::pair<int, float>> echoes;  // every other sample is 0
    };
    // With no feedback, each case gives one echo. The weights are exact in float, so every sample
    // is compared exactly. 2303 is the 2304-slot ring less one.
    const Case cases[] = {
        {100.0, {{100, 1.0f}}},
        {100.5, {{100, 0.5f}, {101, 0.5f}}},
        {100.25, {{100, 0.75f}, {101, 0.25f}}},
        {1.0, {{1, 1.0f}}},
        {300.75, {{300, 0.25f}, {301, 0.75f}}},
        {2303.0, {{2303, 1.0f}}},  // the longest delay the ring holds
    };
    for (Op op : kCombOps) {
        for (const Case& c : cases) {
            // 12 blocks are 3072 samples, enough to reach the 2303-sample echo.
            const std::vector<float> r = impulseResponse(op, c.delay, 0.0, 12);
            for (std::size_t n = 0; n < r.size(); ++n) {
                float expected = 0.0f;
                for (const auto& [at, value] : c.echoes)
                    if (static_cast<std::size_t>(at) == n) expected = value;
                ASSERT_EQ(r[n], expected) << name(op) << " delay " << c.delay << " sample " << n;
            }
        }
    }
}

// With feedback 0.5, the k-th repeat lands at k·d with amplitude 0.5^(k−1), exact in float. The 60
// blocks let a 2303-sample delay wrap the 2304-slot ring several times.
TEST(SGComb, FeedbackRepeatsTheImpulseWithFallingAmplitudesAcrossRingWraps) {
    for (Op op : kCombOps) {
        for (double delay : {100.0, 1000.0, 2303.0}) {
            const std::vector<float> r = impulseResponse(op, delay, 0.5, 60);
            const auto d = static_cast<std::size_t>(delay);
            float amplitude = 1.0f;
            for (std::size_t n = 0; n < r.size(); ++n) {
                if (n > 0 && n % d == 0) {
                    ASSERT_EQ(r[n], amplitude) << name(op) << " " << delay << " " << n;
                    amplitude *= 0.5f;
                } else {
                    ASSERT_EQ(r[n], 0.0f) << name(op) << " " << delay << " " << n;
                }
            }
        }
    }
}

TEST(SGComb, AReverbCombFallsBySixtyDecibelsInTheReverbTime) {
    // A reverb comb: loop time 0.0297 s, feedback 0.001^(loop time / T). The interpolating taps
    // sum to one, so the k-th echo (spread over a few samples) sums to feedback^(k - 1).
    const float loop = 0.0297f;
    const double delay = SGSampleRate * loop;  // 1309.77 samples
    for (double reverbTime : {0.25, 0.5, 1.0}) {
        const double g = std::pow(0.001, loop / reverbTime);
        // Enough echoes to pass the reverb time, with blocks for one echo beyond them.
        const int echoes = static_cast<int>(reverbTime * SGSampleRate / delay) + 2;
        const int blocks = static_cast<int>((echoes + 1) * 1310 / kB) + 2;
        // The ring is sized 0.1 s beyond the loop time, so the 1309.77-sample delay fits.
        const std::vector<float> r = impulseResponse(Op::BlockDelay, delay, g, blocks, loop + 0.1);
        for (int k = 1; k <= echoes; ++k) {
            double sum = 0.0;
            // Each loop pass splits a sample between 1309 and 1310 samples back. Echo k therefore
            // lies on samples k·1309 through k·1310; for k = 2 that is 2618 to 2620.
            for (int n = k * 1309; n <= k * 1310; ++n) sum += r[n];
            EXPECT_NEAR(sum, std::pow(g, k - 1), 1e-5) << reverbTime << " echo " << k;
            const double seconds = (k - 1) * delay / SGSampleRate;
            // Past the reverb time the echo is below -60 dB, before it above.
            if (seconds >= reverbTime) {
                // The small factor absorbs float rounding in the summed taps.
                EXPECT_LE(sum, 0.001 * (1 + 1e-4)) << k;
            }
            if (seconds < reverbTime - 0.03) {
                EXPECT_GT(sum, 0.001) << k;
            }
        }
    }
}

// Random input, a new delay and feedback target every few blocks (with glides), compared sample
// for sample with the plain reference, processing in place or into a separate block.
void checkAgainstReference(Op op, double maxSeconds, const std::vector<double>& delays,
                           bool inPlace) {
    // The reference takes the ring's own length, so its slots line up with the ring's buffer slot
    // for slot.
    auto ring = makeRing(op, maxSeconds);
    ReferenceRing ref(ring->length());
    // A fixed seed makes every failure repeatable.
    std::mt19937 random(42);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::uniform_real_distribution<double> gain(-0.95, 0.95);
    SGSignal in, out, refOut;
    int block = 0;
    for (double delay : delays) {
        const double g = gain(random);
        ring->delay().setTarget(delay, kB);
        ring->feedback().setTarget(g, kB);
        ref.delay.setTarget(delay, kB);
        ref.feedback.setTarget(g, kB);
        // Each delay and gain target is kept for five blocks.
        for (int k = 0; k < 5; ++k, ++block) {
            for (std::int32_t i = 0; i < kB; ++i) in[i] = sample(random);
            // processAdd adds onto what the output holds: in place, that is the input.
            for (std::int32_t i = 0; i < kB; ++i) refOut[i] = out[i] = sample(random);
            // In place, the ring's output block will hold the input, so the reference adds onto
            // the input too.
            if (inPlace) refOut.assign(in);
            ref.run(op, in, refOut, 0.625f);
            if (inPlace) {
                out.assign(in);
                runOp(op, *ring, out, out, 0.625f);
            } else {
                runOp(op, *ring, in, out, 0.625f);
            }
            for (std::int32_t i = 0; i < kB; ++i)
                ASSERT_EQ(out[i], refOut[i])
                    << name(op) << " delay " << delay << " block " << block << " sample " << i;
            // Beyond the output, the write index and every slot, guard included, must match after
            // each block.
            ASSERT_EQ(ring->writeIndex(), ref.w);
            for (std::int32_t s = 0; s <= ref.l; ++s) ASSERT_EQ(ring->buffer()[s], ref.b[s]) << s;
        }
    }
}

TEST(SGComb, BlockCodeMatchesTheSampleBySampleStepsAtEveryDelay) {
    // Delays below one sample, shorter and longer than a block, and up to the end of the ring.
    const std::vector<double> delays = {100.0, 0.3,    1.0,   1.5,   2.0,   3.25,    75.3,   220.5,
                                        255.0, 255.5,  256.0, 257.0, 700.1, 1309.77, 2302.5, 2303.0,
                                        17.0,  2000.0, 40.75, 1.0,   7.5,   8.0,     9.0,    7.0};
    for (Op op : {Op::Process, Op::ProcessAdd, Op::BlockDelay, Op::BlockDelayAdd, Op::Allpass}) {
        // Each op is checked once into a separate block and once in place.
        checkAgainstReference(op, 0.05, delays, false);
        checkAgainstReference(op, 0.05, delays, true);
    }
}

TEST(SGComb, ProcessingInPlaceGivesWhatSeparateBlocksGive) {
    for (Op op : {Op::Process, Op::ProcessAdd, Op::BlockDelay, Op::BlockDelayAdd, Op::Allpass}) {
        auto separate = makeRing(op, 0.05);
        auto inPlace = makeRing(op, 0.05);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        for (int block = 0; block < 40; ++block) {
            // A long and a short delay alternate from block to block.
            const double delay = block % 2 ? 37.5 : 600.25;
            for (SGFeedbackDelay* r : {separate.get(), inPlace.get()}) {
                r->delay().setTarget(delay, kB);
                r->feedback().setTarget(0.7, kB);
            }
            SGSignal in, out(0.0f);
            for (std::int32_t i = 0; i < kB; ++i) in[i] = sample(random);
            // In place the output block starts as the input: processAdd then adds onto it.
            if (adds(op)) out.assign(in);
            // io is both input and output of the in-place ring and starts as the same input.
            SGSignal io(in);
            runOp(op, *separate, in, out, 0.5f);
            runOp(op, *inPlace, io, io, 0.5f);
            for (std::int32_t i = 0; i < kB; ++i)
                ASSERT_EQ(io[i], out[i]) << name(op) << " block " << block << " sample " << i;
        }
    }
}

TEST(SGComb, TheRingStaysInsideItsSlotsAndTheGuardFollowsSlotZero) {
    // Delays outside the owners' contract (negative, not a number, beyond the ring) are held at
    // the ring's ends: the reads stay inside the ring (the sanitizer build checks every access).
    const double delays[] = {-5.0,         0.0,    0.5,
                             2303.0,       2303.5, 2304.0,
                             5000.0,       1e30,   std::numeric_limits<double>::infinity(),
                             std::nan(""), 12.5};
    for (Op op : {Op::Process, Op::ProcessAdd, Op::BlockDelay, Op::BlockDelayAdd, Op::Allpass}) {
        auto ring = makeRing(op, 0.05);
        const auto l = static_cast<std::int32_t>(ring->length());
        SGSignal in, out(0.0f);
        int block = 0;
        for (double delay : delays) {
            ring->delay().setTarget(delay, kB);
            ring->feedback().setTarget(0.5, kB);
            for (int k = 0; k < 12; ++k, ++block) {
                // Deterministic input between 0 and 0.8.
                for (std::int32_t i = 0; i < kB; ++i) in[i] = ((block * kB + i) % 17) * 0.05f;
                const std::int32_t start = ring->writeIndex();
                runOp(op, *ring, in, out);
                const std::int32_t w = ring->writeIndex();
                // After every block the index is a whole number of blocks from kB to l. A block
                // ending at the ring's end leaves it at l, not 0.
                EXPECT_EQ(w % kB, 0);
                EXPECT_GE(w, kB);
                EXPECT_LE(w, l);
                // A block starting at the wrap writes slot 0 and the guard together, so the pair
                // must agree.
                if (start == 0 || start == l) {
                    EXPECT_EQ(ring->buffer()[l], ring->buffer()[0]);
                }
                for (std::int32_t i = 0; i < kB; ++i)
                    ASSERT_TRUE(std::isfinite(out[i])) << name(op) << " " << delay;
            }
            EXPECT_EQ(ring->buffer()[l], ring->buffer()[0]);
        }
    }
}

// Feedback 0.9 and constant input fill the ring first. After clear, a silent block must come out
// silent, since any sample kept from before would reach the output at delay 50.
TEST(SGComb, ClearSilencesTheRing) {
    SGComb comb(0.05);
    comb.delay().setTarget(50.0, kB);
    comb.feedback().setTarget(0.9, kB);
    SGSignal in(1.0f), out;
    for (int k = 0; k < 5; ++k) comb.process(in, out);
    comb.clear();
    EXPECT_EQ(comb.writeIndex(), 0);
    in.fill(0.0f);
    comb.process(in, out);
    for (std::int32_t i = 0; i < kB; ++i) ASSERT_EQ(out[i], 0.0f);
}

TEST(SGAllpass, WithoutGainItGivesTheDelayedInputMinusThePresentInput) {
    SGAllpass allpass(0.0017 + 0.1);
    allpass.delay().setTarget(75.0, kB);
    allpass.feedback().setTarget(0.0, kB);
    std::vector<float> input;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    SGSignal in, out;
    for (int block = 0; block < 30; ++block) {
        for (std::int32_t i = 0; i < kB; ++i) input.push_back(in[i] = sample(random));
        allpass.processBlockDelay(in, out);
        for (std::int32_t i = 0; i < kB; ++i) {
            const std::size_t n = block * kB + i;
            // A whole delay of 75 interpolates between 76 and 75 samples back with weight 1.
            const float older = n >= 76 ? input[n - 76] : 0.0f;
            const float newer = n >= 75 ? input[n - 75] : 0.0f;
            const float delayed = older + (newer - older) * 1.0f;
            ASSERT_EQ(out[i], delayed - input[n]) << n;
        }
    }
}

// The impulse leaves at once as −1, since y = 0 and x = 1. At 221 samples it returns as 1 − g² and
// stores g, so each later return is g times the last. Rounding of these products is why the float
// comparison is approximate.
TEST(SGAllpass, AnImpulseLeavesAtOnceInvertedAndReturnsScaledByOneMinusGSquared) {
    const float g = 0.7f;
    const std::vector<float> r = impulseResponse(Op::Allpass, 221.0, g, 20, 0.105);
    EXPECT_EQ(r[0], -1.0f);
    float echo = 1.0f - g * g;
    for (std::size_t n = 1; n < r.size(); ++n) {
        if (n % 221 == 0) {
            EXPECT_FLOAT_EQ(r[n], echo) << n;
            echo *= g;
        } else {
            ASSERT_EQ(r[n], 0.0f) << n;
        }
    }
}

// Every block call, and a delay retarget on each pass, runs inside the allocation guard; the
// all-pass runs in place on out.
TEST(SGComb, BlockOperationsAllocateNothing) {
    SGComb comb(0.1);
    SGAllpass allpass(0.105);
    comb.delay().setTarget(100.5, kB);
    comb.feedback().setTarget(0.8, kB);
    allpass.delay().setTarget(220.5, kB);
    allpass.feedback().setTarget(0.7, kB);
    SGSignal in(0.1f), out;
    EXPECT_NO_AUDIO_ALLOCATION({
        for (int k = 0; k < 100; ++k) {
            comb.delay().setTarget(100.5 + k, kB);
            comb.process(in, out);
            comb.processAdd(in, out, 0.5f);
            comb.processBlockDelay(in, out);
            allpass.processBlockDelay(out, out);
        }
    });
}

}  // namespace
