// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

class SGPropertyUnits;

// A value typed in the terms its units show it in: "-6 dB" for a gain, "50%" for a fraction,
// "< 30%" for a panning, "-1200 cents" for a transposition, plain numbers for the rest. The
// units' own words may be left out; a "." is the decimal separator, as everywhere else.
namespace VTTypedValue {

// The property value the text stands for; none when it holds no number (or, for a gain,
// "-oo").
std::optional<double> parse(const SGPropertyUnits* units, std::string_view text);

}  // namespace VTTypedValue
