// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

#include "signal/SGLanes.h"
#include "signal/SGSignal.h"

// The second-order sections of the parametric equaliser. Coefficients are doubles, computed
// only when a setting changes; the running state of each channel is kept in single precision.

// What a section remembers between samples: the last two inputs and outputs. F is a float, or
// a vector of floats with one section per lane.
template <class F>
struct VTBiquadStateOf {
    F x1{};
    F x2{};
    F y1{};
    F y2{};
};
using VTBiquadState = VTBiquadStateOf<float>;

// A shelf's coefficients as a step takes them: doubles, or lanes of doubles.
template <class D>
struct VTShelfTaps {
    D b0, b1, b2, a1, a2;
};

// A peaking band's coefficients as a step takes them.
template <class D>
struct VTPeakTaps {
    D b0, b1, b2, a;
};

// One sample through a shelf. Any thread.
template <class F, class D>
F vtShelfStep(const VTShelfTaps<D>& k, VTBiquadStateOf<F>& s, F x) {
    const F y = sgNarrow(k.b0 * sgWiden(x) + k.b1 * sgWiden(s.x1) + k.b2 * sgWiden(s.x2) -
                         k.a1 * sgWiden(s.y1) - k.a2 * sgWiden(s.y2));
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

// One sample through a peaking band; x1 - y1 is taken in single precision. Any thread.
template <class F, class D>
F vtPeakStep(const VTPeakTaps<D>& k, VTBiquadStateOf<F>& s, F x) {
    const F y = sgNarrow(k.b0 * sgWiden(x) + k.b1 * sgWiden(s.x1 - s.y1) + k.b2 * sgWiden(s.x2) -
                         k.a * sgWiden(s.y2));
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

// A shelving section. The cutoff and the gain are stored separately, so a change of one reuses
// the other; lowShelf() or highShelf() then derives the coefficients from both.
struct VTShelfSection {
    double A = 1.0;
    double beta = std::sqrt(2.0);
    double cosW0 = std::cos(2764.601535159018 / SGSampleRate);
    double sinW0 = std::sin(2764.601535159018 / SGSampleRate);
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    void setCutoff(double hertz);
    void setGain(double decibels);
    void lowShelf();
    void highShelf();
    VTShelfTaps<double> taps() const { return {b0, b1, b2, a1, a2}; }
};

// A peaking band built round an all-pass: k tunes its centre, a its bandwidth, G is the linear
// gain at the centre. The denominator is 1 + b1 z^-1 + a z^-2.
struct VTPeakSection {
    double a = 0.0;
    double k = 0.0;
    double G = 1.0;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;

    void setCentre(double hertz);
    void setBandwidth(double hertz);
    void setGain(double decibels);
    void update();
    VTPeakTaps<double> taps() const { return {b0, b1, b2, a}; }
};
