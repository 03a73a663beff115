// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// Receives what an open MIDI input port delivers. midiBytes runs on the port's own thread
// (for JACK, the JACK process thread): it must return quickly and must not block.
//
// A delivery holds one or more MIDI bytes as the platform handed them over: usually one whole
// message, but nothing guarantees that (raw JACK events may hold truncated messages, running
// status, stray data bytes or system exclusive). stampMs is when the bytes reached the port, in
// milliseconds since the port's origin; it never decreases.
class KDMidiInputCallback {
public:
    virtual void midiBytes(const unsigned char* bytes, std::size_t size, double stampMs) = 0;

    // The port's origin, on the program's time base (kdTimeNowMs), told once by a port that
    // knows it, before it delivers anything (on the thread that opens the port). A port that
    // does not tell counts its stamps from the moment it was asked to open.
    virtual void midiOrigin(double originMs) { (void)originMs; }

protected:
    ~KDMidiInputCallback() = default;
};

// One open MIDI input port. Destroying it closes the port; once the destructor has returned,
// the callback is never called again.
class KDMidiInputPort {
public:
    virtual ~KDMidiInputPort() = default;

    // False once the platform reports the source gone (not every platform reports it).
    virtual bool isConnected() const = 0;
};
