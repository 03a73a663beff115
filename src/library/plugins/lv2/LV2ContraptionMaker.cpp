// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/lv2/LV2ContraptionMaker.h"

#include "contraptions/VTContraption.h"
#include "library/plugins/lv2/LV2SignalProcessor.h"
#include "library/plugins/lv2/LV2World.h"
#include "platform/VTMessageBox.h"

namespace {

void showFailure(const std::string& text) {
    VTMessageBox::show(text, "Unsupported LV2 Plugin", VTMessageButtons::Ok,
                       VTMessageIcon::Warning);
}

}  // namespace

std::string LV2ContraptionMaker::instanceBaseFor(const std::string& pluginName) {
    std::string base = pluginName;
    for (char& c : base) {
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!keep) c = '_';
    }
    return base.empty() ? std::string("LV2") : base;
}

LV2ContraptionMaker::LV2ContraptionMaker(LV2PluginInfo info)
    : VTContraptionMaker(info.uri, kCategory, kHelpTopic, Naming::Numbered, Editor::Present),
      info_(std::move(info)),
      instanceBase_(instanceBaseFor(info_.name)) {
    for (const LV2PortInfo& port : info_.ports) {
        if (port.type != LV2PortInfo::Type::Control || !port.input) continue;
        units_.push_back(std::make_unique<LV2PortUnits>(port));
        // Properties are found by name (editors, controllers); a second port of one name is
        // told apart by its symbol, which is unique within the plug-in.
        std::string name = port.name;
        if (classInfo_.byName.count(name) != 0) name += " (" + port.symbol + ")";
        classInfo_.addProperty(name, units_.back().get(), port.minimum, port.maximum);
    }
    classInfo_.built = true;
    describePorts();
}

void LV2ContraptionMaker::describePorts() {
    // Inlets and outlets are the plug-in's audio and CV ports in port order, as the processor
    // takes them; each is named as the plug-in names it.
    std::vector<std::string> inlets, outlets;
    for (const LV2PortInfo& port : info_.ports) {
        if (port.type != LV2PortInfo::Type::Audio && port.type != LV2PortInfo::Type::CV) continue;
        (port.input ? inlets : outlets).push_back(port.name.empty() ? port.symbol : port.name);
    }
    describe(info_.className + " plug-in (LV2): " + info_.name,
             VTPortNames::list(std::move(inlets)), VTPortNames::list(std::move(outlets)));
}

std::unique_ptr<VTContraption> LV2ContraptionMaker::create(std::string_view requestedName) {
    if (!hasFreeName()) return nullptr;
    if (!info_.available()) {
        showFailure("The LV2 plug-in \"" + info_.name +
                    "\" cannot be used: " + info_.unavailableReason + ".");
        return nullptr;
    }
    auto processor = std::make_unique<LV2SignalProcessor>(LV2World::instance().pluginOf(info_),
                                                          info_, classInfo_);
    if (!processor->instantiate()) {
        showFailure("The LV2 plug-in \"" + info_.name + "\" could not be started.");
        return nullptr;
    }
    return std::make_unique<VTContraption>(*this, requestedName, std::move(processor));
}
