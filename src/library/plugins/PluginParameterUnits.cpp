// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/PluginParameterUnits.h"

#include <cmath>

#include "params/SGTextIO.h"

std::string PluginParameterUnits::sampleText(double minimum, double maximum) const {
    std::string a = format(minimum), b = format(maximum);
    std::size_t width = std::max(a.size(), b.size());
    // The sample is made of zeros, as wide as the longest of the formatted ends and scale labels
    // plus one; "0 dB" and "20 dB" with no points give "000000".
    for (const auto& point : parameter_.scalePoints) width = std::max(width, point.second.size());
    return std::string(width + 1, '0');
}

std::string PluginParameterUnits::format(double value) const {
    for (const auto& [pointValue, label] : parameter_.scalePoints)
        if (std::fabs(pointValue - value) < 1e-4 && !label.empty()) return label;
    std::string text;
    switch (parameter_.display) {
        case PluginParameter::Display::Toggle:
            // Any value above zero counts as on.
            return value > 0.0 ? "on" : "off";
        case PluginParameter::Display::Integer:
        case PluginParameter::Display::Enumeration:
            // lround rounds halves away from zero, so 2.5 shows as 3.
            text = std::to_string(static_cast<long long>(std::lround(value)));
            break;
        case PluginParameter::Display::Normalised:
        case PluginParameter::Display::Continuous:
            text = SGTextIO::formatGeneral(value, 4);
            break;
    }
    return parameter_.unitSymbol.empty() ? text : text + " " + parameter_.unitSymbol;
}
