// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

#include "signal/SGConstants.h"

// Limits for what processors derive from property values. A property keeps whatever value a
// document, a controller or an editor gives it; what a processor computes from it (a feedback
// gain, a filter frequency, a linear gain) stays where the arithmetic is stable and finite.
// Within the ranges the editors offer these give the value back unchanged, so every result
// there stays exactly as it was.
namespace SGStable {

// Largest magnitude of a feedback gain: a loop with this gain still dies away.
inline constexpr double kMaxFeedback = 0.9999;
// Largest magnitude of a linear gain, and the decibels that give it.
inline constexpr double kMaxGain = 1.0e6;
inline constexpr double kMaxDecibels = 120.0;
// Highest filter frequency in hertz: just below the Nyquist frequency.
inline constexpr double kMaxFrequency = SGSampleRate * 0.49;

// v held within lo ... hi; not-a-number gives `otherwise`.
inline double bounded(double v, double lo, double hi, double otherwise) {
    if (std::isnan(v)) return otherwise;
    return v < lo ? lo : (v > hi ? hi : v);
}

inline double feedback(double g) { return bounded(g, -kMaxFeedback, kMaxFeedback, 0.0); }
inline double gain(double g) { return bounded(g, -kMaxGain, kMaxGain, 0.0); }
inline double decibels(double db) { return bounded(db, -kMaxDecibels, kMaxDecibels, 0.0); }
inline double frequency(double hz) { return bounded(hz, 0.0, kMaxFrequency, 0.0); }

}  // namespace SGStable
