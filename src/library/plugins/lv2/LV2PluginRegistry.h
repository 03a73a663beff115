// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "library/plugins/VSTPluginFolder.h"
#include "library/plugins/lv2/LV2ContraptionMaker.h"

// Keeps the makers of the LV2 plug-ins for the whole run and registers them with the factory.
// The tree it gives is the "LV2 Plugins" submenu: one folder per plug-in class, plug-ins by
// name within it.
class LV2PluginRegistry {
public:
    static LV2PluginRegistry& instance();

    LV2PluginRegistry(const LV2PluginRegistry&) = delete;
    LV2PluginRegistry& operator=(const LV2PluginRegistry&) = delete;

    // Scans the folders (once: the plug-in world is loaded once per run) and registers a
    // maker per plug-in whose URI can stand in a document and is no other maker's name.
    VSTPluginFolder scanAndRegister(const std::vector<std::string>& folders);

    int makerCount() const { return static_cast<int>(makers_.size()); }
    LV2ContraptionMaker* findMaker(const std::string& uri) const;

    // The menu caption of a plug-in: its name, and why it cannot be used when it cannot.
    static std::string captionFor(const LV2PluginInfo& info);

private:
    LV2PluginRegistry() = default;

    std::vector<std::unique_ptr<LV2ContraptionMaker>> makers_;
};
