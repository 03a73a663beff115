// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/midi/KDJackMidiTaps.h"

#include <jack/midiport.h>

#include <cerrno>

KDJackMidiTaps& KDJackMidiTaps::instance() {
    // Never destroyed: other singletons let go of their taps while the program's statics end,
    // in whatever order.
    static auto* taps = new KDJackMidiTaps;
    return *taps;
}

// An out-of-range tap is ignored. An empty source stores a null sink, so readCycle skips the tap.
void KDJackMidiTaps::setSource(int k, const std::string& source, KDJackMidiSink* sink) {
    if (k < 0 || k >= kTaps) return;
    std::lock_guard<std::mutex> hold(lock_);
    Tap& tap = taps_[std::size_t(k)];
    tap.source = source;
    tap.sink.store(source.empty() ? nullptr : sink, std::memory_order_release);
    // Asks the next cycle to call jackMidiRestart once, before the new source's first event.
    tap.restart.store(true, std::memory_order_release);
    // A relaxed load is enough here: client_ is written only under lock_, which is held. With no
    // client attached, attach connects the tap later.
    if (client_.load(std::memory_order_relaxed) != nullptr) connectTap(k);
}

bool KDJackMidiTaps::reading(int k) const {
    if (k < 0 || k >= kTaps) return false;
    // Acquire pairs with the release stores in connectTap and detach.
    return taps_[std::size_t(k)].reading.load(std::memory_order_acquire);
}

bool KDJackMidiTaps::attach(jack_client_t* client) {
    std::lock_guard<std::mutex> hold(lock_);
    // Refuses a null client or a second one; the attached client stays as it is.
    if (client == nullptr || client_.load() != nullptr) return false;
    client_.store(client, std::memory_order_release);
    for (int k = 0; k < kTaps; ++k) connectTap(k);
    return true;
}

void KDJackMidiTaps::detach(jack_client_t* client, bool serverAlive) {
    std::lock_guard<std::mutex> hold(lock_);
    if (client == nullptr || client_.load() != client) return;
    for (Tap& tap : taps_) {
        // The caller has already stopped this client's cycles, so clearing the ports cannot race
        // readCycle for it.
        tap.reading.store(false, std::memory_order_release);
        jack_port_t* port = tap.port.exchange(nullptr);
        // A server that has gone is asked nothing (libjack could wait forever); the ports go
        // with the abandoned client.
        if (port != nullptr && serverAlive) jack_port_unregister(client, port);
    }
    // Cleared last; from here on, readCycle calls for this client return at once.
    client_.store(nullptr, std::memory_order_release);
}

void KDJackMidiTaps::connectTap(int k) {
    jack_client_t* client = client_.load(std::memory_order_relaxed);
    Tap& tap = taps_[std::size_t(k)];
    // Cleared while the connection is being redone, so reading() never reports a half-made
    // connection.
    tap.reading.store(false, std::memory_order_release);
    jack_port_t* port = tap.port.load(std::memory_order_relaxed);
    // A port, once made, stays until the client goes: the process thread may be reading it.
    if (port != nullptr) jack_port_disconnect(client, port);
    // With no source, the port stays registered but unconnected.
    if (tap.source.empty()) return;
    if (port == nullptr) {
        // Tap 0 becomes "MIDI In 1", tap 15 becomes "MIDI In 16".
        const std::string name = kPortName + std::to_string(k + 1);
        port = jack_port_register(client, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (port == nullptr) return;  // the device's own client still delivers, by time
        // Published with release only after registration succeeds, so the process thread sees only
        // a finished port.
        tap.port.store(port, std::memory_order_release);
    }
    const int connected = jack_connect(client, tap.source.c_str(), jack_port_name(port));
    // EEXIST, an existing connection, also counts as reading.
    tap.reading.store(connected == 0 || connected == EEXIST, std::memory_order_release);
}

void KDJackMidiTaps::readCycle(jack_client_t* client, jack_nframes_t frames) {
    // Returns at once for a call from another client or after detach.
    if (client == nullptr || client_.load(std::memory_order_acquire) != client) return;
    const jack_nframes_t first = jack_last_frame_time(client);
    for (Tap& tap : taps_) {
        jack_port_t* port = tap.port.load(std::memory_order_acquire);
        KDJackMidiSink* sink = tap.sink.load(std::memory_order_acquire);
        if (port == nullptr || sink == nullptr) continue;
        // The exchange clears the flag, so each setSource causes exactly one restart, ahead of
        // that cycle's events.
        if (tap.restart.exchange(false, std::memory_order_acq_rel)) sink->jackMidiRestart();
        void* buffer = jack_port_get_buffer(port, frames);
        if (buffer == nullptr) continue;
        const std::uint32_t count = jack_midi_get_event_count(buffer);
        for (std::uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event{};
            if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0) continue;
            // Unsigned addition wraps at 2^32: first 4294967290 plus offset 10 gives frame 4.
            sink->jackMidi(event.buffer, event.size, first + event.time);
        }
    }
}
