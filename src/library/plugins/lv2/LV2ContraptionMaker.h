// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "library/plugins/PluginContraptionMaker.h"
#include "library/plugins/lv2/LV2PluginType.h"

// The maker of one LV2 plug-in found by the scan (LV2PluginType). Its name, which documents
// store, is the plug-in's URI; its contraptions are named after the plug-in's name
// ("Calf_Reverb_1").
class LV2ContraptionMaker : public PluginContraptionMaker {
public:
    static constexpr const char* kCategory = "LV2 Plugins";

    explicit LV2ContraptionMaker(LV2PluginInfo info);

    // The plug-in's name with every character but letters, digits and '_' turned into '_'.
    static std::string instanceBaseFor(const std::string& pluginName);

    const LV2PluginInfo& info() const { return lv2_.info(); }

private:
    LV2PluginType& lv2_;
};
