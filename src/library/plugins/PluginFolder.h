// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "library/plugins/PluginEntry.h"

// What a plug-in scan found, as the main window's "VST Plugins" and "LV2 Plugins" submenus
// show it: each folder with its sub-folders first and its plug-ins after them, both groups
// sorted by caption. Only folders that hold a plug-in somewhere below them are kept.
struct PluginFolder {
    std::string name;  // the folder's own name; empty for the top
    std::vector<PluginFolder> folders;
    std::vector<PluginEntry> plugins;

    bool empty() const { return folders.empty() && plugins.empty(); }
    // Puts this folder's own sub-folders and plug-ins in menu order (not those below them);
    // the order of equal captions is kept.
    void sortByCaption();

    // The menu order of two captions: case-insensitive, with the exact text breaking ties so
    // that the order never depends on how the file system lists a folder.
    static bool captionLess(const std::string& a, const std::string& b);
};
