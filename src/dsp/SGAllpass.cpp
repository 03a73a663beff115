// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/SGAllpass.h"

#include "signal/SGLanes.h"

namespace {

// The all-pass step over a run, in single precision like the gain. Audio thread.
SG_LANE_ROUTINE void allpassRun(const float* __restrict y, const float* x, SGBlockGain<float> g,
                                float* __restrict slot, float* o, std::int32_t n) {
    if (g.ramp) {
        const float* r = g.ramp;
        for (std::int32_t i = 0; i < n; ++i) {
            const float xi = x[i];
            slot[i] = y[i] * r[i] + xi;
            o[i] = y[i] * (1.0f - r[i] * r[i]) - xi;
        }
    } else {
        // The same products as per sample, taken once.
        const float s = g.steady;
        const float through = 1.0f - s * s;
        for (std::int32_t i = 0; i < n; ++i) {
            const float xi = x[i];
            slot[i] = y[i] * s + xi;
            o[i] = y[i] * through - xi;
        }
    }
}

}  // namespace

void SGAllpass::processBlockDelay(const SGSignal& in, SGSignal& out) {
    processBlockDelayWith<float>(in, out, allpassRun);
}
