// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/lv2/LV2PluginRegistry.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTNameToken.h"
#include "library/plugins/VSTPluginScan.h"
#include "library/plugins/lv2/LV2World.h"

LV2PluginRegistry& LV2PluginRegistry::instance() {
    // Reached first after the factory, so it goes before the factory at the end of the run.
    static LV2PluginRegistry registry;
    return registry;
}

std::string LV2PluginRegistry::captionFor(const LV2PluginInfo& info) {
    if (info.available()) return info.name;
    return info.name + " (unavailable: " + info.unavailableReason + ")";
}

VSTPluginFolder LV2PluginRegistry::scanAndRegister(const std::vector<std::string>& folders) {
    VTContraptionFactory& factory = VTContraptionFactory::instance();
    std::map<std::string, VSTPluginFolder> classes;
    for (LV2PluginInfo& info : LV2World::instance().scan(folders)) {
        if (!VTNameToken::isUsable(info.uri)) {
            std::fprintf(stderr, "LV2: skipped the plug-in %s: its URI cannot be kept in a document\n",
                         info.uri.c_str());
            continue;
        }
        if (factory.findMaker(info.uri) != nullptr) continue;
        VSTPluginFolder& folder = classes[info.className];
        folder.name = info.className;
        std::string caption = captionFor(info);
        auto maker = std::make_unique<LV2ContraptionMaker>(std::move(info));
        const int index = factory.registerMaker(*maker);
        folder.plugins.push_back({caption, maker->name(), index});
        makers_.push_back(std::move(maker));
    }
    VSTPluginFolder top;
    for (auto& [name, folder] : classes) {
        std::sort(folder.plugins.begin(), folder.plugins.end(),
                  [](const VSTPluginEntry& a, const VSTPluginEntry& b) {
                      return VSTPluginScan::captionLess(a.name, b.name);
                  });
        top.folders.push_back(std::move(folder));
    }
    std::sort(top.folders.begin(), top.folders.end(),
              [](const VSTPluginFolder& a, const VSTPluginFolder& b) {
                  return VSTPluginScan::captionLess(a.name, b.name);
              });
    return top;
}

LV2ContraptionMaker* LV2PluginRegistry::findMaker(const std::string& uri) const {
    for (const auto& m : makers_)
        if (m->name() == uri) return m.get();
    return nullptr;
}
