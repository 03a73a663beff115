#pragma once

#include <cstdint>
#include <cstring>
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
    // want the values on their own: 32 generators that each jump 32 steps at once, as four
    // vectors of eight lanes, so that four multiplies are under way at a time where one would
    // wait for the last. The same sequence; the compiler keeps the lanes only when written out
    // like this. Any thread.
    void valuesInBlock(float* values) {
        constexpr int kLanes = 8;
        constexpr int kChains = 4;
        constexpr int kRuns = kLanes * kChains;
        static_assert(SGBlockSize % kRuns == 0);
        using Lanes = std::uint32_t __attribute__((vector_size(kLanes * 4)));
        using Ints = std::int32_t __attribute__((vector_size(kLanes * 4)));
        using Wide = double __attribute__((vector_size(kLanes * 8)));
        using Narrow = float __attribute__((vector_size(kLanes * 4)));
        constexpr Jump lane = jumpOf(kLanes);
        constexpr Jump jump = jumpOf(kRuns);
        const double sc = scale;
        const double off = offset;
        // Lane k starts k steps on, each lane in one jump from the seed.
        constexpr Lanes start[2] = {
            {jumpOf(0).multiplier, jumpOf(1).multiplier, jumpOf(2).multiplier, jumpOf(3).multiplier,
             jumpOf(4).multiplier, jumpOf(5).multiplier, jumpOf(6).multiplier, jumpOf(7).multiplier},
            {jumpOf(0).increment, jumpOf(1).increment, jumpOf(2).increment, jumpOf(3).increment,
             jumpOf(4).increment, jumpOf(5).increment, jumpOf(6).increment, jumpOf(7).increment}};
        static_assert(kLanes == 8);
        Lanes s[kChains];
        s[0] = static_cast<std::uint32_t>(seed) * start[0] + start[1];
        for (int c = 1; c < kChains; ++c) s[c] = s[c - 1] * lane.multiplier + lane.increment;
        for (std::uint32_t i = 0; i < SGBlockSize; i += kRuns) {
            for (int c = 0; c < kChains; ++c) {
                const Ints top = reinterpret_cast<Ints>((s[c] >> 16) & 0x7fffu);
                const Wide v = __builtin_convertvector(top, Wide) * (1.0 / 32768.0) * sc + off;
                const Narrow f = __builtin_convertvector(v, Narrow);
                std::memcpy(values + i + c * kLanes, &f, sizeof f);
                s[c] = s[c] * jump.multiplier + jump.increment;
            }
        }
        seed = static_cast<std::int32_t>(s[0][0]);
    }

    void fillBlock(SGSignal& block) {
        float* d = block.samples();
        forEachInBlock([d](std::uint32_t i, float v) { d[i] = v; });
    }

    void addToBlock(SGSignal& block) {
        float* d = block.samples();
        forEachInBlock([d](std::uint32_t i, float v) { d[i] = d[i] + v; });
    }

};
