#pragma once

#include <jack/jack.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/KDCycleDevice.h"
#include "platform/audio/KDFloatFifo.h"
#include "platform/audio/KDRateConverter.h"
#include "platform/audio/KDWaveClock.h"

// One JACK client, "Vantrel", with a port per channel named after the program's logical outputs
// and inputs. The graph's cycle runs inside JACK's process callback: no thread or queue of the
// program's own in between. The server's period may be any size and its rate any rate:
// - a FIFO on each side carries frames between the server's periods and the graph's 256-frame
//   blocks. The output FIFO holds at most one block beyond the period (none when the period is
//   a multiple of 256 frames at 44100 Hz); the input FIFO starts with one block of silence, so
//   every block finds its input complete;
// - at a rate other than 44100 Hz a rate converter on each side converts at the boundary.
// Everything is reserved in Open; the callback neither allocates nor locks anything.
class KDJackCycleDevice : public KDCycleDevice {
public:
    static constexpr int kMaxChunk = 4096;  // server frames carried per step of one callback
    static constexpr const char* kClientName = "Vantrel";

    KDJackCycleDevice(int outputChannels, int inputChannels, KDCycleClient& client,
                      const KDWaveClock& clock);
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
    int Xruns() const override { return xruns_.load(std::memory_order_relaxed); }
    int LateCallbacks() const override { return late_.load(std::memory_order_relaxed); }
    double Load() const override { return load_.load(std::memory_order_relaxed); }

private:
    static int ProcessThunk(jack_nframes_t frames, void* self);
    static int XrunThunk(void* self);
    static int BufferSizeThunk(jack_nframes_t frames, void* self);
    static void ShutdownThunk(jack_status_t code, const char* reason, void* self);
    int Process(jack_nframes_t frames);
    // Audio thread: one step of at most kMaxChunk server frames at `offset` into the period.
    void Carry(int offset, int frames, std::uint32_t now);
    void TakeInput(int offset, int frames);
    void MakeBlocks(int frames, double startMs);
    void GiveOutput(int offset, int frames);
    int RegisterPorts(bool output, int channels, std::vector<jack_port_t*>& ports);
    void ConnectPhysicalPorts(bool output, const std::vector<jack_port_t*>& ports);
    void Reserve();
    int Fail(int code, const char* text, std::string& error);

    const int outChannels_;
    const int inChannels_;
    KDCycleClient& client_;
    const KDWaveClock& clock_;

    jack_client_t* jack_ = nullptr;
    std::string clientName_;
    std::vector<jack_port_t*> outPorts_;
    std::vector<jack_port_t*> inPorts_;
    std::vector<float*> portBuffers_;
    int rate_ = 44100;
    std::atomic<int> period_{0};
    std::atomic<int> portLatency_{0};  // server frames, from the output ports' latency range

    std::unique_ptr<KDRateConverter> toServer_;    // 44100 Hz -> server rate
    std::unique_ptr<KDRateConverter> fromServer_;  // server rate -> 44100 Hz
    KDFloatFifo outFifo_;                          // at the server's rate
    KDFloatFifo inFifo_;                           // at 44100 Hz
    std::vector<float> serverFrames_;              // one chunk, interleaved, at the server's rate
    std::vector<float> converted_;
    std::vector<float> blockIn_;
    std::vector<float> blockOut_;

    std::atomic<int> xruns_{0};
    std::atomic<int> late_{0};
    std::atomic<double> load_{0.0};
    std::atomic<bool> failed_{false};
    char failure_[256] = {};
};
