// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/PluginSignalProcessor.h"

#include <memory>

PluginSignalProcessor::PluginSignalProcessor(int inlets, int outlets, int noteInlets,
                                             int noteOutlets,
                                             const SGDynamicPropertyTable::ClassInfo& info)
    : SGSignalProcessor(inlets, outlets, noteInlets, noteOutlets),
      table_(&info),
      inputCopies_(static_cast<std::size_t>(inletCount())) {}

SGDoubleProperty& PluginSignalProcessor::addParameter(double initial) {
    auto property = std::make_unique<SGDoubleProperty>(initial);
    SGDoubleProperty& added = *property;
    // The raw pointer serves parameter(k) while table_ takes ownership; the order of addParameter
    // calls sets each index.
    parameters_.push_back(property.get());
    table_.addProperty(std::move(property));
    return added;
}

void PluginSignalProcessor::process() {
    if (!instantiated()) {
        // With no instance the outlets are silent and the properties stay changed.
        for (int j = 0; j < outletCount(); ++j) outletSignal(j).fill(0.0f);
        return;
    }
    // Parameters are pushed first so the plug-in runs this block with them.
    pushChangedParameters();
    copyInlets();
    passNotes();
    runPlugin();
    takeNotes();
}

void PluginSignalProcessor::copyInlets() {
    for (int i = 0; i < inletCount(); ++i)
        inputCopies_[static_cast<std::size_t>(i)].assign(inletSignal(i));
}
