// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// Which bundle declares which plug-in, read from nothing but the bundles' manifest.ttl files:
// every subject the manifest says is an lv2:Plugin. Reading the manifests costs a small part
// of what loading the plug-in world costs (every description of every plug-in, the LV2
// vocabularies' own bundles, the classes), so a patch that names a few plug-ins loads only
// their bundles.
// Any thread; one index is used by one thread at a time.
class LV2ManifestIndex {
public:
    // Reads the manifest of every folder inside each of `folders` (the bundles, as lilv finds
    // them). A manifest that cannot be read or parsed adds what was read before the fault.
    explicit LV2ManifestIndex(const std::vector<std::string>& folders);

    // The bundle folders (ending in '/') whose manifests declare the plug-in, in the order of
    // the plug-in folders; empty when none does.
    std::vector<std::string> bundlesOf(std::string_view pluginUri) const;
    int bundleCount() const { return bundleCount_; }

private:
    void readBundle(const std::string& bundle);

    std::multimap<std::string, std::string, std::less<>> bundlesByPlugin_;
    int bundleCount_ = 0;
};
