// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <istream>
#include <string>

#include "contraptions/VTContraptionMakerTemplate.h"
#include "control/VTNoteInputRing.h"
#include "params/SGCStringProperty.h"
#include "params/SGIntProperty.h"
#include "params/SGSignalProcessor.h"
#include "params/SGStaticPropertyTable.h"

// "MIDI In": the channel messages that arrive at a MIDI input device, on one channel or all,
// through a note outlet, each at the frame of the block that matches the time it arrived. A
// block takes the messages of one block's length before the time the engine sets for it
// (VTNoteInputs::setBlockEnd), so the timing between messages is kept and every message waits
// the same. While the audio runs on JACK at the graph's rate, a JACK MIDI source is read by
// frames instead (VTNoteInputs::setBlockFrames): each message keeps the frame it had in its
// JACK period exactly. Off-line renders play nothing from a device: a render must come out the
// same on every run; they play the song the render was given (VTMidiSongPlayback), on the
// chosen channel, whatever the device. When the device is not there or none is chosen, a
// stand-in device is read if the run names one (VTNoteInputs::setStandInDevices,
// `--play --midi-in`). No signal ports; one note outlet.
class VTMidiIn : public SGSignalProcessor {
public:
    // Messages that waited longer than this for a block (the audio stopped meanwhile) are
    // dropped rather than all played at the first frame of the block after.
    static constexpr double kStaleMs = 500.0;
    static constexpr std::int32_t kStaleFrames = 22050;  // the same, in frames
    static constexpr std::int32_t kAllChannels = 0;

    VTMidiIn();
    ~VTMidiIn() override;

    SGPropertyTable& propertyTable() override;
    // A document or clipboard entry that names a device opens it.
    void readProperties(std::istream& in) override;
    // Audio thread.
    void process() override;

    // UI thread: reads from the named device ("" for none), opened as needed. False, with the
    // name kept so the document still names it, when the device cannot be opened (a stand-in
    // device may then be read meanwhile).
    bool chooseDevice(const std::string& name);
    // UI thread: opens the device "Device" names (after its value was set some other way).
    bool applyDevice();
    // Whether a device is open for this contraption and still there.
    bool isDeviceOpen() const;
    // UI thread: whether it reads a stand-in device, its own not being there or not chosen.
    bool readsStandIn() const { return readsStandIn_; }

    SGCStringProperty device;
    SGIntProperty channel{kAllChannels};  // 1 ... 16, or 0 for every channel

private:
    SGStaticPropertyTable table_;
    bool readsStandIn_ = false;
    // The device slot read (VTNoteInputs), or -1, and where in its ring reading starts: both
    // written on the UI thread, the position first.
    std::atomic<int> slot_{-1};
    std::atomic<std::uint64_t> startAt_{0};
    std::atomic<std::uint64_t> frameStartAt_{0};
    // Audio thread: the slot read last block, and the positions in its rings.
    int readSlot_ = -1;
    std::uint64_t position_ = 0;
    std::uint64_t framePosition_ = 0;

    // Audio thread: this block's messages from the ring stamped with times, or with frames.
    void readByTime(const VTNoteInputRing& ring, std::int32_t wanted);
    void readByFrame(const VTNoteInputRing& ring, std::uint32_t from, std::int32_t wanted);
};

// "MIDI In" in the "Input / Output" category; numbered, with an editor.
class VTMidiInMaker : public VTContraptionMakerTemplate<VTMidiIn> {
public:
    VTMidiInMaker()
        : VTContraptionMakerTemplate("MidiIn", "Input / Output", 1026, Naming::Numbered,
                                     Editor::Present) {
        // No signal ports to name: its one port is a note outlet.
        describe("The notes and other channel messages of a MIDI input device", {}, {});
    }
    std::string displayName() const override { return "MIDI In"; }
};
