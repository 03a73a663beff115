// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/filters/VTEqualiserSections.h"

#include <numbers>

#include "signal/SGStableValues.h"

// Every frequency is held between 0 and just below the Nyquist frequency and every gain within
// 120 dB: beyond them the sections' poles leave the unit circle, or the coefficients their range.

void VTShelfSection::setCutoff(double hertz) {
    hertz = SGStable::frequency(hertz);
    const double w0 = 2.0 * std::numbers::pi * hertz / SGSampleRate;
    cosW0 = std::cos(w0);
    sinW0 = std::sin(w0);
}

void VTShelfSection::setGain(double decibels) {
    decibels = SGStable::decibels(decibels);
    A = std::pow(10.0, decibels * 0.025);
    beta = std::sqrt(A * A + 1.0 - (A - 1.0) * (A - 1.0));
}

void VTShelfSection::lowShelf() {
    const double m = A + 1.0;
    const double r = (A - 1.0) * cosW0;
    const double h = beta * sinW0;
    const double n = m + r + h;
    b0 = A * (m - r + h) / n;
    b1 = 2.0 * A * (A - 1.0 - m * cosW0) / n;
    b2 = A * (m - r - h) / n;
    a1 = -2.0 * (A - 1.0 + m * cosW0) / n;
    a2 = (m + r - h) / n;
}

void VTShelfSection::highShelf() {
    const double m = A + 1.0;
    const double r = (A - 1.0) * cosW0;
    const double h = A * beta * sinW0;
    const double n = m - r + h;
    b0 = A * (m + r + h) / n;
    b1 = 2.0 * A * (-(A - 1.0) - m * cosW0) / n;
    b2 = A * (m + r - h) / n;
    a1 = -2.0 * (m * cosW0 - (A - 1.0)) / n;
    a2 = (m - r - h) / n;
}

void VTPeakSection::setCentre(double hertz) {
    hertz = SGStable::frequency(hertz);
    k = -std::cos(2.0 * std::numbers::pi * hertz / SGSampleRate);
}

void VTPeakSection::setBandwidth(double hertz) {
    // No band is narrower than a hertz: at none its poles would sit on the unit circle.
    hertz = SGStable::bounded(hertz, 1.0, SGStable::kMaxFrequency, 1.0);
    const double t = std::tan(std::numbers::pi * hertz / SGSampleRate);
    a = (1.0 - t) / (1.0 + t);
}

void VTPeakSection::setGain(double decibels) {
    G = std::pow(10.0, SGStable::decibels(decibels) * 0.05);
}

void VTPeakSection::update() {
    b0 = (a + 1.0 + G - a * G) / 2.0;
    b1 = (a + 1.0) * k;
    b2 = (a + 1.0 - G + a * G) / 2.0;
}
