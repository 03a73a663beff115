// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/lv2/LV2PortUnits.h"

#include <cmath>

#include "params/SGTextIO.h"

// Returns all zeros, one wider than the widest of the formatted bounds and every scale label:
// bounds formatted as 5 and 3 characters and a label "Medium" give seven zeros.
std::string LV2PortUnits::sampleText(double minimum, double maximum) const {
    std::string a = format(minimum), b = format(maximum);
    std::size_t width = std::max(a.size(), b.size());
    for (const auto& point : port_.scalePoints) width = std::max(width, point.second.size());
    return std::string(width + 1, '0');
}

std::string LV2PortUnits::format(double value) const {
    // A scale point within 1e-4 of the value shows its label, with no unit, whatever the display.
    for (const auto& [pointValue, label] : port_.scalePoints)
        if (std::fabs(pointValue - value) < 1e-4 && !label.empty()) return label;
    std::string text;
    switch (port_.display) {
        case LV2PortInfo::Display::Toggle:
            return value > 0.0 ? "on" : "off";
        case LV2PortInfo::Display::Integer:
        case LV2PortInfo::Display::Enumeration:
            // lround takes halves away from zero, so 2.5 shows as 3 and -2.5 as -3.
            text = std::to_string(static_cast<long long>(std::lround(value)));
            break;
        case LV2PortInfo::Display::Continuous:
            text = SGTextIO::formatGeneral(value, 4);
            break;
    }
    return port_.unitSymbol.empty() ? text : text + " " + port_.unitSymbol;
}
