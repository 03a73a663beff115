// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "library/plugins/PluginSignalProcessor.h"
#include "library/plugins/lv2/LV2PluginInfo.h"
#include "library/plugins/lv2/LV2Worker.h"
#include "signal/SGNoteBlock.h"

// One instance of an LV2 plug-in: its audio and CV input ports become the inlets, its audio
// and CV outputs the outlets (both in port order), and each control input port a property
// (in port order, with the port's range). Each atom input that takes MIDI is a note inlet (in
// port order) and gets the block's events at their frames; while the inlet has no connection
// it gets the program's MIDI inputs (LV2MidiHub) at the start of the block instead, as patches
// made before note connections expect. Each atom output of MIDI is a note outlet. Atom inputs
// that take time:Position get the transport clock at the start of each block. An instrument's
// held notes end (VTPluginNotes) when the transport stops, when a connection to a note inlet is
// deleted and when a preset is recalled. The plug-in runs 256 frames per block; nothing on that
// path allocates or locks.
class LV2SignalProcessor : public PluginSignalProcessor {
public:
    // Bytes of each atom port's buffer, unless the plug-in asks for more.
    static constexpr std::uint32_t kAtomBufferBytes = 8192;
    // Bytes of a MIDI port's buffer at least: a full note block and the messages that end the
    // notes, each event taking 24 bytes (time, header, three bytes padded to eight), with room
    // for the time position. Messages that do not fit are dropped whole.
    static constexpr std::uint32_t kMidiBufferBytes =
        (SGNoteBlock::kCapacity + VTPluginNotes::kMaxEndMessages) * 24 + 512;

    // `info` and `classInfo` belong to the maker and outlive the processor.
    LV2SignalProcessor(const LilvPlugin* plugin, const LV2PluginInfo& info,
                       const SGDynamicPropertyTable::ClassInfo& classInfo);
    // Deactivates and frees the instance (stopping its worker first). User-interface thread.
    ~LV2SignalProcessor() override;

    // Creates and activates the plug-in instance (user-interface thread, outside the context
    // lock); false when the plug-in refuses.
    bool instantiate();

    // Under the context lock: every property is pushed again and MIDI received before now is
    // dropped. The instance is not restarted (that would take it out of the lock's reach).
    void reset() override;

    // Saves beside the running plug-in, without the context lock. User-interface thread.
    std::string stateText() override;
    // Restores under the context lock, so the plug-in does not run meanwhile.
    // User-interface thread.
    void restoreStateText(const std::string& text) override;

    const LV2PluginInfo& info() const { return info_; }
    // The port each property stands for.
    const LV2PortInfo& parameterPort(int k) const;
    // The control output ports, and their values as of the last block (any thread).
    const std::vector<std::uint32_t>& controlOutputs() const { return controlOutputPorts_; }
    float controlOutputValue(int k) const {
        return shownOutputs_[static_cast<std::size_t>(k)].load(std::memory_order_relaxed);
    }
    // The property of a control input port; -1 for other ports.
    int parameterOfPort(std::uint32_t port) const;
    // What the plug-in's own user interface is made from (user-interface thread).
    const LilvPlugin* lilvPlugin() const { return plugin_; }
    void* instanceHandle() const {
        return instance_ ? lilv_instance_get_handle(instance_) : nullptr;
    }
    bool hasWorker() const { return worker_.active(); }
    bool hasState() const { return stateInterface_ != nullptr; }
    bool takesMidi() const { return !midiPorts_.empty(); }
    bool followsTempo() const { return !timePorts_.empty(); }

protected:
    // Audio thread, under the context lock: the atom inputs written (notes, the transport's
    // position), the plug-in run with its worker, the MIDI outputs and control outputs read.
    bool instantiated() const override { return instance_ != nullptr; }
    void passNotes() override { writeAtomInputs(); }
    void runPlugin() override;
    void takeNotes() override;
    void setPluginParameter(int k, double value) override;

private:
    struct AtomPort {
        std::uint32_t index;
        bool input;
        bool midi;
        bool time;
        int noteInlet;                      // a MIDI input's note inlet, else -1
        int noteOutlet;                     // a MIDI output's note outlet, else -1
        std::vector<std::uint64_t> buffer;  // 64-bit words keep the atoms aligned
    };

    void connectPorts();
    void buildFeatures();
    void writeAtomInputs();
    void writeTimePosition(LV2_Atom_Forge& forge);
    void writeMidi(const AtomPort& atom, std::uint64_t& hubPosition);
    void readMidiOutputs();
    static int countPorts(const LV2PluginInfo& info, bool input);
    static int countMidiPorts(const LV2PluginInfo& info, bool input);
    template <class Call>
    auto withRunStopped(Call&& call);

    const LilvPlugin* plugin_;
    const LV2PluginInfo& info_;
    std::vector<std::uint32_t> parameterPorts_;
    std::vector<std::uint32_t> controlOutputPorts_;
    std::unique_ptr<std::atomic<float>[]> shownOutputs_;
    std::vector<float> controls_;  // one value per port; used by control ports only
    std::vector<AtomPort> atoms_;
    std::vector<std::size_t> midiPorts_, timePorts_;
    std::uint64_t midiPosition_ = 0;
    // The messages that end the notes in this block, handed to every MIDI port.
    std::array<SGNoteEvent, VTPluginNotes::kMaxEndMessages> endMessages_{};
    int endCount_ = 0;

    LV2Worker worker_;
    std::vector<LV2_Options_Option> options_;
    std::vector<LV2_Feature> features_;
    std::vector<const LV2_Feature*> featureList_;
    LilvInstance* instance_ = nullptr;
    const LV2_State_Interface* stateInterface_ = nullptr;
    bool active_ = false;

    LV2_Atom_Forge forge_;
    struct Urids {
        std::uint32_t atomSequence, atomChunk, atomFloat, atomLong, atomInt, midiEvent, position,
            frame, speed, bar, barBeat, beatUnit, beatsPerBar, beatsPerMinute;
    } urids_;
    std::int32_t blockLength_;
    float sampleRate_;
};
