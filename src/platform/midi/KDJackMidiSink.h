// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// Receives the events of one JACK MIDI source read inside the program's own JACK audio client
// (KDJackMidiTaps), each with the server frame it belongs to. JACK's process thread: must not
// block, allocate or do I/O.
class KDJackMidiSink {
public:
    // One JACK event, as raw as the source wrote it; frame is the server's frame time of the
    // event (the cycle's first frame plus its offset), which wraps after 2^32 frames.
    virtual void jackMidi(const unsigned char* bytes, std::size_t size, std::uint32_t frame) = 0;
    // The source changed: what the last one left unfinished (running status) is forgotten.
    virtual void jackMidiRestart() = 0;

protected:
    ~KDJackMidiSink() = default;
};
