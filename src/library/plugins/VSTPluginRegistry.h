// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "library/plugins/PluginFormat.h"

// The VST 2 format: the scan of the plug-in folders (VSTPluginScan) makes one maker per library
// found. A plug-in whose name another maker already has is left out, since documents find
// makers by name.
class VSTPluginRegistry : public PluginFormat {
public:
    static VSTPluginRegistry& instance();

    const char* category() const override;
    std::vector<std::string> defaultFolders() const override;
    // The tree keeps the folders' own structure.
    PluginFolder scanAndRegister(const std::vector<std::string>& roots) override;

private:
    VSTPluginRegistry() = default;
    void registerFolder(PluginFolder& folder);
};
