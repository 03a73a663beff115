// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <lilv/lilv.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "library/plugins/lv2/LV2PluginInfo.h"

class LV2ManifestIndex;

// A lilv world: the metadata of the plug-in bundles found along the plug-in folders. The
// program's own (instance()) is used on the user-interface thread and kept for the whole run so
// that plug-ins can be created later; it loads only the bundles of the plug-ins asked for
// (find, pluginOf). The list of every plug-in is made in a world of its own (scan), which any
// thread may do.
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

    // Describes the plug-in of a URI, loading only the bundles whose manifests declare it; a
    // URI no manifest declares (a plug-in of a dynamic manifest, say) is looked for in every
    // bundle of the folders. None when no bundle has it or its metadata is broken (said in one
    // line, as the scan says it). The folders of the first call are this world's for good.
    std::optional<LV2PluginInfo> find(const std::string& uri,
                                      const std::vector<std::string>& folders);
    // The folders to look in when a plug-in is not where its description says, unless this
    // world has folders already.
    void useFolders(const std::vector<std::string>& folders) {
        if (folders_.empty()) folders_ = folders;
    }
    // The plug-in a description was made from, its bundle loaded first when this world has not
    // loaded it yet; null when it is no longer there.
    const LilvPlugin* pluginOf(const LV2PluginInfo& info);

    LilvWorld* world() const { return world_; }
    // The plug-in of a URI among the bundles loaded; null when none was found.
    const LilvPlugin* plugin(const std::string& uri) const;

    // The bundles loaded one by one (each ending in '/'), and whether every bundle of the
    // folders has been loaded.
    const std::set<std::string>& loadedBundles() const { return bundles_; }
    bool loadedEverything() const { return loaded_; }

    // The features the host gives every instance (or answers through its own calls); a plug-in
    // that requires any other is unavailable.
    static bool isSupportedFeature(const std::string& uri);

private:
    void loadEverything(const std::vector<std::string>& folders);
    void loadBundle(const std::string& bundle);
    LV2PluginInfo describe(const LilvPlugin* plugin);
    void describePort(const LilvPlugin* plugin, const LilvPort* port, LV2PortInfo& info);
    static std::string classNameOf(const LilvPlugin* plugin);

    LilvWorld* world_;
    bool loaded_ = false;
    bool scanned_ = false;
    std::vector<std::string> folders_;
    std::unique_ptr<LV2ManifestIndex> index_;
    std::set<std::string> bundles_;
    struct Nodes;
    Nodes* nodes_;
};
