// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <mutex>
#include <string>

#include "platform/midi/KDJackMidiSink.h"

// JACK MIDI sources read inside the program's own JACK audio client, the one whose process
// callback runs the graph (KDJackCycleDevice). A source connected to an input port of that
// client runs before it in every cycle, so its events of a cycle are there when the same cycle
// computes the blocks they fall in: each reaches its sink with its own server frame, and a
// block can place it at its frame exactly, with no added delay. A separate client of the
// program's own (KDJackMidiPort) may run after the audio client in a cycle, or beside it on
// another core, and could not promise that.
//
// A tap is one source and its sink. The taps are set whether or not the audio runs on JACK;
// while an audio client is attached, each tap with a source has an input port on it ("MIDI In"
// and the tap's number), connected to the source. UI thread, except where said otherwise.
class KDJackMidiTaps {
public:
    static constexpr int kTaps = 16;
    static constexpr const char* kPortName = "MIDI In ";

    static KDJackMidiTaps& instance();

    // Tap `tap` reads the JACK MIDI output port named `source` ("" for none) into `sink`.
    // Sinks are never freed while the program runs: the cycle running while the tap changes may
    // still hand its events to the sink before.
    void setSource(int tap, const std::string& source, KDJackMidiSink* sink);
    // Whether the tap's source is connected to the attached client, so that its events reach
    // the sink at their frames. Any thread.
    bool reading(int tap) const;

    // The program's audio client, active: its taps' ports are made and connected. One client
    // at a time: false, and nothing done, while another is attached.
    bool attach(jack_client_t* client);
    // The client, no longer running cycles (deactivated, or shut out of a server that has
    // gone, when no JACK call is made): its ports go with it.
    void detach(jack_client_t* client, bool serverAlive);

    // JACK's process thread of the attached client, at the start of its cycle: hands every
    // event of the cycle to its tap's sink. Another client's call does nothing.
    void readCycle(jack_client_t* client, jack_nframes_t frames);

private:
    struct Tap {
        std::string source;  // UI side, under lock_
        std::atomic<KDJackMidiSink*> sink{nullptr};
        std::atomic<jack_port_t*> port{nullptr};
        std::atomic<bool> reading{false};
        std::atomic<bool> restart{false};
    };

    KDJackMidiTaps() = default;
    // Under lock_, with a client attached.
    void connectTap(int k);

    std::mutex lock_;  // the UI side's; the process thread never takes it
    std::atomic<jack_client_t*> client_{nullptr};
    std::array<Tap, kTaps> taps_;
};
