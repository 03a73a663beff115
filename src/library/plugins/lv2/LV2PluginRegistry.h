// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "library/plugins/PluginFormat.h"
#include "library/plugins/lv2/LV2ContraptionMaker.h"

// The LV2 format. The tree it gives is the "LV2 Plugins" submenu: one folder per plug-in
// class, plug-ins by name within it.
class LV2PluginRegistry : public PluginFormat {
public:
    static LV2PluginRegistry& instance();

    const char* category() const override;
    // LV2_PATH's folders, or the standard ones.
    std::vector<std::string> defaultFolders() const override;

    // Describes every plug-in of the folders, in a plug-in world of its own (the program's
    // loads only the bundles of plug-ins made). Any thread; touches no maker.
    static std::vector<LV2PluginInfo> scan(const std::vector<std::string>& folders);
    // Registers a maker per plug-in described whose URI can stand in a document and is no
    // other maker's name, and gives the menu's tree of every plug-in with a maker, those
    // registered before included. `folders` are those the descriptions came from.
    PluginFolder registerScanned(std::vector<LV2PluginInfo> plugins,
                                 const std::vector<std::string>& folders);
    // Both of the above.
    PluginFolder scanAndRegister(const std::vector<std::string>& folders) override;

    // The maker of one plug-in, registered now when it has none yet: the program's plug-in
    // world loads only the bundles that declare the URI (every bundle, when none declares it).
    // Null when no plug-in of the folders has the URI, or it cannot have a maker.
    LV2ContraptionMaker* registerPlugin(const std::string& uri,
                                        const std::vector<std::string>& folders);

    LV2ContraptionMaker* findMaker(const std::string& uri) const;

    // The menu caption of a plug-in: its name, and why it cannot be used when it cannot.
    static std::string captionFor(const LV2PluginInfo& info);

private:
    LV2PluginRegistry() = default;
    // Null when the URI cannot be kept in a document (said on standard error) or is taken.
    LV2ContraptionMaker* add(LV2PluginInfo info);
};
