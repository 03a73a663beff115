// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <vector>

#include "library/plugins/VTPluginNotes.h"
#include "params/SGDoubleProperty.h"
#include "params/SGDynamicPropertyTable.h"
#include "params/SGSignalProcessor.h"
#include "signal/SGNotesOffRequest.h"
#include "signal/SGSignal.h"

// What the processor of a hosted plug-in has whatever its format: a property per parameter,
// described by the maker's PluginProperties; copies of the inlet blocks for the plug-in to
// read, since a plug-in that works in place writes into its inputs, which are other
// processors' outlets or the one shared zero block; and the record of the notes handed on
// (VTPluginNotes), so that an instrument's notes end when what plays it goes (it is an
// SGNotesOffRequest). VSTSignalProcessor and LV2SignalProcessor build on it.
class PluginSignalProcessor : public SGSignalProcessor, public SGNotesOffRequest {
public:
    SGPropertyTable& propertyTable() override { return table_; }
    // One block, the same for every format: changed properties to the plug-in, the inlets
    // copied, the block's notes handed in, the plug-in run, its notes handed on. A plug-in
    // that failed to start plays silence. Audio thread.
    void process() final;
    int parameterCount() const { return static_cast<int>(parameters_.size()); }
    SGDoubleProperty& parameter(int k) { return *parameters_[static_cast<std::size_t>(k)]; }
    // Parameter k's property, when it changed, goes to the plug-in (and is no longer changed).
    // The audio thread, or another under the signal lock.
    void pushParameter(int k) {
        SGDoubleProperty& p = parameter(k);
        if (p.testAndClearChanged() && takesParameters()) setPluginParameter(k, p.value());
    }

protected:
    // `info` belongs to the maker and outlives the processor.
    PluginSignalProcessor(int inlets, int outlets, int noteInlets, int noteOutlets,
                          const SGDynamicPropertyTable::ClassInfo& info);

    // The next parameter's property, starting at `initial`. User-interface thread, while the
    // processor is made.
    SGDoubleProperty& addParameter(double initial);
    // Every changed property to the plug-in; nothing (the properties stay changed) when it
    // takes no parameters. Where pushParameter is called.
    void pushChangedParameters() {
        if (!takesParameters()) return;
        for (int k = 0; k < parameterCount(); ++k) pushParameter(k);
    }
    // The format's parts of a block, in process()'s order. Audio thread.
    virtual bool instantiated() const { return true; }
    virtual void passNotes() = 0;
    virtual void runPlugin() = 0;
    virtual void takeNotes() = 0;
    // The plug-in's way of taking a parameter's value; where pushParameter is called.
    virtual bool takesParameters() const { return true; }
    virtual void setPluginParameter(int k, double value) = 0;
    // Audio thread: the inlets' blocks into the copies the plug-in reads.
    void copyInlets();
    float* inputCopy(int i) { return inputCopies_[static_cast<std::size_t>(i)].samples(); }

    VTPluginNotes notes_;

private:
    SGDynamicPropertyTable table_;
    std::vector<SGDoubleProperty*> parameters_;
    std::vector<SGSignal> inputCopies_;
};
