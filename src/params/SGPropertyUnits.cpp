// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/SGPropertyUnits.h"

#include <cmath>
#include <cstdio>

#include "params/SGTextIO.h"

// Each units class gets one function-local static instance, built on the first call. Every caller
// shares its pointer.
#define SG_UNITS_INSTANCE(Name)            \
    const Name* Name::instance() {         \
        static const Name units;           \
        return &units;                     \
    }

SG_UNITS_INSTANCE(SGAbstractUnits)
SG_UNITS_INSTANCE(SGVolumeUnits)
SG_UNITS_INSTANCE(SGFrequencyUnits)
SG_UNITS_INSTANCE(SGGainUnits)
SG_UNITS_INSTANCE(SGDecibelUnits)
SG_UNITS_INSTANCE(SGFractionUnits)
SG_UNITS_INSTANCE(SGPanningUnits)
SG_UNITS_INSTANCE(SGTranspositionUnits)
SG_UNITS_INSTANCE(SGTimeMillisecondsUnits)
SG_UNITS_INSTANCE(SGTimeSecondsUnits)

#undef SG_UNITS_INSTANCE

namespace {

using SGTextIO::formatFixed;

// "%+.2f": the sign is always shown.
std::string signedFixed2(double v) {
    std::string s = formatFixed(v, 2);
    // A "+" is added unless the text is already negative: 1.5 gives "+1.50".
    return (s.empty() || s[0] == '-') ? s : "+" + s;
}

// Whole numbers shown by the units stay inside the integer range whatever the value.
long long clampedWhole(double v) {
    // The negated comparisons also catch NaN, which maps to the low bound.
    if (!(v > -1e15)) return -1000000000000000LL;
    if (!(v < 1e15)) return 1000000000000000LL;
    return static_cast<long long>(v);
}

std::string rightAligned3(long long n) {
    char buffer[32];
    // Pads to at least three characters: 5 gives "  5".
    std::snprintf(buffer, sizeof buffer, "%3lld", n);
    return buffer;
}

}  // namespace

std::string SGAbstractUnits::format(double v) const { return formatFixed(v, 2); }
std::string SGAbstractUnits::sampleText(double, double max) const { return format(max); }

std::string SGVolumeUnits::format(double v) const { return formatFixed(v, 2); }
std::string SGVolumeUnits::sampleText(double, double max) const { return format(max); }

std::string SGFrequencyUnits::format(double v) const { return formatFixed(v, 2) + " Hz"; }
std::string SGFrequencyUnits::sampleText(double, double max) const { return format(max); }

std::string SGGainUnits::format(double v) const {
    // Converts an amplitude ratio to decibels: 2 gives "+6.02 dB". A ratio of zero or less has no
    // logarithm and shows as "-oo dB".
    if (v > 0) return signedFixed2(20.0 * std::log10(v)) + " dB";
    return "-oo dB";
}
std::string SGGainUnits::sampleText(double, double) const { return "+999.99 db"; }

std::string SGDecibelUnits::format(double v) const { return signedFixed2(v) + " dB"; }
std::string SGDecibelUnits::sampleText(double min, double max) const {
    // Uses the end with the longer text. For min -60 and max 12 that is "-60.00 dB". For min -6
    // and max 24 it is "-24.00 dB".
    return -max > min ? format(min) : format(-max);
}

std::string SGFractionUnits::format(double v) const {
    // Rounds half up to a whole percent: 0.256 gives "26%".
    return std::to_string(clampedWhole(std::floor(v * 100.0 + 0.5))) + "%";
}
std::string SGFractionUnits::sampleText(double, double) const { return "100%"; }

std::string SGPanningUnits::format(double v) const {
    // a counts half-percents of pan. v 0.25 gives 50, shown as "<  50%". v 0.5 gives 100, shown as
    // the centre mark. v 1 gives 200, shown as "100% >".
    long long a = clampedWhole(v * 200.0);
    if (a < 100) return "< " + rightAligned3(100 - a) + "%";
    if (a == 100) return "  ><  ";
    return rightAligned3(a - 100) + "% >";
}
std::string SGPanningUnits::sampleText(double, double) const { return "< 999%"; }

std::string SGTranspositionUnits::format(double v) const {
    // The ratio in cents; a ratio of zero or less has none and shows as the lowest value.
    double cents = v > 0 ? std::floor(std::log(v) / std::log(1.000577789507) + 0.5) : -1e15;
    // A ratio of 2 gives "1200 cents".
    return std::to_string(clampedWhole(cents)) + " cents";
}
std::string SGTranspositionUnits::sampleText(double min, double max) const {
    // A downward ratio is mirrored above 1 before comparing. For min 0.25 and max 2, m is 4, which
    // is above max, so the sample uses min, which gives "-2400 cents".
    double m = min >= 1 ? min : 1.0 / min;
    return max > m ? format(max) : format(min);
}

// Six decimals, so a 1000 ms maximum samples as "1000.000000 ms".
std::string SGTimeMillisecondsUnits::format(double v) const { return formatFixed(v, 6) + " ms"; }
std::string SGTimeMillisecondsUnits::sampleText(double, double max) const { return format(max); }

std::string SGTimeSecondsUnits::format(double v) const { return formatFixed(v, 6) + " secs"; }
std::string SGTimeSecondsUnits::sampleText(double, double max) const { return format(max); }
