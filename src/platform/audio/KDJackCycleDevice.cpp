#include "platform/audio/KDJackCycleDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "platform/audio/KDAudioError.h"
#include "platform/audio/KDJackBackend.h"

namespace {

constexpr int kBlock = KDCycleClient::kBlockFrames;
constexpr double kGraphRate = KDCycleClient::kRate;

}  // namespace

KDJackCycleDevice::KDJackCycleDevice(int outputChannels, int inputChannels, KDCycleClient& client,
                                     const KDWaveClock& clock)
    : outChannels_(std::clamp(outputChannels, 0, KDJackBackend::kChannels)),
      inChannels_(std::clamp(inputChannels, 0, KDJackBackend::kChannels)),
      client_(client),
      clock_(clock) {}

KDJackCycleDevice::~KDJackCycleDevice() { Close(); }

int KDJackCycleDevice::Fail(int code, const char* text, std::string& error) {
    error = KDAudioComposeError(code, text);
    Close();
    return code;
}

int KDJackCycleDevice::Open(std::string& error) {
    jack_status_t status{};
    jack_ = jack_client_open(kClientName, JackNoStartServer, &status);
    if (!jack_) return Fail(KDAudioErrNoDriver, "JACK server is not running", error);
    clientName_ = jack_get_client_name(jack_);
    rate_ = static_cast<int>(jack_get_sample_rate(jack_));
    period_.store(static_cast<int>(jack_get_buffer_size(jack_)));
    if (rate_ <= 0) return Fail(KDAudioErrBadFormat, "JACK reports no sample rate", error);
    Reserve();
    if ((toServer_ && !toServer_->ok()) || (fromServer_ && !fromServer_->ok())) {
        const std::string why = "cannot convert to " + std::to_string(rate_) + " Hz: " +
                                (toServer_->ok() ? fromServer_->error() : toServer_->error());
        return Fail(KDAudioErrBadFormat, why.c_str(), error);
    }
    if (RegisterPorts(true, outChannels_, outPorts_) != 0 ||
        RegisterPorts(false, inChannels_, inPorts_) != 0) {
        return Fail(KDAudioErrNoMem, "JACK cannot register a port", error);
    }
    jack_set_process_callback(jack_, ProcessThunk, this);
    jack_set_xrun_callback(jack_, XrunThunk, this);
    jack_set_buffer_size_callback(jack_, BufferSizeThunk, this);
    jack_on_info_shutdown(jack_, ShutdownThunk, this);
    if (jack_activate(jack_) != 0) {
        return Fail(KDAudioErrNoDriver, "JACK cannot activate the client", error);
    }
    ConnectPhysicalPorts(true, outPorts_);
    ConnectPhysicalPorts(false, inPorts_);
    return KDAudioOk;
}

void KDJackCycleDevice::Reserve() {
    const bool converting = rate_ != static_cast<int>(kGraphRate);
    const double ratio = rate_ / kGraphRate;
    // What one block becomes at the server's rate, rounded up.
    const int blockAtServer = static_cast<int>(std::ceil(kBlock * ratio));
    int convertedRoom = kBlock;
    if (converting) {
        if (outChannels_ > 0) {
            toServer_ = std::make_unique<KDRateConverter>(kGraphRate, rate_, outChannels_, kBlock);
            convertedRoom = std::max(convertedRoom, toServer_->maxOutputFrames());
        }
        if (inChannels_ > 0) {
            fromServer_ =
                std::make_unique<KDRateConverter>(rate_, kGraphRate, inChannels_, kMaxChunk);
            convertedRoom = std::max(convertedRoom, fromServer_->maxOutputFrames());
        }
    }
    const int channels = std::max({outChannels_, inChannels_, 1});
    // A chunk, the blocks made for it, and what a converter may hold back, with room to spare.
    outFifo_.Reserve(std::max(outChannels_, 1), kMaxChunk + 4 * (blockAtServer + 64));
    inFifo_.Reserve(std::max(inChannels_, 1),
                    static_cast<int>(kMaxChunk / ratio) + 8 * kBlock + 256);
    serverFrames_.assign(static_cast<std::size_t>(kMaxChunk) * channels, 0.0f);
    converted_.assign(static_cast<std::size_t>(convertedRoom) * channels, 0.0f);
    blockIn_.assign(static_cast<std::size_t>(kBlock) * std::max(inChannels_, 1), 0.0f);
    blockOut_.assign(static_cast<std::size_t>(kBlock) * std::max(outChannels_, 1), 0.0f);
    portBuffers_.assign(KDJackBackend::kChannels, nullptr);
    // One block of silence ahead, so the first block finds its input complete; a converter
    // going down gives its output unevenly (up to about 5 ms late) and gets one block more.
    if (inChannels_ > 0) inFifo_.PushSilence(kBlock + (converting ? kBlock : 0));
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

void KDJackCycleDevice::Close() {
    if (!jack_) return;
    // A server that has gone cannot be asked to deactivate; closing frees what is left.
    if (!Failed()) jack_deactivate(jack_);
    jack_client_close(jack_);
    jack_ = nullptr;
    outPorts_.clear();
    inPorts_.clear();
}

std::string KDJackCycleDevice::FailureText() const {
    return Failed() ? std::string(failure_) : std::string();
}

double KDJackCycleDevice::OutputLatencyMs() const {
    // The server's own latency, the most the output FIFO holds beyond the period, and the
    // converter's delay.
    const int period = PeriodFrames();
    double held = 0.0;
    if (toServer_) {
        held = std::ceil(kBlock * rate_ / kGraphRate) + toServer_->DelayFrames();
    } else if (period > 0) {
        held = kBlock - std::gcd(period, kBlock);
    }
    return (portLatency_.load(std::memory_order_relaxed) + held) * 1000.0 / rate_;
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

int KDJackCycleDevice::ProcessThunk(jack_nframes_t frames, void* self) {
    return static_cast<KDJackCycleDevice*>(self)->Process(frames);
}

int KDJackCycleDevice::Process(jack_nframes_t frames) {
    const std::int64_t start = clock_.Counter();
    const std::uint32_t now = clock_.TimeMs();
    if (!outPorts_.empty()) {
        jack_latency_range_t range{};
        jack_port_get_latency_range(outPorts_[0], JackPlaybackLatency, &range);
        portLatency_.store(static_cast<int>(range.max), std::memory_order_relaxed);
    }
    for (jack_nframes_t done = 0; done < frames;) {
        const int n = static_cast<int>(std::min<jack_nframes_t>(frames - done, kMaxChunk));
        Carry(static_cast<int>(done), n, now);
        done += static_cast<jack_nframes_t>(n);
    }
    const double seconds =
        static_cast<double>(clock_.Counter() - start) / static_cast<double>(clock_.CounterFrequency());
    const double period = static_cast<double>(frames) / rate_;
    const double load = seconds / period;
    load_.store(load, std::memory_order_relaxed);
    if (load > 1.0) late_.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void KDJackCycleDevice::Carry(int offset, int frames, std::uint32_t now) {
    for (std::size_t c = 0; c < inPorts_.size(); ++c) {
        portBuffers_[c] = static_cast<float*>(jack_port_get_buffer(inPorts_[c], offset + frames));
    }
    TakeInput(offset, frames);
    MakeBlocks(frames, now + offset * 1000.0 / rate_);
    for (std::size_t c = 0; c < outPorts_.size(); ++c) {
        portBuffers_[c] = static_cast<float*>(jack_port_get_buffer(outPorts_[c], offset + frames));
    }
    GiveOutput(offset, frames);
}

void KDJackCycleDevice::TakeInput(int offset, int frames) {
    const int channels = inChannels_;
    if (channels == 0) return;
    float* interleaved = serverFrames_.data();
    for (int c = 0; c < channels; ++c) {
        const float* port = portBuffers_[c] + offset;
        for (int f = 0; f < frames; ++f) interleaved[f * channels + c] = port[f];
    }
    if (fromServer_) {
        const int made = fromServer_->Process(interleaved, frames, converted_.data());
        inFifo_.Push(converted_.data(), made);
    } else {
        inFifo_.Push(interleaved, frames);
    }
}

void KDJackCycleDevice::MakeBlocks(int frames, double startMs) {
    // Blocks until the period's frames are there. The bound only guards against a converter
    // that gives nothing: it never binds in normal running.
    const int limit = frames / kBlock + 8;
    if (outChannels_ == 0) {
        // Inputs alone: the graph runs as their frames come in.
        while (inFifo_.size() >= kBlock) {
            inFifo_.Pop(blockIn_.data(), kBlock);
            client_.RunBlock(blockIn_.data(), blockOut_.data(), static_cast<std::uint32_t>(startMs));
        }
        return;
    }
    const double msPerFrame = 1000.0 / rate_;
    const int latency = portLatency_.load(std::memory_order_relaxed);
    for (int made = 0; outFifo_.size() < frames && made < limit; ++made) {
        if (inChannels_ > 0) inFifo_.Pop(blockIn_.data(), kBlock);
        double ahead = outFifo_.size() + latency;
        if (toServer_) ahead += toServer_->DelayFrames();
        const auto playTime = static_cast<std::uint32_t>(std::llround(startMs + ahead * msPerFrame));
        client_.RunBlock(inChannels_ > 0 ? blockIn_.data() : nullptr, blockOut_.data(), playTime);
        if (toServer_) {
            const int n = toServer_->Process(blockOut_.data(), kBlock, converted_.data());
            outFifo_.Push(converted_.data(), n);
        } else {
            outFifo_.Push(blockOut_.data(), kBlock);
        }
    }
}

void KDJackCycleDevice::GiveOutput(int offset, int frames) {
    const int channels = outChannels_;
    if (channels == 0) return;
    float* interleaved = serverFrames_.data();
    outFifo_.Pop(interleaved, frames);
    for (int c = 0; c < channels; ++c) {
        float* port = portBuffers_[c] + offset;
        for (int f = 0; f < frames; ++f) port[f] = interleaved[f * channels + c];
    }
}
