// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <lilv/lilv.h>

#include <string>
#include <vector>

#include "library/plugins/lv2/LV2PluginInfo.h"

// The program's one lilv world: the metadata of every plug-in bundle found along the plug-in
// folders, kept for the whole run so that plug-ins can be created later. Loaded once, on the
// user-interface thread, before any plug-in maker is made.
class LV2World {
public:
    static LV2World& instance();
    // A world of its own, apart from the program's (to measure a scan).
    LV2World();
    ~LV2World();
    LV2World(const LV2World&) = delete;
    LV2World& operator=(const LV2World&) = delete;

    // The folders looked in: those of LV2_PATH (separated by ':') when it names any, else
    // ~/.lv2, /usr/local/lib/lv2, /usr/lib/lv2 and the multiarch /usr/lib/<triplet>/lv2.
    static std::vector<std::string> defaultFolders();
    static std::vector<std::string> foldersFrom(const char* lv2Path, const char* home);

    // Reads the metadata of every bundle in the folders (not the libraries) and describes each
    // plug-in, in URI order. A plug-in whose metadata is broken is left out with one line on
    // standard error; lilv's own complaints are kept off it. Later calls give nothing: the
    // world is loaded once.
    std::vector<LV2PluginInfo> scan(const std::vector<std::string>& folders);

    LilvWorld* world() const { return world_; }
    // The plug-in of a URI; null when none was found.
    const LilvPlugin* plugin(const std::string& uri) const;

    // The features the host gives every instance (or answers through its own calls); a plug-in
    // that requires any other is unavailable.
    static bool isSupportedFeature(const std::string& uri);

private:
    LV2PluginInfo describe(const LilvPlugin* plugin);
    void describePort(const LilvPlugin* plugin, const LilvPort* port, LV2PortInfo& info);
    static std::string classNameOf(const LilvPlugin* plugin);

    LilvWorld* world_;
    bool loaded_ = false;
    struct Nodes;
    Nodes* nodes_;
};
