// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/lv2/LV2ContraptionMaker.h"

// Each char outside ASCII letters, digits and '_' becomes '_', byte by byte, so every byte of a
// multi-byte UTF-8 character gives its own '_': "Calf Reverb" gives "Calf_Reverb". An empty name
// gives "LV2".
std::string LV2ContraptionMaker::instanceBaseFor(const std::string& pluginName) {
    std::string base = pluginName;
    for (char& c : base) {
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!keep) c = '_';
    }
    return base.empty() ? std::string("LV2") : base;
}

// The static_cast holds because the base was just handed an LV2PluginType.
LV2ContraptionMaker::LV2ContraptionMaker(LV2PluginInfo info)
    : PluginContraptionMaker(std::make_unique<LV2PluginType>(info), kCategory,
                             info.className + " plug-in (LV2): " + info.name,
                             instanceBaseFor(info.name)),
      lv2_(static_cast<LV2PluginType&>(type())) {}
