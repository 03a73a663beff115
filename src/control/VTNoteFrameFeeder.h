// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "control/KDMidiStreamParser.h"
#include "control/VTNoteInputRing.h"
#include "platform/midi/KDJackMidiSink.h"

// Hands the channel messages of a JACK MIDI source, read inside the program's JACK audio
// client (KDJackMidiTaps), to a note ring stamped with their server frames. JACK's process
// thread; never blocks. System messages are left to the device's own port, which serves the
// clock chase.
class VTNoteFrameFeeder : public KDJackMidiSink, private KDMidiStreamParser::Sink {
public:
    explicit VTNoteFrameFeeder(VTNoteInputRing& ring) : ring_(ring) {}

    void jackMidi(const unsigned char* bytes, std::size_t size, std::uint32_t frame) override {
        frame_ = frame;
        parser_.feed(bytes, size, *this);
    }
    void jackMidiRestart() override { parser_.reset(); }

private:
    void midiMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
        if (status < 0xF0) ring_.push(static_cast<double>(frame_), status, data1, data2);
    }

    VTNoteInputRing& ring_;
    KDMidiStreamParser parser_;
    std::uint32_t frame_ = 0;
};
