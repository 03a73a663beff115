// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/midi/KDJackMidiPort.h"

#include <jack/midiport.h>

#include <cerrno>

#include <vector>

#include "platform/KDTimeBase.h"
#include "platform/audio/KDJackTime.h"

std::unique_ptr<KDJackMidiPort> KDJackMidiPort::open(const std::string& clientName,
                                                     const std::string& portName,
                                                     const std::string& source,
                                                     KDMidiInputCallback& callback) {
    // The constructor is private, so open is the only way to make a port. If open returns early,
    // the unique_ptr destroys the port, and the destructor closes whatever client was already
    // opened.
    std::unique_ptr<KDJackMidiPort> port(new KDJackMidiPort(callback));
    jack_status_t status{};
    // JackNoStartServer makes the open fail when no server is running, instead of starting one.
    port->client_ = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
    if (port->client_ == nullptr) return nullptr;
    port->port_ = jack_port_register(port->client_, portName.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                     JackPortIsInput, 0);
    if (port->port_ == nullptr) return nullptr;
    // Both callbacks are set before jack_activate, because JACK takes the process callback only on
    // an inactive client.
    jack_set_process_callback(port->client_, &KDJackMidiPort::process, port.get());
    jack_on_info_shutdown(port->client_, &KDJackMidiPort::shutdown, port.get());
    // The clock distance is measured here, not on the process thread.
    port->origin_ = kdJackTimeToProgramMs(jack_get_time());
    // This is told before activation, so the origin reaches the callback before any midiBytes, as
    // KDMidiInputCallback requires.
    callback.midiOrigin(port->origin_);
    if (jack_activate(port->client_) != 0) return nullptr;
    const int connected = jack_connect(port->client_, source.c_str(), jack_port_name(port->port_));
    // EEXIST means the source is already connected to this port, which counts as success.
    if (connected != 0 && connected != EEXIST) return nullptr;
    return port;
}

KDJackMidiPort::~KDJackMidiPort() {
    if (client_ == nullptr) return;
    if (gone_.load()) {
        // libjack may wait forever on a server that has gone: the client is left as it is.
        static auto* abandoned = new std::vector<jack_client_t*>;
        // The pointer is kept in a static vector that is never freed, so the client is neither
        // closed nor lost.
        abandoned->push_back(client_);
        return;
    }
    // Deactivating waits for a process cycle in progress; none follows.
    jack_deactivate(client_);
    jack_client_close(client_);
}

bool KDJackMidiPort::isConnected() const {
    // jack_port_connected counts the port's connections, so this turns false once the source is
    // unplugged.
    return !gone_.load() && port_ != nullptr && jack_port_connected(port_) > 0;
}

void KDJackMidiPort::shutdown(jack_status_t, const char*, void* self) {
    // This only sets the flag. It is atomic, so isConnected and the destructor on other threads
    // see it.
    static_cast<KDJackMidiPort*>(self)->gone_.store(true);
}

int KDJackMidiPort::process(jack_nframes_t frames, void* self) {
    auto* p = static_cast<KDJackMidiPort*>(self);
    void* buffer = jack_port_get_buffer(p->port_, frames);
    if (buffer == nullptr) return 0;
    // Frame time of the cycle's first frame. For example, first 48000 plus an event offset of 64
    // gives frame 48064, which jack_frames_to_time turns into that frame's server time.
    const jack_nframes_t first = jack_last_frame_time(p->client_);
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    for (std::uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event{};
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0) continue;
        const jack_time_t at = jack_frames_to_time(p->client_, first + event.time);
        double stamp = kdTimeDifferenceMs(kdJackTimeToProgramMs(at), p->origin_);
        // Keeps stamps from ever decreasing, as the callback contract requires: 10.4 arriving
        // after 10.5 is delivered as 10.5.
        if (stamp < p->last_) stamp = p->last_;
        p->last_ = stamp;
        p->callback_.midiBytes(event.buffer, event.size, stamp);
    }
    // Returns 0 even when no buffer was got, so JACK keeps running the client every cycle.
    return 0;
}
