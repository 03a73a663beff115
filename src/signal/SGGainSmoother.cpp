// SPDX-License-Identifier: GPL-3.0-or-later
#include "signal/SGGainSmoother.h"

#include <cmath>

// With w the cutoff in radians per sample, c = 2 - cos w and the pole is the root below 1 of p*p -
// 2cp + 1 = 0; a cutoff of 0 gives c = 1 and pole 1, a gain that never moves.
float SGGainSmoother::poleForCutoff(double cutoffHz, float rate) {
    double w = 6.2831852 * cutoffHz / rate;
    double c = 2.0 - std::cos(w);
    return static_cast<float>(c - std::sqrt(c * c - 1.0));
}

SGGainSmoother::SGGainSmoother(double cutoffHz) : sampleRate(static_cast<float>(SGSampleRate)) {
    setPole(poleForCutoff(cutoffHz, sampleRate));
}

void SGGainSmoother::applyTo(const SGSignal& input, SGSignal& output) {
    const float* in = input.samples();
    float* out = output.samples();
    const Glide<float> glide = this->glide();
    float g = current;
    // A steady gain makes each sample independent, one multiply each; otherwise every gain depends
    // on the one before and the recursion runs sample by sample.
    if (isSteady(glide, g)) {
        for (std::uint32_t i = 0; i < SGBlockSize; ++i) out[i] = g * in[i];
    } else {
        for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
            g = glide.next(g);
            out[i] = g * in[i];
        }
    }
    // Stores the block's last gain so the next block continues from it, flushing a tiny one to
    // exact zero.
    finishBlock(g);
}

void SGGainSmoother::addTo(const SGSignal& input, SGSignal& output) {
    const float* in = input.samples();
    float* out = output.samples();
    const Glide<float> glide = this->glide();
    float g = current;
    if (isSteady(glide, g)) {
        for (std::uint32_t i = 0; i < SGBlockSize; ++i) out[i] = out[i] + g * in[i];
    } else {
        for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
            g = glide.next(g);
            out[i] = out[i] + g * in[i];
        }
    }
    finishBlock(g);
}
