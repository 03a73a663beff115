// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "control/KDMidiIn.h"
#include "control/KDMidiMessageHandler.h"
#include "control/VTNoteInputRing.h"

// Hands the channel messages of one MIDI input to a note ring, each with the time it arrived.
// Runs on the input's thread; never blocks.
class VTNoteInputFeeder final : public KDMidiMessageHandler {
public:
    VTNoteInputFeeder(const KDMidiIn& in, VTNoteInputRing& ring) : in_(in), ring_(ring) {}
    void midiMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
        ring_.push(in_.messageTime(), status, data1, data2);
    }

private:
    const KDMidiIn& in_;
    VTNoteInputRing& ring_;
};
