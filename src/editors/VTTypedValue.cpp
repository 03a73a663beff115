// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/VTTypedValue.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "params/SGPropertyUnits.h"

namespace {

// The first number in the text, with its sign.
std::optional<double> firstNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && !std::isdigit(static_cast<unsigned char>(text[at])) &&
           text[at] != '-' && text[at] != '+' && text[at] != '.')
        ++at;
    const std::string rest(text.substr(at));
    char* end = nullptr;
    const double v = std::strtod(rest.c_str(), &end);
    if (end == rest.c_str() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<double> panning(std::string_view text) {
    // "  ><  " is the centre; "<" marks the left, ">" the right, as a minus sign does the left.
    const bool left = text.find('<') != std::string_view::npos;
    const bool right = text.find('>') != std::string_view::npos;
    std::optional<double> n = firstNumber(text);
    if (!n) return left && right ? std::optional<double>(0.5) : std::nullopt;
    double percent = std::fabs(*n);
    if (left || (!right && *n < 0)) percent = -percent;
    return (100.0 + percent) / 200.0;
}

}  // namespace

std::optional<double> VTTypedValue::parse(const SGPropertyUnits* units, std::string_view text) {
    if (dynamic_cast<const SGPanningUnits*>(units)) return panning(text);
    if (dynamic_cast<const SGGainUnits*>(units) && text.find("-oo") != std::string_view::npos)
        return 0.0;
    const std::optional<double> n = firstNumber(text);
    if (!n) return std::nullopt;
    if (dynamic_cast<const SGGainUnits*>(units)) return std::pow(10.0, *n / 20.0);
    if (dynamic_cast<const SGFractionUnits*>(units)) return *n / 100.0;
    // The cents of the ratio, as the units count them.
    if (dynamic_cast<const SGTranspositionUnits*>(units)) return std::pow(1.000577789507, *n);
    return n;
}
