// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave/VTTpdfDither.h"

#include <algorithm>
#include <cmath>

// xorshift32: cheap, and the same sequence on every machine.
double VTTpdfDither::uniform() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Multiplying by 2^-32 maps the state to [0, 1); xorshift never reaches zero from the non-zero
    // seed.
    return double(state_) * (1.0 / 4294967296.0);
}

std::int16_t VTTpdfDither::toSixteen(float x) {
    // The difference lies in (-1, 1) steps. For example, x = 0.5 gives 16384 + tpdf + 0.5, which
    // floors to 16383, 16384 or 16385.
    const double tpdf = uniform() - uniform();
    const double v = std::floor(double(x) * 32768.0 + tpdf + 0.5);
    if (std::isnan(v)) return 0;
    if (v < -32768.0) return -32768;
    return static_cast<std::int16_t>(std::min(v, 32767.0));
}
