// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/VSTPluginRegistry.h"

#include "contraptions/VTContraptionFactory.h"
#include "library/plugins/VSTContraptionMaker.h"
#include "library/plugins/VSTPluginScan.h"

VSTPluginRegistry& VSTPluginRegistry::instance() {
    // Reached first after the factory, so it goes before the factory at the end of the run.
    static VSTPluginRegistry registry;
    return registry;
}

const char* VSTPluginRegistry::category() const { return VSTContraptionMaker::kCategory; }

std::vector<std::string> VSTPluginRegistry::defaultFolders() const {
    return VSTPluginScan::defaultFolders();
}

PluginFolder VSTPluginRegistry::scanAndRegister(const std::vector<std::string>& roots) {
    VTContraptionFactory& factory = VTContraptionFactory::instance();
    // The predicate makes the scan leave out any name the factory already finds a maker for, so
    // registering below cannot clash with an existing name.
    PluginFolder top = VSTPluginScan::scan(
        roots, [&factory](const std::string& name) { return factory.findMaker(name) != nullptr; });
    // Registration follows the scan, so the tree handed back already carries each entry's
    // makerIndex for the menu.
    registerFolder(top);
    return top;
}

void VSTPluginRegistry::registerFolder(PluginFolder& folder) {
    // Depth first, sub-folders before the folder's own plug-ins: makers are adopted in the same
    // order the menu lists them, and each entry keeps the index adopt gives.
    for (PluginFolder& sub : folder.folders) registerFolder(sub);
    for (PluginEntry& entry : folder.plugins)
        entry.makerIndex = adopt(std::make_unique<VSTContraptionMaker>(entry.name, entry.path));
}
