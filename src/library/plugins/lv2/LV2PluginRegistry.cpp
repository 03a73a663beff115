// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/lv2/LV2PluginRegistry.h"

#include <cstdio>
#include <map>
#include <optional>

#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTNameToken.h"
#include "library/plugins/lv2/LV2World.h"

LV2PluginRegistry& LV2PluginRegistry::instance() {
    // Reached first after the factory, so it goes before the factory at the end of the run.
    static LV2PluginRegistry registry;
    return registry;
}

const char* LV2PluginRegistry::category() const { return LV2ContraptionMaker::kCategory; }

std::vector<std::string> LV2PluginRegistry::defaultFolders() const {
    return LV2World::defaultFolders();
}

// Gives just the name for a usable plug-in; otherwise it appends the reason, so a plug-in named
// "Echo" with reason "r" reads "Echo (unavailable: r)".
std::string LV2PluginRegistry::captionFor(const LV2PluginInfo& info) {
    if (info.available()) return info.name;
    return info.name + " (unavailable: " + info.unavailableReason + ")";
}

// The world made here is destroyed when scan returns, so only the returned descriptions outlive it
// and the program's world gains nothing from the scan.
std::vector<LV2PluginInfo> LV2PluginRegistry::scan(const std::vector<std::string>& folders) {
    LV2World world;
    return world.scan(folders);
}

// The checks run in order: a URI that cannot stand in a document is reported and refused, then a
// URI already registered is refused without a message.
LV2ContraptionMaker* LV2PluginRegistry::add(LV2PluginInfo info) {
    VTContraptionFactory& factory = VTContraptionFactory::instance();
    if (!VTNameToken::isUsable(info.uri)) {
        std::fprintf(stderr, "LV2: skipped the plug-in %s: its URI cannot be kept in a document\n",
                     info.uri.c_str());
        return nullptr;
    }
    // This asks the factory rather than this format, so any maker already registered under this
    // URI blocks the new one.
    if (factory.findRegisteredMaker(info.uri) != nullptr) return nullptr;
    auto maker = std::make_unique<LV2ContraptionMaker>(std::move(info));
    // The pointer is taken before the move, since maker holds nothing afterwards.
    LV2ContraptionMaker* kept = maker.get();
    adopt(std::move(maker));
    return kept;
}

PluginFolder LV2PluginRegistry::registerScanned(std::vector<LV2PluginInfo> plugins,
                                                const std::vector<std::string>& folders) {
    // The program's world is told the folders the descriptions came from before any maker of them
    // is made.
    LV2World::instance().useFolders(folders);
    std::map<std::string, PluginFolder> classes;
    for (LV2PluginInfo& info : plugins) {
        // One registered before (a document named it) keeps its maker and joins the menu.
        LV2ContraptionMaker* maker = findMaker(info.uri);
        // These are copied here because add may move info away just below.
        const std::string className = info.className;
        const std::string caption = captionFor(info);
        if (maker == nullptr) maker = add(std::move(info));
        // Skipping before classes[className] keeps a class whose plug-ins were all refused from
        // getting an empty folder.
        if (maker == nullptr) continue;
        PluginFolder& folder = classes[className];
        folder.name = className;
        folder.plugins.push_back({caption, maker->name(), maker->index()});
    }
    PluginFolder top;
    // The map gives classes in key order, but each folder's plug-ins, and then the folders
    // themselves, are still sorted by caption.
    for (auto& [name, folder] : classes) {
        folder.sortByCaption();
        top.folders.push_back(std::move(folder));
    }
    top.sortByCaption();
    return top;
}

PluginFolder LV2PluginRegistry::scanAndRegister(const std::vector<std::string>& folders) {
    return registerScanned(scan(folders), folders);
}

LV2ContraptionMaker* LV2PluginRegistry::registerPlugin(const std::string& uri,
                                                       const std::vector<std::string>& folders) {
    // An existing maker is returned without asking the program's world to load anything.
    if (LV2ContraptionMaker* known = findMaker(uri)) return known;
    std::optional<LV2PluginInfo> info = LV2World::instance().find(uri, folders);
    return info ? add(std::move(*info)) : nullptr;
}

LV2ContraptionMaker* LV2PluginRegistry::findMaker(const std::string& uri) const {
    // The cast relies on this format adopting only LV2ContraptionMaker objects, as add does.
    return static_cast<LV2ContraptionMaker*>(PluginFormat::findMaker(uri));
}
