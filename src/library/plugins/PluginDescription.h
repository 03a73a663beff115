// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "library/plugins/PluginParameter.h"

// What the program knows of one plug-in, whatever its format: enough to list it, make its
// maker and its properties, and tell whether it can be hosted.
struct PluginDescription {
    std::string id;      // the maker's name, kept in documents: a VST 2 library's name, an LV2 URI
    std::string name;    // the plug-in's own name
    std::string vendor;  // empty when the format tells none
    std::string className;  // "Reverb", "Instrument", ... ("Other" for none); empty when unknown
    std::string location;   // a VST 2 library file, an LV2 bundle's folder
    // The audio ports in order, by name (empty where the plug-in names none).
    std::vector<std::string> audioInputs, audioOutputs;
    int noteInputs = 0, noteOutputs = 0;
    std::vector<PluginParameter> parameters;
    // A VST 2 plug-in tells its vendor, ports and parameters only once it runs: its
    // description is complete after its first instance.
    bool complete = true;
    // Why the plug-in cannot be hosted; empty when it can.
    std::string unavailableReason;

    bool available() const { return unavailableReason.empty(); }
};
