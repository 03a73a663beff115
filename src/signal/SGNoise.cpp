#include "signal/SGNoise.h"

#include <cstring>

#include "signal/SGLanes.h"

namespace {

using Runs = std::uint32_t __attribute__((vector_size(32)));
using RunIndices = std::int32_t __attribute__((vector_size(32)));

// The block of forEachInBlock, its eight runs in the lanes of one vector, each value added to
// its input sample. Returns the seed after the block. Any thread.
SG_LANE_ROUTINE std::uint32_t addNoiseToInput(std::uint32_t seed, double scale, double offset,
                                              std::uint32_t jumpMultiplier,
                                              std::uint32_t jumpIncrement, const float* in,
                                              float* out) {
    Runs s;
    for (int k = 0; k < 8; ++k) {
        s[k] = seed;
        seed = seed * SGNoise::kMultiplier + SGNoise::kIncrement;
    }
    for (std::uint32_t i = 0; i < SGBlockSize; i += 8) {
        const RunIndices top = __builtin_convertvector((s >> 16) & 0x7fffu, RunIndices);
        const SGLaneI halves[2] = {__builtin_shufflevector(top, top, 0, 1, 2, 3),
                                   __builtin_shufflevector(top, top, 4, 5, 6, 7)};
        for (int h = 0; h < 2; ++h) {
            const SGLaneD v = sgWiden(halves[h]) * (1.0 / 32768.0) * scale + offset;
            SGLaneF x;
            std::memcpy(&x, in + i + 4 * h, sizeof x);
            const SGLaneF y = sgNarrow(v) + x;
            std::memcpy(out + i + 4 * h, &y, sizeof y);
        }
        s = s * jumpMultiplier + jumpIncrement;
    }
    return s[0];
}

}  // namespace

void SGNoise::addToInputInto(const float* in, float* out) {
    constexpr Jump jump = jumpOf(8);
    seed = static_cast<std::int32_t>(addNoiseToInput(static_cast<std::uint32_t>(seed), scale,
                                                     offset, jump.multiplier, jump.increment, in,
                                                     out));
}
