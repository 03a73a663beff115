// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/lv2/LV2SignalProcessor.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/parameters/parameters.h>
#include <lv2/time/time.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <cmath>

#include "library/plugins/lv2/LV2MidiHub.h"
#include "library/plugins/lv2/LV2StateText.h"
#include "library/plugins/lv2/LV2URIDMap.h"
#include "platform/VTMessageBox.h"
#include "signal/SGConstants.h"
#include "signal/SGDynSigContext.h"
#include "signal/SGMutex.h"

namespace {

bool isSignalPort(const LV2PortInfo& p) {
    return p.type == LV2PortInfo::Type::Audio || p.type == LV2PortInfo::Type::CV;
}

float clampToPort(double value, const LV2PortInfo& port) {
    if (!std::isfinite(value)) return port.defaultValue;
    return static_cast<float>(std::clamp(value, double(port.minimum), double(port.maximum)));
}

}  // namespace

int LV2SignalProcessor::countPorts(const LV2PluginInfo& info, bool input) {
    return static_cast<int>(std::count_if(info.ports.begin(), info.ports.end(), [&](const auto& p) {
        return isSignalPort(p) && p.input == input;
    }));
}

int LV2SignalProcessor::countMidiPorts(const LV2PluginInfo& info, bool input) {
    return static_cast<int>(std::count_if(info.ports.begin(), info.ports.end(), [&](const auto& p) {
        return p.type == LV2PortInfo::Type::Atom && p.midiEvents && p.input == input;
    }));
}

LV2SignalProcessor::LV2SignalProcessor(const LilvPlugin* plugin, const LV2PluginInfo& info,
                                       const SGDynamicPropertyTable::ClassInfo& classInfo)
    : PluginSignalProcessor(countPorts(info, true), countPorts(info, false),
                            countMidiPorts(info, true), countMidiPorts(info, false), classInfo),
      plugin_(plugin),
      info_(info),
      controls_(info.ports.size(), 0.0f),
      blockLength_(static_cast<std::int32_t>(SGBlockSize)),
      sampleRate_(static_cast<float>(SGSampleRate)) {
    int noteInlets = 0, noteOutlets = 0;
    for (const LV2PortInfo& port : info.ports) {
        if (port.type == LV2PortInfo::Type::Control) {
            controls_[port.index] = port.defaultValue;
            if (port.input) {
                addParameter(port.defaultValue);
                parameterPorts_.push_back(port.index);
            } else {
                controlOutputPorts_.push_back(port.index);
            }
        } else if (port.type == LV2PortInfo::Type::Atom) {
            const bool midiIn = port.input && port.midiEvents;
            const bool midiOut = !port.input && port.midiEvents;
            std::uint32_t bytes = std::max({kAtomBufferBytes, port.minimumBufferSize,
                                            midiIn || midiOut ? kMidiBufferBytes : 0u});
            atoms_.push_back({port.index, port.input, midiIn, port.input && port.timePosition,
                              midiIn ? noteInlets++ : -1, midiOut ? noteOutlets++ : -1,
                              std::vector<std::uint64_t>((bytes + 7) / 8, 0)});
            if (atoms_.back().midi) midiPorts_.push_back(atoms_.size() - 1);
            if (atoms_.back().time) timePorts_.push_back(atoms_.size() - 1);
        }
    }
    shownOutputs_ = std::make_unique<std::atomic<float>[]>(controlOutputPorts_.size());
    for (std::size_t k = 0; k < controlOutputPorts_.size(); ++k)
        shownOutputs_[k].store(controls_[controlOutputPorts_[k]]);

    LV2URIDMap& map = LV2URIDMap::instance();
    urids_ = {map.map(LV2_ATOM__Sequence),    map.map(LV2_ATOM__Chunk),
              map.map(LV2_ATOM__Float),       map.map(LV2_ATOM__Long),
              map.map(LV2_ATOM__Int),         map.map(LV2_MIDI__MidiEvent),
              map.map(LV2_TIME__Position),    map.map(LV2_TIME__frame),
              map.map(LV2_TIME__speed),       map.map(LV2_TIME__bar),
              map.map(LV2_TIME__barBeat),     map.map(LV2_TIME__beatUnit),
              map.map(LV2_TIME__beatsPerBar), map.map(LV2_TIME__beatsPerMinute)};
    lv2_atom_forge_init(&forge_, map.mapFeature());
    midiPosition_ = LV2MidiHub::instance().position();
    buildFeatures();
}

LV2SignalProcessor::~LV2SignalProcessor() {
    if (instance_ == nullptr) return;
    if (active_) lilv_instance_deactivate(instance_);
    // The worker's thread may be inside the instance; it stops before the instance goes.
    worker_.stop();
    lilv_instance_free(instance_);
}

void LV2SignalProcessor::buildFeatures() {
    LV2URIDMap& map = LV2URIDMap::instance();
    const std::uint32_t intType = map.map(LV2_ATOM__Int);
    const std::uint32_t floatType = map.map(LV2_ATOM__Float);
    for (const char* key : {LV2_BUF_SIZE__minBlockLength, LV2_BUF_SIZE__maxBlockLength,
                            LV2_BUF_SIZE__nominalBlockLength})
        options_.push_back({LV2_OPTIONS_INSTANCE, 0, map.map(key), sizeof blockLength_, intType,
                            &blockLength_});
    options_.push_back({LV2_OPTIONS_INSTANCE, 0, map.map(LV2_PARAMETERS__sampleRate),
                        sizeof sampleRate_, floatType, &sampleRate_});
    options_.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});

    features_ = {
        {LV2_URID__map, map.mapFeature()},
        {LV2_URID__unmap, map.unmapFeature()},
        {LV2_OPTIONS__options, options_.data()},
        {LV2_WORKER__schedule, worker_.scheduleFeature()},
        {LV2_BUF_SIZE__boundedBlockLength, nullptr},
        {LV2_BUF_SIZE__fixedBlockLength, nullptr},
        {LV2_BUF_SIZE__powerOf2BlockLength, nullptr},
        {LV2_CORE__isLive, nullptr},
    };
    for (const LV2_Feature& f : features_) featureList_.push_back(&f);
    featureList_.push_back(nullptr);
}

bool LV2SignalProcessor::instantiate() {
    if (plugin_ == nullptr) return false;
    instance_ = lilv_plugin_instantiate(plugin_, SGSampleRate, featureList_.data());
    if (instance_ == nullptr) return false;
    LV2_Handle handle = lilv_instance_get_handle(instance_);
    worker_.start(handle, static_cast<const LV2_Worker_Interface*>(
                              lilv_instance_get_extension_data(instance_, LV2_WORKER__interface)));
    stateInterface_ = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance_, LV2_STATE__interface));
    connectPorts();
    pushChangedParameters();
    lilv_instance_activate(instance_);
    active_ = true;
    return true;
}

void LV2SignalProcessor::connectPorts() {
    int inlet = 0, outlet = 0;
    for (const LV2PortInfo& port : info_.ports) {
        void* buffer = nullptr;
        if (isSignalPort(port)) {
            // The plug-in gets copies of its inlet blocks: inlets may be other processors'
            // outlets or the shared zero block, which it must never write into.
            buffer = port.input ? inputCopy(inlet++) : outletSignal(outlet++).samples();
        } else if (port.type == LV2PortInfo::Type::Control) {
            buffer = &controls_[port.index];
        }
        lilv_instance_connect_port(instance_, port.index, buffer);
    }
    for (AtomPort& atom : atoms_)
        lilv_instance_connect_port(instance_, atom.index, atom.buffer.data());
}

const LV2PortInfo& LV2SignalProcessor::parameterPort(int k) const {
    return info_.ports[parameterPorts_[static_cast<std::size_t>(k)]];
}

int LV2SignalProcessor::parameterOfPort(std::uint32_t port) const {
    for (std::size_t k = 0; k < parameterPorts_.size(); ++k)
        if (parameterPorts_[k] == port) return static_cast<int>(k);
    return -1;
}

void LV2SignalProcessor::setPluginParameter(int k, double value) {
    const LV2PortInfo& port = parameterPort(k);
    controls_[port.index] = clampToPort(value, port);
}

void LV2SignalProcessor::writeTimePosition(LV2_Atom_Forge& forge) {
    const SGDynSigContext* c = context();
    const double ticks = c ? c->clockPosition() : 0.0;
    const double samplesPerTick = c ? c->samplesPerTick() : SGSampleRate / 48.0;
    const bool running = c && c->isClockRunning();
    // The clock counts 24 ticks a beat and four beats a bar.
    const double bpm = samplesPerTick > 0.0 ? SGSampleRate * 60.0 / (24.0 * samplesPerTick) : 120.0;
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_frame_time(&forge, 0);
    lv2_atom_forge_object(&forge, &frame, 0, urids_.position);
    lv2_atom_forge_key(&forge, urids_.frame);
    lv2_atom_forge_long(&forge, static_cast<std::int64_t>(ticks * samplesPerTick));
    lv2_atom_forge_key(&forge, urids_.speed);
    lv2_atom_forge_float(&forge, running ? 1.0f : 0.0f);
    lv2_atom_forge_key(&forge, urids_.bar);
    lv2_atom_forge_long(&forge, static_cast<std::int64_t>(std::floor(ticks / 96.0)));
    lv2_atom_forge_key(&forge, urids_.barBeat);
    lv2_atom_forge_float(&forge, static_cast<float>(std::fmod(ticks, 96.0) / 24.0));
    lv2_atom_forge_key(&forge, urids_.beatUnit);
    lv2_atom_forge_int(&forge, 4);
    lv2_atom_forge_key(&forge, urids_.beatsPerBar);
    lv2_atom_forge_float(&forge, 4.0f);
    lv2_atom_forge_key(&forge, urids_.beatsPerMinute);
    lv2_atom_forge_float(&forge, static_cast<float>(bpm));
    lv2_atom_forge_pop(&forge, &frame);
}

void LV2SignalProcessor::writeAtomInputs() {
    // The notes end before anything of this block, on every MIDI port.
    endCount_ = 0;
    if (!midiPorts_.empty() && notes_.mustEndNotes(*this, context()))
        notes_.endNotes([&](const std::uint8_t* bytes, int size) {
            SGNoteEvent& e = endMessages_[static_cast<std::size_t>(endCount_++)];
            e.size = static_cast<std::uint8_t>(size);
            for (int b = 0; b < size; ++b) e.bytes[b] = bytes[b];
        });
    // Every unconnected MIDI port gets the same messages of the program's MIDI inputs; each
    // reads the hub from where the last block left off.
    std::uint64_t hubEnd = LV2MidiHub::instance().position();
    bool hubRead = false;
    for (AtomPort& atom : atoms_) {
        auto* bytes = reinterpret_cast<std::uint8_t*>(atom.buffer.data());
        const std::uint32_t capacity = static_cast<std::uint32_t>(atom.buffer.size() * 8);
        if (!atom.input) {
            // An output sequence: the plug-in learns the room it has from the atom's size.
            auto* out = reinterpret_cast<LV2_Atom*>(bytes);
            out->size = capacity - static_cast<std::uint32_t>(sizeof(LV2_Atom));
            out->type = urids_.atomChunk;
            continue;
        }
        lv2_atom_forge_set_buffer(&forge_, bytes, capacity);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head(&forge_, &sequence, 0);
        if (atom.time) writeTimePosition(forge_);
        if (atom.midi) {
            std::uint64_t position = midiPosition_;
            writeMidi(atom, position);
            if (noteInlet(atom.noteInlet).refs.empty()) {
                hubEnd = position;
                hubRead = true;
            }
        }
        lv2_atom_forge_pop(&forge_, &sequence);
    }
    // With every MIDI port connected the hub is not read, and what it holds is never played:
    // a port whose connection goes later starts from what arrives then.
    midiPosition_ = hubRead ? hubEnd : LV2MidiHub::instance().position();
}

void LV2SignalProcessor::writeMidi(const AtomPort& atom, std::uint64_t& hubPosition) {
    auto put = [&](std::int64_t frame, const std::uint8_t* bytes, std::uint32_t size) {
        // A message that does not fit whole is dropped: the forge would write its parts that
        // fit, and the plug-in read a torn sequence.
        const std::uint32_t needed = sizeof(LV2_Atom_Event) + lv2_atom_pad_size(size);
        if (forge_.offset + needed > forge_.size) return;
        lv2_atom_forge_frame_time(&forge_, frame);
        lv2_atom_forge_atom(&forge_, size, urids_.midiEvent);
        lv2_atom_forge_write(&forge_, bytes, size);
    };
    for (int k = 0; k < endCount_; ++k) {
        const SGNoteEvent& e = endMessages_[static_cast<std::size_t>(k)];
        put(0, e.bytes, e.size);
    }
    // The messages pass the note record once, through the first MIDI port.
    const bool first = atom.noteInlet == 0;
    if (!noteInlet(atom.noteInlet).refs.empty()) {
        for (const SGNoteEvent& e : noteInletEvents(atom.noteInlet)) {
            put(e.frame, e.bytes, e.size);
            if (first) notes_.passed(e.bytes, e.size);
        }
        return;
    }
    LV2MidiHub::instance().read(hubPosition, [&](const LV2MidiHub::Message& m) {
        put(0, m.bytes, m.size);
        if (first) notes_.passed(m.bytes, m.size);
    });
}

void LV2SignalProcessor::readMidiOutputs() {
    for (const AtomPort& atom : atoms_) {
        if (atom.noteOutlet < 0) continue;
        const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(atom.buffer.data());
        const std::uint32_t room =
            static_cast<std::uint32_t>(atom.buffer.size() * 8 - sizeof(LV2_Atom));
        // A plug-in that wrote nothing leaves the chunk the host put there.
        if (sequence->atom.type != urids_.atomSequence || sequence->atom.size > room) continue;
        SGNoteBlock& out = noteOutletEvents(atom.noteOutlet);
        // Each event is read only when it lies whole within the sequence: a plug-in that ran out
        // of room may leave a last one torn.
        const auto* at = reinterpret_cast<const std::uint8_t*>(sequence + 1);
        const auto* end =
            reinterpret_cast<const std::uint8_t*>(&sequence->body) + sequence->atom.size;
        while (at + sizeof(LV2_Atom_Event) <= end) {
            const auto* event = reinterpret_cast<const LV2_Atom_Event*>(at);
            if (event->body.size > std::size_t(end - at) - sizeof(LV2_Atom_Event)) break;
            if (event->body.type == urids_.midiEvent && event->body.size <= 3)
                out.add(static_cast<int>(event->time.frames),
                        static_cast<const std::uint8_t*>(LV2_ATOM_BODY_CONST(&event->body)),
                        static_cast<int>(event->body.size));
            at += sizeof(LV2_Atom_Event) + lv2_atom_pad_size(event->body.size);
        }
    }
}

void LV2SignalProcessor::runPlugin() {
    worker_.beginRun();
    lilv_instance_run(instance_, static_cast<std::uint32_t>(SGBlockSize));
    worker_.endRun();
}

void LV2SignalProcessor::takeNotes() {
    readMidiOutputs();
    // The control outputs go with the notes: both are what the plug-in said in the block.
    for (std::size_t k = 0; k < controlOutputPorts_.size(); ++k)
        shownOutputs_[k].store(controls_[controlOutputPorts_[k]], std::memory_order_relaxed);
}

void LV2SignalProcessor::reset() {
    // LV2 has no reset but deactivating and activating again, which must not happen under the
    // context lock that reset runs in; the instance keeps its running state, and takes every
    // property again and only MIDI that arrives from now on.
    for (int k = 0; k < parameterCount(); ++k) parameter(k).setChanged();
    pushChangedParameters();
    midiPosition_ = LV2MidiHub::instance().position();
}

template <class Call>
auto LV2SignalProcessor::withRunStopped(Call&& call) {
    // The plug-in must not run while its state is restored: restore belongs to the
    // instantiation class, which excludes run().
    if (SGDynSigContext* c = context()) {
        std::lock_guard<SGMutex> hold(c->mutex());
        return call();
    }
    return call();
}

std::string LV2SignalProcessor::stateText() {
    if (instance_ == nullptr || stateInterface_ == nullptr) return {};
    // Saving is not in the instantiation class: a plug-in must allow save() beside run(), so
    // the audio thread goes on playing, and never waits on the plug-in's own save code.
    return LV2StateText::save(lilv_instance_get_handle(instance_), *stateInterface_);
}

void LV2SignalProcessor::restoreStateText(const std::string& text) {
    bool restored = instance_ != nullptr && stateInterface_ != nullptr &&
                    withRunStopped([&] {
                        return LV2StateText::restore(lilv_instance_get_handle(instance_),
                                                     *stateInterface_, text);
                    });
    if (!restored)
        VTMessageBox::show("The saved state of the LV2 plug-in \"" + info_.name +
                               "\" was refused; it keeps its default state.",
                           "Vantrel", VTMessageButtons::Ok, VTMessageIcon::Warning);
}
