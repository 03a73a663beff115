// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/PluginContraptionMaker.h"

#include "contraptions/VTContraption.h"
#include "params/SGSignalProcessor.h"

namespace {

// The plug-in's own port names once it has told them; before that (a VST 2 plug-in not yet
// run) the ports are named by their place.
VTPortNames::Rule portNames(const PluginDescription& plugin, std::vector<std::string> names,
                            const char* numbered) {
    return plugin.complete ? VTPortNames::list(std::move(names)) : VTPortNames::byCount(numbered);
}

}  // namespace

PluginContraptionMaker::PluginContraptionMaker(std::unique_ptr<PluginType> type,
                                               std::string category, std::string hint,
                                               std::string instanceBase)
    : VTContraptionMaker(type->description().id, std::move(category), kHelpTopic, Naming::Numbered,
                         Editor::Present),
      type_(std::move(type)),
      instanceBase_(std::move(instanceBase)) {
    const PluginDescription& p = plugin();
    describe(std::move(hint), portNames(p, p.audioInputs, "In"),
             portNames(p, p.audioOutputs, "Out"));
    // A complete description gives its properties now, before any contraption: documents and
    // controllers may name them first.
    if (p.complete) properties_.of(p);
}

std::unique_ptr<VTContraption> PluginContraptionMaker::create(std::string_view requestedName) {
    if (!hasFreeName()) return nullptr;
    std::unique_ptr<SGSignalProcessor> processor = type_->instantiate(properties_);
    if (!processor) return nullptr;
    return std::make_unique<VTContraption>(*this, requestedName, std::move(processor));
}
