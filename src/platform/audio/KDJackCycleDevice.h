// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/KDCycleDevice.h"
#include "platform/audio/KDPeriodAdapter.h"
#include "platform/audio/KDWaveClock.h"

// One JACK client, "Vantrel" unless named otherwise, with a port per channel named after the
// program's logical outputs and inputs. The graph's cycle runs inside JACK's process callback:
// no thread or queue of the program's own in between. The server's period may be any size and its rate any rate: a
// KDPeriodAdapter carries the frames between its periods and the graph's blocks. Everything is
// reserved in Open; the callback neither allocates nor locks anything.
class KDJackCycleDevice : public KDCycleDevice {
public:
    static constexpr const char* kClientName = "Vantrel";
    // What each of our ports was connected to when the last client closed, by port name. The
    // first start connects the ports to the system's; later starts (a restart after an edit or
    // in the settings dialog) put back what the user connected meanwhile.
    struct Connections {
        bool started = false;
        std::map<std::string, std::vector<std::string>> byPort;
    };
    // How the client shows itself: its name, which is asked for exactly (a client that JACK
    // renamed "Vantrel-01" would break every saved connection script), and whether a first
    // start connects the ports to the system's.
    struct Naming {
        std::string clientName = kClientName;
        bool autoconnect = true;
    };

    KDJackCycleDevice(int outputChannels, int inputChannels, KDCycleClient& client,
                      const KDWaveClock& clock, Connections& connections);
    KDJackCycleDevice(int outputChannels, int inputChannels, KDCycleClient& client,
                      const KDWaveClock& clock, Connections& connections, const Naming& naming);
    ~KDJackCycleDevice() override;

    // Connects to the server, registers the ports, activates and connects them to the system's
    // ports. On failure returns a KDAudioError code with the text in `error`.
    int Open(std::string& error);
    const std::string& clientName() const { return clientName_; }

    void Close() override;
    bool Failed() const override { return failed_.load(std::memory_order_acquire); }
    std::string FailureText() const override;
    int SampleRate() const override { return rate_; }
    int PeriodFrames() const override { return period_.load(std::memory_order_relaxed); }
    double OutputLatencyMs() const override;
    double InputLatencyMs() const override;
    int Xruns() const override { return xruns_.load(std::memory_order_relaxed); }
    int LateCallbacks() const override { return late_.load(std::memory_order_relaxed); }
    double Load() const override { return load_.load(std::memory_order_relaxed); }

private:
    static int ProcessThunk(jack_nframes_t frames, void* self);
    static int XrunThunk(void* self);
    static int BufferSizeThunk(jack_nframes_t frames, void* self);
    static void ShutdownThunk(jack_status_t code, const char* reason, void* self);
    static void LatencyThunk(jack_latency_callback_mode_t mode, void* self);
    // JACK's thread for graph changes: the ports' latencies with the program's own delay
    // between input and output added, as a client that passes sound through reports them.
    void SetPortLatencies(jack_latency_callback_mode_t mode);
    int Process(jack_nframes_t frames);
    // Waits for a running cycle to end and lets no other begin. Window thread.
    void ShutCycles();
    int RegisterPorts(bool output, int channels, std::vector<jack_port_t*>& ports);
    void ConnectPhysicalPorts(bool output, const std::vector<jack_port_t*>& ports);
    void RestoreConnections(bool output, const std::vector<jack_port_t*>& ports);
    void RememberConnections();
    int Fail(int code, const char* text, std::string& error);

    const int outChannels_;
    const int inChannels_;
    KDCycleClient& client_;
    const KDWaveClock& clock_;
    Connections& connections_;
    const Naming naming_;

    jack_client_t* jack_ = nullptr;
    std::string clientName_;
    std::vector<jack_port_t*> outPorts_;
    std::vector<jack_port_t*> inPorts_;
    std::vector<float*> inBuffers_;
    std::vector<float*> outBuffers_;
    int rate_ = 44100;  // the server's rate, read when the client opens
    std::atomic<int> period_{0};
    std::atomic<int> portLatency_{0};  // server frames, from the output ports' latency range
    std::atomic<int> captureLatency_{0};  // server frames, the inputs' capture latency range
    std::unique_ptr<KDPeriodAdapter> adapter_;

    std::atomic<bool> midiTaps_{false};  // whether this client reads the JACK MIDI taps
    std::atomic<int> xruns_{0};
    std::atomic<int> late_{0};
    std::atomic<double> load_{0.0};
    std::atomic<bool> failed_{false};
    // Whether a process cycle is running, and whether cycles may still run: a client abandoned
    // to a server that has gone is never closed, so Close shuts cycles here instead, after
    // the one in progress ends, before the device may go.
    enum CycleState { kCycleIdle, kCycleRunning, kCycleShut };
    std::atomic<int> cycle_{kCycleIdle};
    char failure_[256] = {};
};
