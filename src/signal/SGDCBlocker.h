// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bit>
#include <cstdint>

#include "signal/SGSignal.h"

// Fixed first-order DC-blocking filter: y = a*x - a*x1 + b*y1 with a pole just inside the unit
// circle, so it removes offsets while passing everything audible.
struct SGDCBlocker {
    static constexpr float kA = std::bit_cast<float>(std::uint32_t{0x3f7ff4aa});  // 0.999827
    static constexpr float kB = std::bit_cast<float>(std::uint32_t{0x3f7fe964});  // 0.999655

    float x1 = 0.0f;
    float y1 = 0.0f;

    // One sample on state held by the caller, filtered in place: a float, or a vector of
    // floats with one filter per lane. Callers keep the state in locals over a block, so the
    // recursion stays in registers. Everything goes by reference, so a wide vector never
    // crosses a call by value, whose passing differs between builds with and without AVX.
    // Any thread.
    template <class F>
    static void stepOn(F& x1, F& y1, F& x) {
        const F y = kA * x - kA * x1 + kB * y1;
        x1 = x;
        y1 = y;
        x = y;
    }

    float step(float x) {
        stepOn(x1, y1, x);
        return x;
    }

    void processBlock(SGSignal& block) {
        // The state lives in locals for the block: written through the members, every sample
        // would be stored and reloaded, since the block might alias them.
        float* d = block.samples();
        float sx = x1;
        float sy = y1;
        for (std::uint32_t i = 0; i < SGBlockSize; ++i) stepOn(sx, sy, d[i]);
        x1 = sx;
        y1 = sy;
    }
};
