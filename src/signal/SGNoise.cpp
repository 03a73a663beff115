// SPDX-License-Identifier: GPL-3.0-or-later
#include "signal/SGNoise.h"

#include <cstring>

#include "signal/SGLanes.h"

namespace {

using Runs = std::uint32_t __attribute__((vector_size(32)));
using RunIndices = std::int32_t __attribute__((vector_size(32)));

// Two vectors of eight runs, sixteen samples apart, so that each run's multiply, many cycles
// long, overlaps the other vector's.
constexpr int kVectors = 2;
constexpr std::uint32_t kStride = 8 * kVectors;

// The block of forEachInBlock, its runs in the lanes of vectors that each step sixteen samples
// at once (the same sequence): each value written to out, or with kAddInput added to its input
// sample first. Returns the seed after the block. Any thread.
template <bool kAddInput>
inline __attribute__((always_inline)) std::uint32_t noiseBlock(
    std::uint32_t seed, double scale, double offset, std::uint32_t jumpMultiplier,
    std::uint32_t jumpIncrement, const float* in, float* out) {
    static_assert(SGBlockSize % kStride == 0);
    Runs s[kVectors];
    for (int r = 0; r < kVectors; ++r) {
        for (int k = 0; k < 8; ++k) {
            s[r][k] = seed;
            seed = seed * SGNoise::kMultiplier + SGNoise::kIncrement;
        }
    }
    for (std::uint32_t i = 0; i < SGBlockSize; i += kStride) {
        for (int r = 0; r < kVectors; ++r) {
            const RunIndices top = __builtin_convertvector((s[r] >> 16) & 0x7fffu, RunIndices);
            const SGLaneI halves[2] = {__builtin_shufflevector(top, top, 0, 1, 2, 3),
                                       __builtin_shufflevector(top, top, 4, 5, 6, 7)};
            for (int h = 0; h < 2; ++h) {
                const std::uint32_t at = i + 8 * static_cast<std::uint32_t>(r) + 4 * h;
                const SGLaneD v = sgWiden(halves[h]) * (1.0 / 32768.0) * scale + offset;
                SGLaneF y = sgNarrow(v);
                if constexpr (kAddInput) {
                    SGLaneF x;
                    std::memcpy(&x, in + at, sizeof x);
                    y = y + x;
                }
                std::memcpy(out + at, &y, sizeof y);
            }
            s[r] = s[r] * jumpMultiplier + jumpIncrement;
        }
    }
    return s[0][0];
}

// The two uses, each built for AVX2 too; the shared body is inlined into both builds.
SG_LANE_ROUTINE std::uint32_t noiseValues(std::uint32_t seed, double scale, double offset,
                                          std::uint32_t jumpMultiplier,
                                          std::uint32_t jumpIncrement, float* out) {
    return noiseBlock<false>(seed, scale, offset, jumpMultiplier, jumpIncrement, nullptr, out);
}

SG_LANE_ROUTINE std::uint32_t addNoiseToInput(std::uint32_t seed, double scale, double offset,
                                              std::uint32_t jumpMultiplier,
                                              std::uint32_t jumpIncrement, const float* in,
                                              float* out) {
    return noiseBlock<true>(seed, scale, offset, jumpMultiplier, jumpIncrement, in, out);
}

}  // namespace

void SGNoise::valuesInBlock(float* values) {
    constexpr Jump jump = jumpOf(kStride);
    seed = static_cast<std::int32_t>(noiseValues(static_cast<std::uint32_t>(seed), scale, offset,
                                                 jump.multiplier, jump.increment, values));
}

void SGNoise::addToInputInto(const float* in, float* out) {
    constexpr Jump jump = jumpOf(kStride);
    seed = static_cast<std::int32_t>(addNoiseToInput(static_cast<std::uint32_t>(seed), scale,
                                                     offset, jump.multiplier, jump.increment, in,
                                                     out));
}
