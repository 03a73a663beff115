// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/midi/KDMidiInputPort.h"

// One JACK MIDI input of the program: a JACK client of its own with one MIDI input port,
// connected from the source. Every event is stamped with the time of its own frame (the
// cycle's first frame plus the event's offset, through jack_frames_to_time), so stamps are as
// exact as the server's frame clock, not as coarse as its cycle.
//
// Closing deactivates the client before closing it, so no process cycle runs into a port that
// is going; a client whose server has gone is left alone (libjack could wait forever).
class KDJackMidiPort : public KDMidiInputPort {
public:
    // nullptr when there is no server, or the port cannot be made or connected. UI thread.
    static std::unique_ptr<KDJackMidiPort> open(const std::string& clientName,
                                                const std::string& portName,
                                                const std::string& source,
                                                KDMidiInputCallback& callback);
    ~KDJackMidiPort() override;
    KDJackMidiPort(const KDJackMidiPort&) = delete;
    KDJackMidiPort& operator=(const KDJackMidiPort&) = delete;

    // False once the server has gone or nothing is connected to the port any more.
    bool isConnected() const override;

private:
    explicit KDJackMidiPort(KDMidiInputCallback& callback) : callback_(callback) {}
    // JACK's process thread.
    static int process(jack_nframes_t frames, void* self);
    // JACK's notification thread.
    static void shutdown(jack_status_t, const char*, void* self);

    KDMidiInputCallback& callback_;
    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    double origin_ = 0.0;  // program time base, ms
    double last_ = 0.0;    // process thread only
    std::atomic<bool> gone_{false};
};
