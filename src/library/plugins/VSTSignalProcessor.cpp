// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/VSTSignalProcessor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "signal/SGConstants.h"

namespace {

// The descriptors of live processors; built and destroyed on the user-interface thread only.
std::set<const VSTABI::Effect*>& wrappedEffects() {
    static std::set<const VSTABI::Effect*> effects;
    return effects;
}

bool canDo(VSTABI::Effect& effect, const char* capability) {
    return effect.dispatcher(&effect, VSTABI::effCanDo, 0, 0, const_cast<char*>(capability), 0.0f) >
           0;
}

}  // namespace

bool VSTSignalProcessor::takesNotes(VSTABI::Effect& effect) {
    // Instruments written before the capability was asked for may not answer it.
    if ((effect.flags & VSTABI::kFlagIsSynth) != 0) return true;
    if (canDo(effect, VSTABI::kCanReceiveEvents)) return true;
    for (const char* name : VSTABI::kCanReceiveMidi)
        if (canDo(effect, name)) return true;
    return false;
}

bool VSTSignalProcessor::givesNotes(VSTABI::Effect& effect) {
    for (const char* name : VSTABI::kCanSendMidi)
        if (canDo(effect, name)) return true;
    return canDo(effect, VSTABI::kCanSendEvents);
}

VSTSignalProcessor::VSTSignalProcessor(VSTABI::Effect& effect,
                                       const SGDynamicPropertyTable::ClassInfo& info)
    : PluginSignalProcessor(clampedCount(effect.numInputs), clampedCount(effect.numOutputs),
                            takesNotes(effect) ? 1 : 0, givesNotes(effect) ? 1 : 0, info),
      effect_(&effect),
      inputs_(static_cast<std::size_t>(std::max(kPointerSlots, inletCount())), nullptr),
      outputs_(static_cast<std::size_t>(std::max(kPointerSlots, outletCount())), nullptr) {
    // A later instance that declares more parameters than the first one described keeps only
    // the described ones: the table can tell nothing about the rest.
    int count = std::min(clampedCount(effect.numParams), static_cast<int>(info.infos.size()));
    for (int i = 0; i < count; ++i)
        addParameter(effect.getParameter ? effect.getParameter(&effect, i) : 0.0).clearChanged();
    automated_ = std::make_unique<VTStaleControls>(count);
    for (int i = 0; i < inletCount(); ++i) inputs_[static_cast<std::size_t>(i)] = inputCopy(i);
    for (int j = 0; j < outletCount(); ++j)
        outputs_[static_cast<std::size_t>(j)] = outletSignal(j).samples();
    if (noteInletCount() > 0) {
        midiEvents_.resize(kMaxEvents);
        eventList_ = std::make_unique<VSTABI::EventList<kMaxEvents>>();
        for (int k = 0; k < kMaxEvents; ++k)
            eventList_->events[k] = reinterpret_cast<VSTABI::Event*>(&midiEvents_[std::size_t(k)]);
    }
    if (noteOutletCount() > 0) sent_.resize(SGNoteBlock::kCapacity);
    effect_->hostReserved1 = reinterpret_cast<std::intptr_t>(this);
    wrappedEffects().insert(effect_);
}

VSTSignalProcessor::~VSTSignalProcessor() {
    // Automation arriving from here on has nowhere to go.
    effect_->hostReserved1 = 0;
    wrappedEffects().erase(effect_);
    effect_->dispatcher(effect_, VSTABI::effMainsChanged, 0, 0, nullptr, 0.0f);
    effect_->dispatcher(effect_, VSTABI::effClose, 0, 0, nullptr, 0.0f);
}

VSTSignalProcessor* VSTSignalProcessor::fromEffect(const VSTABI::Effect* effect) {
    if (effect == nullptr) return nullptr;
    return reinterpret_cast<VSTSignalProcessor*>(effect->hostReserved1);
}

bool VSTSignalProcessor::isWrapped(const VSTABI::Effect* effect) {
    return wrappedEffects().count(effect) != 0;
}

void VSTSignalProcessor::automate(std::int32_t index, float value) {
    if (index < 0 || index >= parameterCount()) return;
    // The value the plug-in holds is the one it plays and the one to keep: plug-ins set it
    // before they tell, and some tell another beside it (the DISTRHO plug-ins' editors, Nekobi
    // among them, tell 0.0 whatever they set).
    if (effect_->getParameter) {
        const float held = effect_->getParameter(effect_, index);
        if (held != value && std::isfinite(held)) value = held;
    }
    SGDoubleProperty& p = parameter(index);
    // Plug-ins that echo every value the host sets are not telling of a change of their own.
    const bool changed = static_cast<float>(p.value()) != value;
    p.setValue(value);
    p.clearChanged();
    if (changed) automated_->mark(index);
}

void VSTSignalProcessor::runPlugin() {
    sentCount_ = 0;
    running_.store(true, std::memory_order_relaxed);
    runReplacingOrAccumulating();
    running_.store(false, std::memory_order_relaxed);
}

void VSTSignalProcessor::runReplacingOrAccumulating() {
    const std::int32_t frames = static_cast<std::int32_t>(SGBlockSize);
    bool replacing = (effect_->flags & VSTABI::kFlagCanReplacing) != 0 && effect_->processReplacing;
    if (replacing) {
        effect_->processReplacing(effect_, inputs_.data(), outputs_.data(), frames);
        return;
    }
    // The accumulating call adds into the outlets, so they start each block silent.
    for (int j = 0; j < outletCount(); ++j) outletSignal(j).fill(0.0f);
    if (effect_->process) effect_->process(effect_, inputs_.data(), outputs_.data(), frames);
}

void VSTSignalProcessor::addEvent(int frame, const std::uint8_t* bytes, int size) {
    const int k = eventList_->numEvents;
    if (k >= kMaxEvents) return;
    VSTABI::MidiEvent& e = midiEvents_[static_cast<std::size_t>(k)];
    e = VSTABI::MidiEvent{};
    e.type = VSTABI::kMidiType;
    e.byteSize = static_cast<std::int32_t>(sizeof(VSTABI::MidiEvent));
    e.deltaFrames = frame;
    for (int b = 0; b < size && b < 3; ++b) e.midiData[b] = static_cast<char>(bytes[b]);
    eventList_->numEvents = k + 1;
}

void VSTSignalProcessor::passNotes() {
    if (noteInletCount() == 0) return;
    eventList_->numEvents = 0;
    // The notes end before anything of this block: a note of this block plays on.
    if (notes_.mustEndNotes(*this, context()))
        notes_.endNotes([&](const std::uint8_t* bytes, int size) { addEvent(0, bytes, size); });
    for (const SGNoteEvent& e : noteInletEvents(0)) {
        addEvent(e.frame, e.bytes, e.size);
        notes_.passed(e.bytes, e.size);
    }
    // Plug-ins keep the events until their next processing; a block without any sends none, as
    // a plug-in must expect of a host.
    if (eventList_->numEvents > 0)
        effect_->dispatcher(effect_, VSTABI::effProcessEvents, 0, 0, eventList_.get(), 0.0f);
}

void VSTSignalProcessor::takePluginEvents(const VSTABI::Events* events) {
    if (events == nullptr || noteOutletCount() == 0 || !running_.load(std::memory_order_relaxed))
        return;
    for (std::int32_t k = 0; k < events->numEvents && sentCount_ < int(sent_.size()); ++k) {
        const VSTABI::Event* event = events->events[k];
        if (event == nullptr || event->type != VSTABI::kMidiType) continue;
        const auto* midi = reinterpret_cast<const VSTABI::MidiEvent*>(event);
        const auto status = static_cast<std::uint8_t>(midi->midiData[0]);
        const int size = SGNoteEvent::lengthOf(status);
        if (size == 0) continue;
        SGNoteEvent& e = sent_[static_cast<std::size_t>(sentCount_++)];
        e.frame = static_cast<std::uint16_t>(
            std::clamp(midi->deltaFrames, 0, static_cast<std::int32_t>(SGBlockSize) - 1));
        e.size = static_cast<std::uint8_t>(size);
        for (int b = 0; b < 3; ++b) e.bytes[b] = static_cast<std::uint8_t>(midi->midiData[b]);
    }
}

void VSTSignalProcessor::takeNotes() {
    if (noteOutletCount() == 0) return;
    // Plug-ins send in frame order as a rule; one that does not is sorted here, events of one
    // frame keeping the order they were sent in (an insertion sort: few events, no allocation).
    auto first = sent_.begin(), last = sent_.begin() + sentCount_;
    for (auto it = first; it != last; ++it)
        std::rotate(std::upper_bound(first, it, *it,
                                     [](const SGNoteEvent& a, const SGNoteEvent& b) {
                                         return a.frame < b.frame;
                                     }),
                    it, std::next(it));
    SGNoteBlock& out = noteOutletEvents(0);
    for (auto it = first; it != last; ++it) out.add(it->frame, it->bytes, it->size);
}

void VSTSignalProcessor::reset() {
    effect_->dispatcher(effect_, VSTABI::effMainsChanged, 0, 0, nullptr, 0.0f);
    effect_->dispatcher(effect_, VSTABI::effMainsChanged, 0, 1, nullptr, 0.0f);
    pushChangedParameters();
}
