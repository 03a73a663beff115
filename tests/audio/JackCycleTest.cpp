// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's cycle inside JACK's process callback, through a JACK server that the test runs
// itself (dummy driver) at several rates and periods, recorded by a JACK client of the test at
// the server's rate: the tone must arrive at its true pitch and level whatever the server runs
// at, and the play time handed to the processor must match when the block is heard.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <chrono>
#include <memory>
#include <numbers>
#include <thread>

#include "SoundServers.h"
#include "StopOnExit.h"
#include "ToneCheck.h"
#include "audio/EWaveError.h"
#include "audio/KDWaveStream.h"
#include "platform/audio/KDJackBackend.h"

namespace vantrel::test {
namespace {

// A tone that also notes how far ahead of the clock each block's play time lies.
class TimedTone : public ToneProcessor {
public:
    TimedTone(const KDWaveClock& clock) : ToneProcessor(440.0, 0.5), clock_(clock) {}
    void OnProcessFloat(KDWaveStream& stream, const float* const* in, std::uint32_t playTime,
                        int frames, float* const* out) override {
        const auto ahead = static_cast<std::int32_t>(playTime - clock_.TimeMs());
        minAhead_.store(std::min(minAhead_.load(), ahead));
        maxAhead_.store(std::max(maxAhead_.load(), ahead));
        blocks_.fetch_add(1);
        ToneProcessor::OnProcessFloat(stream, in, playTime, frames, out);
    }
    std::atomic<std::int32_t> minAhead_{INT32_MAX};
    std::atomic<std::int32_t> maxAhead_{INT32_MIN};
    std::atomic<int> blocks_{0};

private:
    const KDWaveClock& clock_;
};

// Copies the input pair of slot 0 to the output pair, so what a client plays into the program's
// inputs comes back out of its outputs.
class Through : public KDWaveProcessor {
public:
    void OnProcess(KDWaveStream&, const std::int16_t* const*, std::uint32_t, int,
                   std::int16_t* const*) override {}
    void OnProcessFloat(KDWaveStream&, const float* const* in, std::uint32_t, int frames,
                        float* const* out) override {
        if (!in[0] || !out[0]) return;
        std::copy(in[0], in[0] + 2 * frames, out[0]);
    }
};

// A processor that takes longer than a period now and then, as a stalled edit would.
class Dawdler : public ToneProcessor {
public:
    Dawdler() : ToneProcessor(440.0, 0.5) {}
    void OnProcessFloat(KDWaveStream& stream, const float* const* in, std::uint32_t playTime,
                        int frames, float* const* out) override {
        if (++blocks_ % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ToneProcessor::OnProcessFloat(stream, in, playTime, frames, out);
    }

private:
    int blocks_ = 0;
};

// A JACK client of the test that plays a sine into one port of another client.
class JackTonePlayer {
public:
    explicit JackTonePlayer(double frequency) : frequency_(frequency) {}
    ~JackTonePlayer() {
        if (client_) jack_client_close(client_);
    }
    bool Open(const std::vector<std::string>& targets) {
        jack_status_t status{};
        client_ = jack_client_open("vantrel-test-player", JackNoStartServer, &status);
        if (!client_) return false;
        rate_ = jack_get_sample_rate(client_);
        port_ = jack_port_register(client_, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client_, Process, this);
        if (!port_ || jack_activate(client_) != 0) return false;
        for (const std::string& target : targets) {
            if (jack_connect(client_, jack_port_name(port_), target.c_str()) != 0) return false;
        }
        return true;
    }

private:
    static int Process(jack_nframes_t frames, void* self) {
        auto* p = static_cast<JackTonePlayer*>(self);
        auto* out = static_cast<float*>(jack_port_get_buffer(p->port_, frames));
        JackTestBufferAccess jackOwn;
        for (jack_nframes_t f = 0; f < frames; ++f) {
            out[f] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * p->phase_));
            p->phase_ += p->frequency_ / p->rate_;
            if (p->phase_ >= 1.0) p->phase_ -= 1.0;
        }
        return 0;
    }
    double frequency_;
    double rate_ = 48000;
    double phase_ = 0.0;
    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
};

// Two JACK clients of the test around the program: one plays a short pulse into its inputs
// every kEvery frames of the server's clock, the other records its output with the frame time
// of every sample. Both run in the same cycle as the program (the pulse's client before it, the
// recorder after), so the time from a pulse's peak to its arrival is the program's own delay.
class JackPulseLoop {
public:
    static constexpr jack_nframes_t kEvery = 8192;
    static constexpr int kHalfWidth = 16;  // the pulse: a raised cosine, peak at kHalfWidth

    explicit JackPulseLoop(std::size_t frames) { recorded_.resize(frames); }
    ~JackPulseLoop() {
        for (jack_client_t* c : {sink_, source_})
            if (c) jack_client_close(c);
    }
    bool Open(const std::vector<std::string>& inputs, const std::string& output) {
        jack_status_t status{};
        source_ = jack_client_open("vantrel-test-pulse", JackNoStartServer, &status);
        sink_ = jack_client_open("vantrel-test-return", JackNoStartServer, &status);
        if (!source_ || !sink_) return false;
        out_ = jack_port_register(source_, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        in_ = jack_port_register(sink_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (!out_ || !in_) return false;
        jack_set_process_callback(source_, Play, this);
        jack_set_process_callback(sink_, Record, this);
        if (jack_activate(source_) != 0 || jack_activate(sink_) != 0) return false;
        for (const std::string& target : inputs)
            if (jack_connect(source_, jack_port_name(out_), target.c_str()) != 0) return false;
        return jack_connect(sink_, output.c_str(), jack_port_name(in_)) == 0;
    }
    // The frames from each pulse's peak to its arrival's, each found to a fraction of a frame.
    std::vector<double> Delays() const {
        std::vector<double> delays;
        const std::size_t n = written_.load();
        if (n == 0) return delays;
        const jack_nframes_t first = firstFrame_.load();
        // Whole stretches of kEvery frames between two pulses' peaks, from the second peak on:
        // the first may have left before the connections were made.
        jack_nframes_t start = (first / kEvery + 2) * kEvery + kHalfWidth;
        for (; start + kEvery < first + n; start += kEvery) {
            const std::size_t from = start - first;
            std::size_t peak = from;
            for (std::size_t i = from; i < from + kEvery; ++i)
                if (recorded_[i] > recorded_[peak]) peak = i;
            if (recorded_[peak] < 0.2f || peak == from || peak + 1 >= n) continue;
            // The parabola through the peak and its neighbours.
            const double a = recorded_[peak - 1], b = recorded_[peak], c = recorded_[peak + 1];
            const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
            delays.push_back(static_cast<double>(peak - from) + shift);
        }
        return delays;
    }

private:
    static int Play(jack_nframes_t frames, void* self) {
        JackTestBufferAccess jackOwn;
        auto* p = static_cast<JackPulseLoop*>(self);
        auto* out = static_cast<float*>(jack_port_get_buffer(p->out_, frames));
        const jack_nframes_t now = jack_last_frame_time(p->source_);
        for (jack_nframes_t f = 0; f < frames; ++f) {
            const int phase = static_cast<int>((now + f) % kEvery);
            out[f] = phase <= 2 * kHalfWidth
                         ? static_cast<float>(0.25 * (1.0 - std::cos(std::numbers::pi * phase /
                                                                     kHalfWidth)))
                         : 0.0f;
        }
        return 0;
    }
    static int Record(jack_nframes_t frames, void* self) {
        JackTestBufferAccess jackOwn;
        auto* p = static_cast<JackPulseLoop*>(self);
        const auto* in = static_cast<const float*>(jack_port_get_buffer(p->in_, frames));
        // Each period where its frame time puts it: a cycle the loaded machine made the
        // recorder miss leaves a gap, not a shift of everything after it.
        const jack_nframes_t now = jack_last_frame_time(p->sink_);
        if (!p->started_) {
            p->firstFrame_.store(now);
            p->started_ = true;
        }
        const std::size_t at = now - p->firstFrame_.load();
        if (at >= p->recorded_.size()) return 0;
        const std::size_t n = std::min<std::size_t>(frames, p->recorded_.size() - at);
        std::copy(in, in + n, p->recorded_.begin() + static_cast<std::ptrdiff_t>(at));
        p->written_.store(at + n);
        return 0;
    }

    jack_client_t* source_ = nullptr;
    jack_client_t* sink_ = nullptr;
    jack_port_t* out_ = nullptr;
    jack_port_t* in_ = nullptr;
    std::vector<float> recorded_;
    std::atomic<std::size_t> written_{0};
    std::atomic<jack_nframes_t> firstFrame_{0};
    bool started_ = false;  // the recorder's thread alone
};

struct ServerSetting {
    int rate;
    int period;
};

class JackCycle : public ::testing::TestWithParam<ServerSetting> {
protected:
    void SetUp() override {
        std::string why;
        if (!server.Start(why, GetParam().rate, GetParam().period)) GTEST_SKIP() << why;
        system.AddBackend(backend);
        for (int attempt = 0; attempt < 20; ++attempt) {
            stream = std::make_unique<KDWaveStream>(system);
            if (stream->OutputDeviceNames().size() == 2) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        FAIL() << "the JACK server runs but no JACK device is listed";
    }

    JackTestServer server;
    KDJackBackend backend;
    KDAudioSystem system;
    std::unique_ptr<KDWaveStream> stream;
};

// Every 10 ms of the recording at its pitch and level, no step beyond the sine's own. A run the
// machine disturbed shows as a server xrun or a late callback and is made again; a fault with
// neither is the program's.
TEST_P(JackCycle, A440HzToneArrivesAtItsTruePitchAndLevel) {
    const ServerSetting setting = GetParam();
    TimedTone tone(system.clock());
    StopOnExit stop(*stream);
    stream->SetOnProcess(&tone);
    stream->SetOutputDevices(0, 1);
    WholeToneReport report;
    bool clean = false;
    for (int attempt = 0; attempt < kToneAttempts && !clean; ++attempt) {
        stream->StartStream();
        EXPECT_TRUE(stream->RunsCycle());
        EXPECT_EQ(stream->DeviceRate(), setting.rate);
        JackPortRecorder recorder(static_cast<std::size_t>(setting.rate) * 5);
        ASSERT_TRUE(recorder.Open("Vantrel:SoundOut L"));
        std::this_thread::sleep_for(std::chrono::milliseconds(4000));
        const std::vector<float> recorded = recorder.Take();
        const int disturbed = stream->Xruns() + stream->LateCycles() + recorder.ServerXruns();
        stream->StopStream();
        std::string why;
        ASSERT_TRUE(CheckWholeTone(recorded, 440.0, 0.5, setting.rate, 3.5, report, why)) << why;
        clean = report.clean();
        if (!clean) {
            EXPECT_GT(disturbed, 0) << "a fault nobody counted: " << report.describe();
        }
    }
    if (!clean && kSlowedBySanitizers && !HasFailure()) {
        GTEST_SKIP() << "every run was disturbed under the sanitizers: " << report.describe();
    }
    EXPECT_TRUE(clean) << report.describe();
    EXPECT_NEAR(report.meanPitch, 440.0, 0.05) << report.describe();
    EXPECT_EQ(stream->LastResult(), 0);
    stream->SetOnProcess(nullptr);
}

TEST_P(JackCycle, PlayTimesLieAheadByTheOutputLatency) {
    const ServerSetting setting = GetParam();
    stream->SetOutputDevices(0, 1);
    // A callback the machine made late hands over its block late: such a run says nothing of
    // the play times, and is made again.
    std::unique_ptr<TimedTone> measured;
    double latency = 0.0;
    bool late = true;
    for (int attempt = 0; attempt < kToneAttempts && late; ++attempt) {
        auto tone = std::make_unique<TimedTone>(system.clock());
        StopOnExit stop(*stream);
        stream->SetOnProcess(tone.get());
        stream->StartStream();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        latency = stream->OutputLatencyMs();
        late = stream->LateCycles() > 0;
        stream->StopStream();
        stream->SetOnProcess(nullptr);
        measured = std::move(tone);
    }
    if (late && kSlowedBySanitizers) {
        GTEST_SKIP() << "every run had a late callback under the sanitizers";
    }
    const TimedTone& tone = *measured;
    ASSERT_GT(tone.blocks_.load(), 10);
    // The server's latency plus at most one block in the FIFO and the converter's delay.
    const double periodMs = 1000.0 * setting.period / setting.rate;
    EXPECT_GE(latency, periodMs - 1.0);
    EXPECT_LT(latency, 2 * periodMs + 256 * 1000.0 / 44100 + 3.0);
    // Every block sounds after it is made, and no later than the latency reported.
    EXPECT_GE(tone.minAhead_.load(), 0);
    EXPECT_LE(tone.maxAhead_.load(), latency + periodMs + 2.0);
}

TEST_P(JackCycle, WhatComesInGoesOutAtItsTruePitchAndLevel) {
    // Both directions of the FIFO, and of the rate converters when the server is not at 44100.
    const ServerSetting setting = GetParam();
    Through through;
    StopOnExit stop(*stream);
    stream->SetOnProcess(&through);
    stream->SetOutputDevices(0, 1);
    stream->SetInputDevices(0, 1);
    WholeToneReport report;
    bool clean = false;
    for (int attempt = 0; attempt < kToneAttempts && !clean; ++attempt) {
        stream->StartStream();
        JackTonePlayer player(440.0);
        ASSERT_TRUE(player.Open({"Vantrel:SoundIn L", "Vantrel:SoundIn R"}));
        JackPortRecorder recorder(static_cast<std::size_t>(setting.rate) * 5);
        ASSERT_TRUE(recorder.Open("Vantrel:SoundOut L"));
        std::this_thread::sleep_for(std::chrono::milliseconds(4000));
        const std::vector<float> recorded = recorder.Take();
        const int disturbed = stream->Xruns() + stream->LateCycles() + recorder.ServerXruns();
        stream->StopStream();
        std::string why;
        ASSERT_TRUE(CheckWholeTone(recorded, 440.0, 0.5, setting.rate, 3.5, report, why)) << why;
        clean = report.clean();
        if (!clean) {
            EXPECT_GT(disturbed, 0) << "a fault nobody counted: " << report.describe();
        }
    }
    if (!clean && kSlowedBySanitizers && !HasFailure()) {
        GTEST_SKIP() << "every run was disturbed under the sanitizers: " << report.describe();
    }
    EXPECT_TRUE(clean) << report.describe();
    EXPECT_NEAR(report.meanPitch, 440.0, 0.05) << report.describe();
    stream->SetOnProcess(nullptr);
}

// What `jack_lsp -l` shows: the program's outputs' capture latency exceeds its inputs' by its
// own delay, and its inputs' playback latency its outputs' by the same, which is what a pulse
// sent through it takes.
TEST_P(JackCycle, PortLatenciesCarryTheProgramsOwnDelayAsMeasuredThroughIt) {
    const ServerSetting setting = GetParam();
    Through through;
    StopOnExit stop(*stream);
    stream->SetOnProcess(&through);
    stream->SetOutputDevices(0, 1);
    stream->SetInputDevices(0, 1);
    std::vector<double> sorted;
    jack_latency_range_t inCapture{}, outCapture{}, inPlayback{}, outPlayback{};
    for (int attempt = 0; attempt < kToneAttempts; ++attempt) {
        stream->StartStream();
        JackPulseLoop loop(static_cast<std::size_t>(setting.rate) * 3);
        ASSERT_TRUE(loop.Open({"Vantrel:SoundIn L", "Vantrel:SoundIn R"}, "Vantrel:SoundOut L"));
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        sorted = loop.Delays();
        // The latencies as any client sees them, after the connections' recomputation.
        jack_status_t status{};
        jack_client_t* look = jack_client_open("vantrel-test-look", JackNoStartServer, &status);
        ASSERT_NE(look, nullptr);
        auto range = [&](const char* port, jack_latency_callback_mode_t mode) {
            jack_latency_range_t r{};
            jack_port_t* p = jack_port_by_name(look, port);
            if (p) jack_port_get_latency_range(p, mode, &r);
            return r;
        };
        inCapture = range("Vantrel:SoundIn L", JackCaptureLatency);
        outCapture = range("Vantrel:SoundOut L", JackCaptureLatency);
        inPlayback = range("Vantrel:SoundIn L", JackPlaybackLatency);
        outPlayback = range("Vantrel:SoundOut L", JackPlaybackLatency);
        jack_client_close(look);
        const int disturbed = stream->Xruns() + stream->LateCycles();
        stream->StopStream();
        ASSERT_GE(sorted.size(), 5u);
        std::sort(sorted.begin(), sorted.end());
        // A run the machine held up may lose a period on the way: made again.
        if (sorted.back() - sorted.front() < 1.0 || disturbed == 0) break;
    }
    stream->SetOnProcess(nullptr);
    const double measured = sorted[sorted.size() / 2];
    // The delay is the same for every pulse: nothing is lost or repeated on the way.
    EXPECT_LT(sorted.back() - sorted.front(), 1.0) << "delays from " << sorted.front() << " to "
                                                   << sorted.back();
    const double ownCapture = double(outCapture.max) - double(inCapture.max);
    const double ownPlayback = double(inPlayback.max) - double(outPlayback.max);
    EXPECT_NEAR(ownCapture, measured, 2.0);
    EXPECT_NEAR(ownPlayback, measured, 2.0);
    EXPECT_EQ(outCapture.max - outCapture.min, inCapture.max - inCapture.min);
    RecordProperty("measured_delay_frames", std::to_string(measured));
    std::printf("%d Hz, %d frames: through the program %.2f frames; SoundIn capture %u, SoundOut "
                "capture %u, SoundIn playback %u, SoundOut playback %u\n",
                setting.rate, setting.period, measured, inCapture.max, outCapture.max,
                inPlayback.max, outPlayback.max);
}

TEST_P(JackCycle, ACallbackThatRunsLateIsCounted) {
    Dawdler dawdler;
    StopOnExit stop(*stream);
    stream->SetOnProcess(&dawdler);
    stream->SetOutputDevices(0, 1);
    stream->StartStream();
    EXPECT_EQ(stream->LateCycles(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const int late = stream->LateCycles();
    const bool flagged = stream->TakeOverloadFlag();
    stream->StopStream();
    stream->SetOnProcess(nullptr);
    // 50 blocks last 290 ms: at least two of the 30 ms stalls fall in the run.
    EXPECT_GE(late, 2);
    EXPECT_TRUE(flagged) << "a late callback shows as an overload";
}

INSTANTIATE_TEST_SUITE_P(Servers, JackCycle,
                         ::testing::Values(ServerSetting{48000, 256}, ServerSetting{44100, 64},
                                           ServerSetting{96000, 1024}),
                         [](const auto& info) {
                             return std::to_string(info.param.rate) + "Hz" +
                                    std::to_string(info.param.period) + "Frames";
                         });

}  // namespace
}  // namespace vantrel::test
