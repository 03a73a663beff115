// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "library/plugins/PluginContraptionMaker.h"
#include "library/plugins/VSTPluginType.h"

// The maker of one VST 2 plug-in library found by the scan (VSTPluginType): contraptions
// numbered after the maker's name, which is the library's.
class VSTContraptionMaker : public PluginContraptionMaker {
public:
    static constexpr const char* kCategory = "VST Plugins";

    // The maker's name for a library file name: without ".so", blanks (and any other
    // whitespace, which names never hold) replaced by "_".
    static std::string makerNameFor(std::string_view fileName);

    VSTContraptionMaker(std::string name, std::string path);

    const std::string& path() const { return vst_.path(); }
    bool isLoaded() const { return vst_.isLoaded(); }

private:
    VSTPluginType& vst_;
};
