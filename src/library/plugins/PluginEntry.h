// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// One plug-in of a plug-in menu (PluginFolder), whatever its format.
struct PluginEntry {
    std::string name;     // the menu caption (a VST 2 plug-in's maker name)
    std::string path;     // what finds the plug-in: a VST 2 library file, an LV2 plug-in's URI
    int makerIndex = -1;  // the factory's index of the plug-in's maker, once registered
};
