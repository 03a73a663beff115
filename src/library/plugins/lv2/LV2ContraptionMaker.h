// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contraptions/VTContraptionMaker.h"
#include "library/plugins/lv2/LV2PluginInfo.h"
#include "library/plugins/lv2/LV2PortUnits.h"
#include "params/SGDynamicPropertyTable.h"

// The maker of one LV2 plug-in found by the scan. Its name, which documents store, is the
// plug-in's URI; its contraptions are named after the plug-in's name ("Calf_Reverb_1").
// Creating one instantiates the plug-in on the calling (user-interface) thread; a plug-in that
// cannot be hosted or refuses to start shows a message and creates nothing.
class LV2ContraptionMaker : public VTContraptionMaker {
public:
    static constexpr const char* kCategory = "LV2 Plugins";
    static constexpr std::int32_t kHelpTopic = 1025;

    explicit LV2ContraptionMaker(LV2PluginInfo info);

    // The plug-in's name with every character but letters, digits and '_' turned into '_'.
    static std::string instanceBaseFor(const std::string& pluginName);

    const std::string& instanceBaseName() const override { return instanceBase_; }
    std::string displayName() const override { return info_.name; }
    bool isAvailable() const override { return info_.available() && hasFreeName(); }
    std::unique_ptr<VTContraption> create(std::string_view requestedName) override;

    const LV2PluginInfo& info() const { return info_; }
    const SGDynamicPropertyTable::ClassInfo& classInfo() const { return classInfo_; }

private:
    void describePorts();

    LV2PluginInfo info_;
    std::string instanceBase_;
    std::vector<std::unique_ptr<LV2PortUnits>> units_;
    SGDynamicPropertyTable::ClassInfo classInfo_;
};
