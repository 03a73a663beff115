// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "library/plugins/PluginContraptionMaker.h"
#include "library/plugins/PluginFolder.h"

// One plug-in format as the program finds its plug-ins: where it looks, the scan that makes a
// maker per plug-in found (registered with the factory after every other maker, for the whole
// run) and the tree of its "New" submenu. VSTPluginRegistry and LV2PluginRegistry are the two.
// User-interface thread.
class PluginFormat {
public:
    virtual ~PluginFormat() = default;
    PluginFormat(const PluginFormat&) = delete;
    PluginFormat& operator=(const PluginFormat&) = delete;

    // The factory's category of the format's makers, and the caption of its submenu.
    virtual const char* category() const = 0;
    // The folders looked in by default, in order.
    virtual std::vector<std::string> defaultFolders() const = 0;
    // Finds the plug-ins of `folders`, registers a maker for each one that can have one and
    // gives the submenu's tree, each entry with its maker's index.
    virtual PluginFolder scanAndRegister(const std::vector<std::string>& folders) = 0;

    int makerCount() const { return static_cast<int>(makers_.size()); }
    // The maker of a plug-in registered here, by its id (the maker's name); none otherwise.
    PluginContraptionMaker* findMaker(const std::string& id) const;

protected:
    PluginFormat() = default;
    // Registers the maker with the factory and keeps it; gives its index.
    int adopt(std::unique_ptr<PluginContraptionMaker> maker);

private:
    std::vector<std::unique_ptr<PluginContraptionMaker>> makers_;
};
