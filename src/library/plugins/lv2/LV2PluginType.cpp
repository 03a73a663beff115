// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/lv2/LV2PluginType.h"

#include <set>

#include "library/plugins/PluginProperties.h"
#include "library/plugins/lv2/LV2SignalProcessor.h"
#include "library/plugins/lv2/LV2World.h"
#include "platform/VTMessageBox.h"

namespace {

// Shows a warning box with only an OK button, titled for the LV2 failures that instantiate
// reports.
void showFailure(const std::string& text) {
    VTMessageBox::show(text, "Unsupported LV2 Plugin", VTMessageButtons::Ok,
                       VTMessageIcon::Warning);
}

}  // namespace

// Copies the range, default, unit, display and scale points; the port's type, index and symbol are
// not carried, and describe may add the symbol to the name.
PluginParameter LV2PluginType::parameterOf(const LV2PortInfo& port) {
    PluginParameter p;
    p.name = port.name;
    p.minimum = port.minimum;
    p.maximum = port.maximum;
    p.defaultValue = port.defaultValue;
    p.unitSymbol = port.unitSymbol;
    p.display = port.display;
    p.scalePoints = port.scalePoints;
    return p;
}

// The description is built once here, so description() is complete from construction on.
LV2PluginType::LV2PluginType(LV2PluginInfo info) : info_(std::move(info)) { describe(); }

void LV2PluginType::describe() {
    PluginDescription& d = description_;
    d.id = info_.uri;
    d.name = info_.name;
    d.vendor = info_.vendor;
    d.className = info_.className;
    d.location = info_.bundle;
    d.unavailableReason = info_.unavailableReason;
    std::set<std::string> names;
    for (const LV2PortInfo& port : info_.ports) {
        switch (port.type) {
            case LV2PortInfo::Type::Audio:
            case LV2PortInfo::Type::CV:
                (port.input ? d.audioInputs : d.audioOutputs)
                    .push_back(port.name.empty() ? port.symbol : port.name);
                break;
            case LV2PortInfo::Type::Atom:
                // Atom ports are only counted, and only when they carry MIDI; other atom ports
                // leave no trace in the description.
                if (port.midiEvents) ++(port.input ? d.noteInputs : d.noteOutputs);
                break;
            case LV2PortInfo::Type::Control:
                if (!port.input) break;
                d.parameters.push_back(parameterOf(port));
                // Properties are found by name (editors, controllers); a second port of one
                // name is told apart by its symbol, which is unique within the plug-in.
                if (names.count(port.name) != 0)
                    d.parameters.back().name += " (" + port.symbol + ")";
                // The final name goes into the set, so two ports named "Gain" with symbols g1 and
                // g2 give "Gain" and "Gain (g2)".
                names.insert(d.parameters.back().name);
                break;
            case LV2PortInfo::Type::Other:
                break;
        }
    }
}

std::unique_ptr<SGSignalProcessor> LV2PluginType::instantiate(PluginProperties& properties) {
    // An unhostable plug-in is refused before the program's plug-in world is used at all.
    if (!info_.available()) {
        showFailure("The LV2 plug-in \"" + info_.name +
                    "\" cannot be used: " + info_.unavailableReason + ".");
        return nullptr;
    }
    auto processor = std::make_unique<LV2SignalProcessor>(LV2World::instance().pluginOf(info_),
                                                          info_, properties.of(description_));
    // On refusal the processor is destroyed when this returns, and its destructor finds no
    // instance to free.
    if (!processor->instantiate()) {
        showFailure("The LV2 plug-in \"" + info_.name + "\" could not be started.");
        return nullptr;
    }
    return processor;
}
