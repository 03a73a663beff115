// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "contraptions/VTContraptionMaker.h"
#include "library/plugins/PluginProperties.h"
#include "library/plugins/PluginType.h"

// The maker of one plug-in's contraptions, whatever its format: its name is the plug-in's id
// (which documents keep), its properties the plug-in's parameters (described once, shared by
// every contraption), and creating a contraption instantiates the plug-in through its
// PluginType on the calling (user-interface) thread. A plug-in that cannot be made has told
// the user why, and nothing is created. The formats' makers (VSTContraptionMaker,
// LV2ContraptionMaker) only choose the type, the category and the hint.
class PluginContraptionMaker : public VTContraptionMaker {
public:
    // Every plug-in's help page.
    static constexpr std::int32_t kHelpTopic = 1025;

    // `hint` is the patcher's line on the kind; `instanceBase` names the contraptions.
    PluginContraptionMaker(std::unique_ptr<PluginType> type, std::string category, std::string hint,
                           std::string instanceBase);

    const PluginDescription& plugin() const { return type_->description(); }
    const SGDynamicPropertyTable::ClassInfo& classInfo() const { return properties_.classInfo(); }

    const std::string& instanceBaseName() const override { return instanceBase_; }
    std::string displayName() const override { return plugin().name; }
    bool isAvailable() const override { return plugin().available() && hasFreeName(); }
    std::unique_ptr<VTContraption> create(std::string_view requestedName) override;

protected:
    PluginType& type() const { return *type_; }

private:
    std::unique_ptr<PluginType> type_;
    PluginProperties properties_;
    std::string instanceBase_;
};
