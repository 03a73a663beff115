// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// One MIDI 1.0 channel message inside a block: the frame it takes effect at (0 to
// SGBlockSize - 1) and its one to three bytes as they arrive from a port. Plain data, copied by
// value, so a block of them is an array and nothing more.
struct SGNoteEvent {
    std::uint16_t frame = 0;
    std::uint8_t size = 0;
    std::uint8_t bytes[3] = {0, 0, 0};

    std::uint8_t status() const { return bytes[0]; }
    std::uint8_t channel() const { return bytes[0] & 0x0f; }
    bool isNoteOn() const { return (bytes[0] & 0xf0) == 0x90 && bytes[2] != 0; }
    // A note-on of velocity 0 ends a note as a note-off does.
    bool isNoteOff() const {
        return (bytes[0] & 0xf0) == 0x80 || ((bytes[0] & 0xf0) == 0x90 && bytes[2] == 0);
    }

    // The length of a channel message by its status byte: 0 for anything else (system messages
    // and data bytes do not travel through the graph).
    static int lengthOf(std::uint8_t status) {
        switch (status & 0xf0) {
            case 0x80: case 0x90: case 0xa0: case 0xb0: case 0xe0: return 3;
            case 0xc0: case 0xd0: return 2;
            default: return 0;
        }
    }
};
