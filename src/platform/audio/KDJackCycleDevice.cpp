// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/KDJackCycleDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/audio/KDAudioError.h"
#include "platform/audio/KDJackBackend.h"
#include "platform/audio/KDJackTime.h"
#include "platform/midi/KDJackMidiTaps.h"

KDJackCycleDevice::KDJackCycleDevice(int outputChannels, int inputChannels, KDCycleClient& client,
                                     const KDWaveClock& clock, Connections& connections)
    : KDJackCycleDevice(outputChannels, inputChannels, client, clock, connections, Naming{}) {}

KDJackCycleDevice::KDJackCycleDevice(int outputChannels, int inputChannels, KDCycleClient& client,
                                     const KDWaveClock& clock, Connections& connections,
                                     const Naming& naming)
    : outChannels_(std::clamp(outputChannels, 0, KDJackBackend::kChannels)),
      inChannels_(std::clamp(inputChannels, 0, KDJackBackend::kChannels)),
      client_(client),
      clock_(clock),
      connections_(connections),
      naming_(naming) {}

KDJackCycleDevice::~KDJackCycleDevice() { Close(); }

int KDJackCycleDevice::Fail(int code, const char* text, std::string& error) {
    error = KDAudioComposeError(code, text);
    Close();
    return code;
}

int KDJackCycleDevice::Open(std::string& error) {
    jack_status_t status{};
    jack_ = jack_client_open(naming_.clientName.c_str(), JackNoStartServer, &status);
    if (!jack_) return Fail(KDAudioErrNoDriver, "JACK server is not running", error);
    clientName_ = jack_get_client_name(jack_);
    // The name is asked for exactly. JackUseExactName would say no more than that the open
    // failed (JACK 2 reports a server error for it), so the name JACK gave is compared instead.
    if (clientName_ != naming_.clientName) {
        const std::string why = "JACK already has a client called \"" + naming_.clientName +
                                "\" (another program, or Vantrel running twice)";
        return Fail(KDAudioErrAllocated, why.c_str(), error);
    }
    rate_ = static_cast<int>(jack_get_sample_rate(jack_));
    period_.store(static_cast<int>(jack_get_buffer_size(jack_)));
    if (rate_ <= 0) return Fail(KDAudioErrBadFormat, "JACK reports no sample rate", error);
    adapter_ = std::make_unique<KDPeriodAdapter>(outChannels_, inChannels_, rate_, client_);
    if (!adapter_->ok()) {
        const std::string why =
            "cannot convert to " + std::to_string(rate_) + " Hz: " + adapter_->error();
        return Fail(KDAudioErrBadFormat, why.c_str(), error);
    }
    inBuffers_.assign(static_cast<std::size_t>(std::max(inChannels_, 1)), nullptr);
    outBuffers_.assign(static_cast<std::size_t>(std::max(outChannels_, 1)), nullptr);
    if (RegisterPorts(true, outChannels_, outPorts_) != 0 ||
        RegisterPorts(false, inChannels_, inPorts_) != 0) {
        return Fail(KDAudioErrNoMem, "JACK cannot register a port", error);
    }
    // The cycle's start is taken from the server's frame clock (see Process); the distance
    // between the clocks is measured here, off the process thread.
    (void)kdJackTimeToProgramMs(jack_get_time());
    jack_set_process_callback(jack_, ProcessThunk, this);
    jack_set_xrun_callback(jack_, XrunThunk, this);
    jack_set_buffer_size_callback(jack_, BufferSizeThunk, this);
    jack_on_info_shutdown(jack_, ShutdownThunk, this);
    jack_set_latency_callback(jack_, LatencyThunk, this);
    if (jack_activate(jack_) != 0) {
        return Fail(KDAudioErrNoDriver, "JACK cannot activate the client", error);
    }
    if (connections_.started) {
        RestoreConnections(true, outPorts_);
        RestoreConnections(false, inPorts_);
    } else {
        if (naming_.autoconnect) {
            ConnectPhysicalPorts(true, outPorts_);
            ConnectPhysicalPorts(false, inPorts_);
        }
        connections_.started = true;
    }
    // The notes of JACK MIDI sources are read in this client's own cycle (KDJackMidiTaps).
    midiTaps_.store(KDJackMidiTaps::instance().attach(jack_));
    return KDAudioOk;
}

int KDJackCycleDevice::RegisterPorts(bool output, int channels, std::vector<jack_port_t*>& ports) {
    const KDAudioDirection direction = output ? KDAudioDirection::Output : KDAudioDirection::Input;
    for (int c = 0; c < channels; ++c) {
        jack_port_t* port =
            jack_port_register(jack_, KDJackBackend::PortName(direction, c).c_str(),
                               JACK_DEFAULT_AUDIO_TYPE, output ? JackPortIsOutput : JackPortIsInput,
                               0);
        if (!port) return -1;
        ports.push_back(port);
    }
    return 0;
}

void KDJackCycleDevice::ConnectPhysicalPorts(bool output, const std::vector<jack_port_t*>& ports) {
    // Our outputs go to the system's playback ports, its capture ports to our inputs, in order.
    if (ports.empty()) return;
    const char** physical =
        jack_get_ports(jack_, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                       JackPortIsPhysical | (output ? JackPortIsInput : JackPortIsOutput));
    if (!physical) return;
    for (std::size_t c = 0; c < ports.size() && physical[c]; ++c) {
        const char* ours = jack_port_name(ports[c]);
        if (output) {
            jack_connect(jack_, ours, physical[c]);
        } else {
            jack_connect(jack_, physical[c], ours);
        }
    }
    jack_free(physical);
}

void KDJackCycleDevice::RestoreConnections(bool output, const std::vector<jack_port_t*>& ports) {
    for (jack_port_t* port : ports) {
        auto it = connections_.byPort.find(jack_port_short_name(port));
        if (it == connections_.byPort.end()) {
            // A port the last start did not have: as on a first start.
            if (naming_.autoconnect) ConnectPhysicalPorts(output, {port});
            continue;
        }
        for (const std::string& other : it->second) {
            if (output) {
                jack_connect(jack_, jack_port_name(port), other.c_str());
            } else {
                jack_connect(jack_, other.c_str(), jack_port_name(port));
            }
        }
    }
}

void KDJackCycleDevice::RememberConnections() {
    for (const auto* ports : {&outPorts_, &inPorts_}) {
        for (jack_port_t* port : *ports) {
            std::vector<std::string>& kept = connections_.byPort[jack_port_short_name(port)];
            kept.clear();
            const char** connected = jack_port_get_all_connections(jack_, port);
            if (!connected) continue;
            for (const char** c = connected; *c; ++c) kept.emplace_back(*c);
            jack_free(connected);
        }
    }
}

void KDJackCycleDevice::Close() {
    if (!jack_) return;
    if (!Failed()) RememberConnections();
    if (Failed()) {
        // A server that has gone can be asked nothing more: closing its client then may wait
        // forever on a lock of libjack's own. The client is left as it is, where it stays
        // reachable, and the program goes on.
        // Its process thread may still be inside a cycle: that cycle ends first, and none
        // runs after it.
        ShutCycles();
        if (midiTaps_) KDJackMidiTaps::instance().detach(jack_, false);
        static auto* abandoned = new std::vector<jack_client_t*>;
        abandoned->push_back(jack_);
    } else {
        jack_deactivate(jack_);
        if (midiTaps_) KDJackMidiTaps::instance().detach(jack_, true);
        jack_client_close(jack_);
    }
    midiTaps_.store(false);
    jack_ = nullptr;
    outPorts_.clear();
    inPorts_.clear();
}

void KDJackCycleDevice::ShutCycles() {
    int idle = kCycleIdle;
    while (!cycle_.compare_exchange_weak(idle, kCycleShut, std::memory_order_acq_rel)) {
        if (idle == kCycleShut) return;
        idle = kCycleIdle;
        std::this_thread::yield();
    }
}

std::string KDJackCycleDevice::FailureText() const {
    return Failed() ? std::string(failure_) : std::string();
}

double KDJackCycleDevice::OutputLatencyMs() const {
    // The server's own latency, then what the program's FIFO and converter hold.
    const double server = portLatency_.load(std::memory_order_relaxed) * 1000.0 / rate_;
    return server + (adapter_ ? adapter_->HeldMs(PeriodFrames()) : 0.0);
}

double KDJackCycleDevice::InputLatencyMs() const {
    if (inPorts_.empty() || !adapter_) return 0.0;
    // The program's share is what its through delay leaves beside the output's share, so that
    // input and output latency together are the whole way from capture to playback.
    const double capture = captureLatency_.load(std::memory_order_relaxed) * 1000.0 / rate_;
    const double own = adapter_->ThroughFrames() * 1000.0 / rate_ - adapter_->HeldMs(PeriodFrames());
    return capture + std::max(own, 0.0);
}

// ---------------------------------------------------------------- callbacks (JACK's threads)

int KDJackCycleDevice::XrunThunk(void* self) {
    static_cast<KDJackCycleDevice*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

int KDJackCycleDevice::BufferSizeThunk(jack_nframes_t frames, void* self) {
    static_cast<KDJackCycleDevice*>(self)->period_.store(static_cast<int>(frames));
    return 0;
}

void KDJackCycleDevice::ShutdownThunk(jack_status_t, const char* reason, void* self) {
    auto* device = static_cast<KDJackCycleDevice*>(self);
    std::snprintf(device->failure_, sizeof device->failure_, "%s",
                  KDAudioComposeError(KDAudioErrDeviceLost,
                                      (std::string("JACK server has gone away (") +
                                       (reason ? reason : "") + ")")
                                          .c_str())
                      .c_str());
    device->failed_.store(true, std::memory_order_release);
}

void KDJackCycleDevice::LatencyThunk(jack_latency_callback_mode_t mode, void* self) {
    static_cast<KDJackCycleDevice*>(self)->SetPortLatencies(mode);
}

void KDJackCycleDevice::SetPortLatencies(jack_latency_callback_mode_t mode) {
    // Capture latency flows downstream, from our inputs to our outputs; playback latency
    // upstream, from our outputs to our inputs. Either way a frame spends the adapter's
    // through delay inside the program. Outputs with no inputs beside them play what the graph
    // makes, which comes from no capture: their capture latency stays nothing.
    const bool capture = mode == JackCaptureLatency;
    const std::vector<jack_port_t*>& from = capture ? inPorts_ : outPorts_;
    const std::vector<jack_port_t*>& to = capture ? outPorts_ : inPorts_;
    if (to.empty()) return;
    jack_latency_range_t range{0, 0};
    if (!from.empty()) {
        range = {UINT32_MAX, 0};
        for (jack_port_t* port : from) {
            jack_latency_range_t one{};
            jack_port_get_latency_range(port, mode, &one);
            range.min = std::min(range.min, one.min);
            range.max = std::max(range.max, one.max);
        }
        const auto own = static_cast<jack_nframes_t>(
            std::lround(adapter_ ? adapter_->ThroughFrames() : 0.0));
        range.min += own;
        range.max += own;
    }
    for (jack_port_t* port : to) jack_port_set_latency_range(port, mode, &range);
}

int KDJackCycleDevice::ProcessThunk(jack_nframes_t frames, void* self) {
    return static_cast<KDJackCycleDevice*>(self)->Process(frames);
}

int KDJackCycleDevice::Process(jack_nframes_t frames) {
    int idle = kCycleIdle;
    if (!cycle_.compare_exchange_strong(idle, kCycleRunning, std::memory_order_acquire)) return 0;
    const std::int64_t start = clock_.Counter();
    const jack_nframes_t firstFrame = jack_last_frame_time(jack_);
    // The period's start on the program's clock: the time of its first frame on the server's
    // frame clock, exact to the frame, where the moment this thread happens to wake would add the
    // scheduler's unevenness to every play time (and with it to the MIDI clock chase). A clock
    // of a test's own is asked instead.
    const double now =
        &clock_ == &KDSystemWaveClock::instance()
            ? kdJackTimeToProgramMs(jack_frames_to_time(jack_, firstFrame))
            : static_cast<double>(clock_.TimeMs());
    if (!outPorts_.empty()) {
        jack_latency_range_t range{};
        jack_port_get_latency_range(outPorts_[0], JackPlaybackLatency, &range);
        portLatency_.store(static_cast<int>(range.max), std::memory_order_relaxed);
    }
    if (!inPorts_.empty()) {
        jack_latency_range_t range{};
        jack_port_get_latency_range(inPorts_[0], JackCaptureLatency, &range);
        captureLatency_.store(static_cast<int>(range.max), std::memory_order_relaxed);
    }
    for (std::size_t c = 0; c < inPorts_.size(); ++c) {
        inBuffers_[c] = static_cast<float*>(jack_port_get_buffer(inPorts_[c], frames));
    }
    for (std::size_t c = 0; c < outPorts_.size(); ++c) {
        outBuffers_[c] = static_cast<float*>(jack_port_get_buffer(outPorts_[c], frames));
    }
    // The MIDI sources connected to this client ran before it in this cycle: their events are
    // all there before the first block that may play them.
    if (midiTaps_.load(std::memory_order_relaxed)) {
        KDJackMidiTaps::instance().readCycle(jack_, frames);
    }
    adapter_->Run(inBuffers_.data(), outBuffers_.data(), static_cast<int>(frames), now,
                  portLatency_.load(std::memory_order_relaxed), firstFrame);
    const double seconds =
        static_cast<double>(clock_.Counter() - start) / static_cast<double>(clock_.CounterFrequency());
    const double period = static_cast<double>(frames) / rate_;
    const double load = seconds / period;
    load_.store(load, std::memory_order_relaxed);
    if (load > 1.0) late_.fetch_add(1, std::memory_order_relaxed);
    cycle_.store(kCycleIdle, std::memory_order_release);
    return 0;
}
