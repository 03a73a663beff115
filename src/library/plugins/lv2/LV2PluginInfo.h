// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "library/plugins/PluginParameter.h"

// What the scan reads of one plug-in's metadata: enough to list it, describe its properties
// and decide whether it can be hosted, without loading its library.
struct LV2PortInfo {
    enum class Type { Audio, CV, Control, Atom, Other };
    // A control port shows as the parameter it becomes (never Normalised).
    using Display = PluginParameter::Display;

    std::uint32_t index = 0;
    Type type = Type::Other;
    bool input = true;
    bool optional = false;  // lv2:connectionOptional
    std::string symbol;
    std::string name;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    std::string unitSymbol;  // shown after the value ("dB", "Hz"); empty for none
    Display display = Display::Continuous;
    std::vector<std::pair<float, std::string>> scalePoints;  // by value
    bool midiEvents = false;    // an atom port that takes MIDI events
    bool timePosition = false;  // an atom port that takes time:Position
    std::uint32_t minimumBufferSize = 0;  // rsz:minimumSize, bytes
};

struct LV2PluginInfo {
    std::string uri;
    std::string name;
    std::string vendor;     // the author's name; empty when the metadata gives none
    std::string className;  // "Reverb", "Instrument", ... ("Other" for none)
    std::string bundle;     // the folder of the bundle it was found in, ending in '/'
    std::vector<LV2PortInfo> ports;
    // Why the plug-in cannot be hosted (a required feature not offered, a port of a kind the
    // host does not know); empty when it can.
    std::string unavailableReason;

    bool available() const { return unavailableReason.empty(); }
};
