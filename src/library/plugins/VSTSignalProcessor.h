// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "contraptions/VTStaleControls.h"
#include "library/plugins/PluginSignalProcessor.h"
#include "library/plugins/VSTPluginABI.h"
#include "signal/SGNoteBlock.h"

// Wraps one opened plug-in instance: its inputs and outputs become the inlets and outlets, its
// parameters the properties (index = parameter number, range 0 ... 1). Property changes reach
// the plug-in at the start of the next block; the plug-in's own changes come back through the
// host callback's automation.
//
// A plug-in that takes MIDI (it says it can receive events, or it is an instrument) has one note
// inlet: each block's events reach it before its processing, each at its frame. One that sends
// MIDI has one note outlet, which carries what it sends during its processing, in frame order.
// An instrument's held notes end (VTPluginNotes) when the transport stops, when a connection to
// its note inlet is deleted and when a preset is recalled.
class VSTSignalProcessor : public PluginSignalProcessor {
public:
    // The interface gives the plug-in lists of this many sample pointers at least.
    static constexpr int kPointerSlots = 32;
    // The most events handed to the plug-in in one block: a full note block, and the messages
    // that end the notes before it.
    static constexpr int kMaxEvents = SGNoteBlock::kCapacity + VTPluginNotes::kMaxEndMessages;

    // Takes over an opened, resumed descriptor; `info` lists the plug-in's parameters and
    // outlives the processor (it belongs to the maker). Each property starts at the plug-in's
    // own value with its changed bit clear.
    VSTSignalProcessor(VSTABI::Effect& effect, const SGDynamicPropertyTable::ClassInfo& info);
    // Suspends and closes the plug-in instance.
    ~VSTSignalProcessor() override;

    // Suspends and resumes the plug-in, then pushes every changed property.
    void reset() override;

    // Whether the plug-in takes MIDI (it has a note inlet) or sends it (a note outlet), as it
    // answers when it is wrapped. User-interface thread, the plug-in opened.
    static bool takesNotes(VSTABI::Effect& effect);
    static bool givesNotes(VSTABI::Effect& effect);
    // The host callback's audioMasterProcessEvents: the plug-in's MIDI events of the block it
    // is processing go to the note outlet. Events sent outside its processing, or by a plug-in
    // without a note outlet, are dropped. Audio thread, inside process().
    void takePluginEvents(const VSTABI::Events* events);

    // The host callback's automation: the plug-in already has the value, so the property takes
    // it with its changed bit clear, and the parameter is marked as automated when the value
    // differs from the property's (as a float); the user-interface thread takes the marks and
    // records the change. Where the plug-in's getParameter answers otherwise than the call
    // said, its answer is the value. Indices outside the table are ignored. Any thread, the
    // audio thread included; never waits, allocates or touches the document.
    void automate(std::int32_t index, float value);
    // The parameters the plug-in automated since the user-interface thread last took them: its
    // editor window follows them and records them as the user's changes.
    VTStaleControls& automatedParameters() { return *automated_; }

    VSTABI::Effect& effect() const { return *effect_; }

    // The processor a descriptor belongs to, from the field the interface reserves for the
    // host; none for a descriptor not yet (or no longer) wrapped.
    static VSTSignalProcessor* fromEffect(const VSTABI::Effect* effect);
    // Whether a live processor wraps the descriptor. A plug-in whose entry point hands out one
    // descriptor again must not get a second processor, which would close it under the first.
    // User-interface thread only.
    static bool isWrapped(const VSTABI::Effect* effect);

protected:
    // The events of the block are handed over before the plug-in's processing; what it sends
    // while it processes goes to the note outlet, in frame order.
    void passNotes() override;
    void runPlugin() override;
    void takeNotes() override;
    bool takesParameters() const override { return effect_->setParameter != nullptr; }
    void setPluginParameter(int k, double value) override {
        effect_->setParameter(effect_, k, static_cast<float>(value));
    }

private:
    static int clampedCount(std::int32_t n) { return n > 0 ? n : 0; }
    void addEvent(int frame, const std::uint8_t* bytes, int size);
    void runReplacingOrAccumulating();

    VSTABI::Effect* effect_;
    std::vector<float*> inputs_;
    std::vector<float*> outputs_;
    std::unique_ptr<VTStaleControls> automated_;

    // The events handed to the plug-in: made with the processor when it takes notes.
    std::vector<VSTABI::MidiEvent> midiEvents_;
    std::unique_ptr<VSTABI::EventList<kMaxEvents>> eventList_;
    // The plug-in's events of the block, gathered while it runs and handed on in frame order.
    std::vector<SGNoteEvent> sent_;
    int sentCount_ = 0;
    std::atomic<bool> running_{false};
};
