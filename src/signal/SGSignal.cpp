// SPDX-License-Identifier: GPL-3.0-or-later
#include "signal/SGSignal.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>

#include "signal/SGLanes.h"

namespace {

// 64-byte alignment keeps every block on its own cache lines and lets vector loads run aligned.
constexpr std::align_val_t kBlockAlignment{64};

float* allocateBlock() {
    return static_cast<float*>(::operator new(SGBlockSize * sizeof(float), kBlockAlignment));
}

void freeBlock(float* p) {
    if (p) ::operator delete(p, kBlockAlignment);
}

}  // namespace

SGSignal::SGSignal() : samples_(allocateBlock()) {}

SGSignal::SGSignal(float constant) : samples_(allocateBlock()) { fill(constant); }

SGSignal::SGSignal(const SGSignal& other) : samples_(allocateBlock()) { assign(other); }

SGSignal::SGSignal(SGSignal&& other) noexcept : samples_(std::exchange(other.samples_, nullptr)) {}

SGSignal& SGSignal::operator=(const SGSignal& other) {
    // A moved-from block has no storage; give it some before copying into it.
    if (!samples_) samples_ = allocateBlock();
    return assign(other);
}

SGSignal& SGSignal::operator=(SGSignal&& other) noexcept {
    if (this != &other) {
        freeBlock(samples_);
        samples_ = std::exchange(other.samples_, nullptr);
    }
    return *this;
}

SGSignal::~SGSignal() { freeBlock(samples_); }

namespace {

// A sample is not finite exactly when its magnitude's bits reach those of infinity; adding the
// lowest exponent bit then carries into the sign bit. An and, an add and an or a sample, with
// no comparison, in integer lanes as wide as the processor has. Any thread.
SG_LANE_ROUTINE bool anyNonFinite(const float* samples) {
    std::uint32_t bad = 0;
    for (std::size_t i = 0; i < SGBlockSize; ++i)
        bad |= (std::bit_cast<std::uint32_t>(samples[i]) & 0x7fffffffu) + 0x00800000u;
    return (bad >> 31) != 0;
}

// Eight samples in one vector, so that a tile of a block's sum stays in registers while every
// part is added to it.
using Tile8 = float __attribute__((vector_size(32)));
constexpr std::size_t kTile = 64;
constexpr std::size_t kTileVectors = kTile / 8;

// d = parts[0] + parts[1] + ... (or d + parts[0] + ... when Accumulate), sample by sample in
// that order, a tile of the block at a time. Any thread.
template <bool Accumulate>
[[gnu::always_inline]] inline void sumTiles(float* d, const float* const* parts, int count) {
    for (std::size_t t = 0; t < SGBlockSize; t += kTile) {
        Tile8 acc[kTileVectors];
        const float* first = Accumulate ? d : parts[0];
        for (std::size_t v = 0; v < kTileVectors; ++v)
            std::memcpy(&acc[v], first + t + 8 * v, sizeof acc[v]);
        for (int r = Accumulate ? 0 : 1; r < count; ++r) {
            for (std::size_t v = 0; v < kTileVectors; ++v) {
                Tile8 x;
                std::memcpy(&x, parts[r] + t + 8 * v, sizeof x);
                acc[v] = acc[v] + x;
            }
        }
        for (std::size_t v = 0; v < kTileVectors; ++v)
            std::memcpy(d + t + 8 * v, &acc[v], sizeof acc[v]);
    }
}

SG_LANE_ROUTINE void sumBlocks(float* d, const float* const* parts, int count, bool accumulate) {
    if (accumulate)
        sumTiles<true>(d, parts, count);
    else
        sumTiles<false>(d, parts, count);
}

}  // namespace

bool SGSignal::hasNonFinite() const { return anyNonFinite(samples_); }

bool SGSignal::silenceNonFinite() {
    if (!hasNonFinite()) return false;
    for (std::size_t i = 0; i < SGBlockSize; ++i)
        if (!std::isfinite(samples_[i])) samples_[i] = 0.0f;
    return true;
}

void SGSignal::assignSum(const float* const* parts, int count) {
    sumBlocks(samples_, parts, count, false);
}

void SGSignal::addAll(const float* const* parts, int count) {
    if (count > 0) sumBlocks(samples_, parts, count, true);
}

const SGSignal SGZeroSignal(0.0f);
