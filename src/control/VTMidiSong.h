// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

// The channel messages of a Standard MIDI File, its tracks merged, each at its time in seconds
// from the file's start (through the file's tempo changes) and at the frame of the graph's rate
// that time falls on. Made by VTMidiFileReader; nothing changes it afterwards, so any thread may
// read it while a render plays it.
class VTMidiSong {
public:
    struct Event {
        double seconds = 0.0;
        // round(seconds x 44100): the frame from the song's start the message takes effect at.
        std::int64_t frame = 0;
        std::uint8_t bytes[3] = {0, 0, 0};
        std::uint8_t size = 0;
    };

    // In time order; messages at one time in the order of their tracks, then of the track.
    std::vector<Event> events;
    // The end of the song: its last event, or the end of its longest track when that comes
    // later (a rest or a release written into the file).
    double lengthSeconds = 0.0;

    // Index of the first event at `frame` or later (events.size() when none).
    std::size_t firstAtOrAfter(std::int64_t frame) const;
};
