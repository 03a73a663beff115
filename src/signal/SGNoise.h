// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <ctime>

#include "signal/SGSignal.h"

// Linear congruential white noise (seed * 1103515245 + 12345). Values are the top 15 bits of
// the state before it steps, scaled into [offset, offset + scale * 32767/32768].
struct SGNoise {
    static constexpr std::uint32_t kMultiplier = 1103515245u;
    static constexpr std::uint32_t kIncrement = 12345u;

private:
    // The step that k steps of the generator make at once. Defined before the block routines,
    // whose constant needs it: the members below call them inside the class.
    struct Jump {
        std::uint32_t multiplier;
        std::uint32_t increment;
    };
    static constexpr Jump jumpOf(int k) {
        Jump j{1u, 0u};
        for (int n = 0; n < k; ++n)
            j = {j.multiplier * kMultiplier, j.increment * kMultiplier + kIncrement};
        return j;
    }

public:
    std::int32_t seed = 0x5ff70000;
    double offset = 0.0;
    double scale = 1.0;

    // Where seedFromClock reads the time. Tests that compare renders with stored ones pin it,
    // so that a patch's noise repeats from run to run; the program never changes it.
    static inline std::time_t (*wallClock)() = [] { return std::time(nullptr); };

    void seedFromClock() {
        auto t = static_cast<std::uint32_t>(wallClock());
        seed = static_cast<std::int32_t>((t & 0x7fffu) << 16);
    }

    void setRange(double lo, double hi) {
        offset = lo;
        scale = hi - lo;
    }

    // The middle of the range the values fall in: what they average to over a long run.
    double mean() const { return offset + 0.5 * scale; }

    double valueOf(std::uint32_t state) const {
        return static_cast<std::int32_t>((state >> 16) & 0x7fffu) * (1.0 / 32768.0) * scale +
               offset;
    }

    double next() {
        const double v = valueOf(static_cast<std::uint32_t>(seed));
        seed =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(seed) * kMultiplier + kIncrement);
        return v;
    }

    // Calls each(i, value) for the block's samples i = 0, 1 ... in order, each value being
    // static_cast<float>(next()). The generator runs as eight interleaved generators that each
    // jump eight steps at once: the same sequence, in lanes the compiler vectorises, where the
    // one recursion would take a multiply and an add per sample. Any thread.
    template <class Each>
    void forEachInBlock(Each each) {
        constexpr int kRuns = 8;
        static_assert(SGBlockSize % kRuns == 0);
        constexpr Jump jump = jumpOf(kRuns);
        const double sc = scale;
        const double off = offset;
        std::uint32_t s[kRuns];
        std::uint32_t state = static_cast<std::uint32_t>(seed);
        for (int k = 0; k < kRuns; ++k) {
            s[k] = state;
            state = state * kMultiplier + kIncrement;
        }
        for (std::uint32_t i = 0; i < SGBlockSize; i += kRuns) {
            for (int k = 0; k < kRuns; ++k) {
                const double v =
                    static_cast<std::int32_t>((s[k] >> 16) & 0x7fffu) * (1.0 / 32768.0) * sc + off;
                each(i + static_cast<std::uint32_t>(k), static_cast<float>(v));
                s[k] = s[k] * jump.multiplier + jump.increment;
            }
        }
        seed = static_cast<std::int32_t>(s[0]);
    }

    // values[i] = static_cast<float>(next()) for the block's samples, in order, for callers that
    // want the values on their own; the same sequence as forEachInBlock, many generators to a
    // vector. Any thread.
    void valuesInBlock(float* values);

    void fillBlock(SGSignal& block) { valuesInBlock(block.samples()); }

    void addToBlock(SGSignal& block) { addToInputInto(block.samples(), block.samples()); }

    // out[i] = value + in[i] for the block, the values those of forEachInBlock; in may be out.
    // Eight generators to a vector, in the widest lanes the processor has: the dither that a
    // filter adds to its input costs as little as a copy. Any thread.
    void addToInputInto(const float* in, float* out);
};
