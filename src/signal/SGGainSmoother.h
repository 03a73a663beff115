// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bit>
#include <cstdint>

#include "signal/SGSignal.h"
#include "signal/SGStableValues.h"

// One-pole smoother for a gain, so that a change of a gain parameter fades in over a few
// milliseconds instead of clicking. The pole comes from a cutoff in hertz.
struct SGGainSmoother {
    float sampleRate;
    float current = 0.0f;
    float target = 0.0f;
    float pole;
    float inputGain;

    explicit SGGainSmoother(double cutoffHz);

    // The pole of a one-pole low-pass at the given cutoff, as every smoother of the program
    // computes it (also used by processors that keep their own smoothing state).
    static float poleForCutoff(double cutoffHz, float sampleRate);

    void setPole(float p) {
        pole = p;
        inputGain = 1.0f - p;
    }

    // The gain glides only towards a finite value; once there it would never leave.
    void setTarget(double value) { target = static_cast<float>(SGStable::gain(value)); }

    // One block's glide, in values a loop can keep in registers: the gain one sample after g is
    // drive + pole * g. Callers that fuse the smoothing into their own loop carry g in a local
    // from current and hand the last value to finishBlock. F is a float, or a vector of floats
    // with one smoother per lane. Any thread.
    template <class F>
    struct Glide {
        F drive;
        F pole;
        F next(F g) const { return drive + pole * g; }
    };
    Glide<float> glide() const { return {inputGain * target, pole}; }
    // True when the gain no longer moves: the step from g gives g again, bit for bit, so every
    // later step does too, and a block may take g as a constant (and vectorise).
    static bool isSteady(const Glide<float>& glide, float g) {
        return std::bit_cast<std::uint32_t>(glide.next(g)) == std::bit_cast<std::uint32_t>(g);
    }
    void finishBlock(float g) {
        current = g;
        settle();
    }

    // output[i] = smoothed gain * input[i]; input and output may be the same block.
    void applyTo(const SGSignal& input, SGSignal& output);
    // output[i] += smoothed gain * input[i].
    void addTo(const SGSignal& input, SGSignal& output);

private:
    void settle() {
        // A faded-out gain settles at exact silence instead of sinking into denormals.
        if (current < 1e-7f && current > -1e-8f) current = 0.0f;
    }
};
