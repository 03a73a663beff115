// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Rounds samples finer than 16 bits (full scale ±1) to 16 bits after adding the difference of
// two uniform values of one step each, so the error of the reduction is noise rather than
// distortion. The generator starts from the same state for every file, so a file always loads
// to the same samples.
class VTTpdfDither {
public:
    static constexpr std::uint32_t kSeed = 0x9E3779B9u;

    // Back to the state every file starts from.
    void restart() { state_ = kSeed; }

    // Beyond full scale (a float file, a filter's overshoot) it clips; NaN plays as silence.
    std::int16_t toSixteen(float x);

private:
    double uniform();

    std::uint32_t state_ = kSeed;
};
