// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <utility>
#include <vector>

// One parameter of a plug-in, as its format describes it: what becomes a property of its
// contraptions and a row of its generic editor.
struct PluginParameter {
    // How the value shows: a plug-in's own 0 ... 1 scale with two decimals (VST 2, whose
    // plug-ins show their values themselves), a number with the unit, a whole number, on/off,
    // or one of the labelled values.
    enum class Display { Normalised, Continuous, Integer, Toggle, Enumeration };

    std::string name;  // unique within the plug-in: properties are found by name
    double minimum = 0.0;
    double maximum = 1.0;
    double defaultValue = 0.0;
    std::string unitSymbol;  // shown after the value ("dB", "Hz"); empty for none
    Display display = Display::Normalised;
    std::vector<std::pair<float, std::string>> scalePoints;  // by value
};
