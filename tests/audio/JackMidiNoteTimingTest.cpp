// SPDX-License-Identifier: GPL-3.0-or-later
// Notes from a JACK MIDI source played by the engine on a JACK server that the test runs itself
// (dummy driver), as a user plays a keyboard through JACK: a MIDI client of the test sends
// note-ons at many frames of its periods, "MIDI In" hands them to a processor that clicks at
// each note's frame, and a recording client of the test finds each click at its server frame.
// Every note must come out the same number of frames after its own frame, exactly, and that
// number must be the least the period allows.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SoundServers.h"
#include "ToneCheck.h"
#include "audio/VTIOContraptionPool.h"
#include "audio/VTRealTimeEngine.h"
#include "control/VTMidiControlServer.h"
#include "control/VTMidiIn.h"
#include "platform/VTMemorySettingsStore.h"
#include "platform/audio/KDAudioSystem.h"
#include "platform/audio/KDJackBackend.h"
#include "platform/audio/KDPeriodAdapter.h"
#include "platform/midi/KDRtMidiDriver.h"
#include "signal/SGDynSigContext.h"
#include "support/JackEngine.h"

namespace vantrel::test {
namespace {

constexpr int kNotes = 20;
constexpr int kFirstNote = 40;

// An instrument reduced to its timing: one sample at note ÷ 128 at the frame of every note-on,
// silence everywhere else, on both outlets.
class NoteClicks : public SGSignalProcessor {
public:
    NoteClicks() : SGSignalProcessor(0, 2, 1, 0) {}
    void process() override {
        outletSignal(0).fill(0.0f);
        outletSignal(1).fill(0.0f);
        for (const SGNoteEvent& e : noteInletEvents(0)) {
            if ((e.bytes[0] & 0xf0) != 0x90 || e.bytes[2] == 0) continue;
            outletSignal(0)[e.frame] = static_cast<float>(e.bytes[1]) / 128.0f;
            outletSignal(1)[e.frame] = static_cast<float>(e.bytes[1]) / 128.0f;
        }
    }
};

// The test's keyboard: a JACK client with one MIDI output. Each time it is armed it sends note
// i in its period 2i + 1 from then on, at the offset the test chose, and notes the server frame
// it was sent at.
class JackNoteSender {
public:
    ~JackNoteSender() {
        if (client_) jack_client_close(client_);
    }
    bool Open() {
        jack_status_t status{};
        client_ = jack_client_open("vantrel-test-notes", JackNoStartServer, &status);
        if (!client_) return false;
        port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client_, Process, this);
        return port_ && jack_activate(client_) == 0;
    }
    std::string portName() const { return jack_port_name(port_); }
    // Between runs only, once the last one is done.
    void Arm(const std::array<int, kNotes>& offsets) {
        offsets_ = offsets;
        done_.store(false, std::memory_order_relaxed);
        run_.fetch_add(1, std::memory_order_release);
    }
    bool Done() const { return done_.load(std::memory_order_acquire); }
    // Once done: the server frame of each note.
    const std::array<jack_nframes_t, kNotes>& Sent() const { return sent_; }

private:
    static int Process(jack_nframes_t frames, void* self) {
        JackTestBufferAccess jackOwn;
        static_cast<JackNoteSender*>(self)->Cycle(frames);
        return 0;
    }
    void Cycle(jack_nframes_t frames) {
        void* buffer = jack_port_get_buffer(port_, frames);
        jack_midi_clear_buffer(buffer);
        const int run = run_.load(std::memory_order_acquire);
        if (run != runSeen_) {
            runSeen_ = run;
            cycle_ = 0;
        }
        if (run == 0) return;
        const int period = cycle_++;
        const int i = period / 2;
        if (period % 2 == 0 || i >= kNotes) return;
        const auto offset = static_cast<jack_nframes_t>(offsets_[std::size_t(i)]);
        const unsigned char on[] = {0x90, static_cast<unsigned char>(kFirstNote + i), 100};
        if (jack_midi_event_write(buffer, offset, on, sizeof on) == 0) {
            sent_[std::size_t(i)] = jack_last_frame_time(client_) + offset;
        }
        if (i + 1 == kNotes) done_.store(true, std::memory_order_release);
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::array<int, kNotes> offsets_{};
    std::array<jack_nframes_t, kNotes> sent_{};
    std::atomic<int> run_{0};
    std::atomic<bool> done_{false};
    int runSeen_ = 0;  // the process thread's
    int cycle_ = 0;
};

// Records one port with the server frame of every sample: each period lands where its frame
// time puts it, so a cycle the recorder missed leaves a gap rather than shifting the rest.
class JackFrameRecorder {
public:
    explicit JackFrameRecorder(std::size_t frames) : samples_(frames, 0.0f) {}
    ~JackFrameRecorder() {
        if (client_) jack_client_close(client_);
    }
    bool Open(const std::string& source) {
        jack_status_t status{};
        client_ = jack_client_open("vantrel-test-clicks", JackNoStartServer, &status);
        if (!client_) return false;
        port_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, Process, this);
        jack_set_xrun_callback(client_, Xrun, this);
        return port_ && jack_activate(client_) == 0 &&
               jack_connect(client_, source.c_str(), jack_port_name(port_)) == 0;
    }
    // Once the recorder is closed: every sample that is not silent, by server frame.
    std::map<jack_nframes_t, float> Sounds() {
        jack_client_close(client_);
        client_ = nullptr;
        std::map<jack_nframes_t, float> sounds;
        for (std::size_t i = 0; i < samples_.size(); ++i) {
            if (samples_[i] != 0.0f) sounds[first_ + static_cast<jack_nframes_t>(i)] = samples_[i];
        }
        return sounds;
    }
    int Xruns() const { return xruns_.load(); }

private:
    static int Xrun(void* self) {
        static_cast<JackFrameRecorder*>(self)->xruns_.fetch_add(1);
        return 0;
    }
    static int Process(jack_nframes_t frames, void* self) {
        JackTestBufferAccess jackOwn;
        auto* r = static_cast<JackFrameRecorder*>(self);
        const auto* in = static_cast<const float*>(jack_port_get_buffer(r->port_, frames));
        const jack_nframes_t now = jack_last_frame_time(r->client_);
        if (!r->started_) {
            r->first_ = now;
            r->started_ = true;
        }
        const std::size_t at = now - r->first_;
        if (at + frames <= r->samples_.size()) std::copy(in, in + frames, r->samples_.begin() + at);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::vector<float> samples_;
    jack_nframes_t first_ = 0;
    bool started_ = false;
    std::atomic<int> xruns_{0};
};

// Frames within a period to send the notes at: its edges, the blocks' edges and some between.
std::array<int, kNotes> OffsetsFor(int period) {
    const int wanted[] = {0,   1,   7,   63,  64,  255, 256, 257,  511,  512,
                          700, 767, 768, 100, 129, 200, 999, 1000, 1022, 1023};
    std::array<int, kNotes> offsets{};
    for (int i = 0; i < kNotes; ++i) {
        // Past the period's end, the same place counted from its end.
        const int w = wanted[i];
        offsets[std::size_t(i)] = w < period ? w : std::max(period - 1 - (w - period) % period, 0);
    }
    offsets[kNotes - 1] = period - 1;
    return offsets;
}

struct NoteRun {
    bool disturbed = false;
    std::vector<long> delays;  // per note, frames from its frame to its click; −1 when missing
    std::string describe() const {
        std::ostringstream s;
        for (std::size_t i = 0; i < delays.size(); ++i) s << (i ? " " : "") << delays[i];
        return "delays: " + s.str();
    }
};

struct NoteSetting {
    int period;
    bool chosenWhilePlaying;  // the device chosen after the audio started, rather than before
};

class JackMidiNotes : public ::testing::TestWithParam<NoteSetting> {
protected:
    void SetUp() override {
        std::string why;
        if (!server.Start(why, 44100, GetParam().period)) GTEST_SKIP() << why;
        system.AddBackend(backend);
        ASSERT_TRUE(sender.Open());
        engine = makeJackEngine(system, pool, settings, midiDriver, midiServer, &context);
        ASSERT_TRUE(engine) << "the JACK server runs but no JACK device is listed";
        SGDynSigContext::Locked hold(context);
        SGSignalProcessor* out = pool.acquireOutput(0);
        ASSERT_NE(out, nullptr);
        out->setContext(&context);
        midiIn = new VTMidiIn;  // both owned by the context
        auto* clicks = new NoteClicks;
        midiIn->setContext(&context);
        clicks->setContext(&context);
        ASSERT_TRUE(context.connectNotes(hold, midiIn, 0, clicks, 0));
        context.connect(hold, clicks, 0, out, 0);
        context.connect(hold, clicks, 1, out, 1);
    }

    void TearDown() override {
        if (engine) engine->StopAudio();
    }

    bool ChooseDevice() {
        const std::string device = KDRtMidiDriver::kJackPrefix + sender.portName();
        return midiIn->chooseDevice(device);
    }

    // Plays the notes once through a fresh start of the audio and finds their clicks.
    NoteRun PlayOnce() {
        NoteRun run;
        engine->StartAudio();
        KDWaveStream& stream = engine->WaveStream();
        EXPECT_TRUE(stream.RunsCycle());
        if (!midiIn->isDeviceOpen()) {
            EXPECT_TRUE(ChooseDevice()) << "the sender is not listed";
        }
        const int period = GetParam().period;
        JackFrameRecorder recorder(44100 * 6);
        EXPECT_TRUE(recorder.Open("Vantrel:SoundOut L"));
        // Past the fade-in of the first block and the connections' settling.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const int disturbedBefore = stream.Xruns() + stream.LateCycles();
        sender.Arm(OffsetsFor(period));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        while (!sender.Done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + 4 * period * 1000 / 44100));
        run.disturbed = stream.Xruns() + stream.LateCycles() > disturbedBefore ||
                        recorder.Xruns() > 0 || !sender.Done();
        const std::map<jack_nframes_t, float> sounds = recorder.Sounds();
        engine->StopAudio();
        std::map<int, std::vector<jack_nframes_t>> clicks;
        for (const auto& [frame, value] : sounds)
            clicks[static_cast<int>(std::lround(value * 128.0f))].push_back(frame);
        for (int i = 0; i < kNotes; ++i) {
            const std::vector<jack_nframes_t>& at = clicks[kFirstNote + i];
            run.delays.push_back(
                at.size() == 1 ? static_cast<std::int32_t>(at[0] - sender.Sent()[std::size_t(i)])
                               : -1);
        }
        if (sounds.size() != kNotes) run.delays.push_back(-1);  // a stray sound
        return run;
    }

    JackTestServer server;
    KDJackBackend backend;
    KDAudioSystem system;
    VTMemorySettingsStore settings;
    KDRtMidiDriver midiDriver{"vantrel-test-midi"};
    VTMidiControlServer midiServer;
    SGDynSigContext context;
    VTIOContraptionPool pool;
    std::unique_ptr<VTRealTimeEngine> engine;
    JackNoteSender sender;
    VTMidiIn* midiIn = nullptr;
};

// The test's notes, at frames all over their periods and across block edges, each come out
// the same number of frames after its own frame: the frames the program's output may hold
// past a period (none when the period is a multiple of the 256-frame block). A run the
// machine disturbed (an xrun, a late callback) is made again; a wrong frame nobody counted is
// the program's.
TEST_P(JackMidiNotes, EveryNoteSoundsTheSameFramesAfterItsOwnFrame) {
    const int period = GetParam().period;
    if (!GetParam().chosenWhilePlaying) {
        ASSERT_TRUE(ChooseDevice()) << "the sender is not listed";
    }
    const long expected = static_cast<long>(KDPeriodAdapter::ReachFrames(period));
    const std::vector<long> exact(kNotes, expected);
    NoteRun run;
    for (int attempt = 0; attempt < kToneAttempts; ++attempt) {
        run = PlayOnce();
        if (run.delays == exact) break;
        EXPECT_TRUE(run.disturbed) << "a wrong frame nobody counted, period " << period << ": "
                                   << run.describe();
    }
    if (run.delays != exact && kSlowedBySanitizers && !HasFailure())
        GTEST_SKIP() << "every run was disturbed under the sanitizers: " << run.describe();
    EXPECT_EQ(run.delays, exact) << "period " << period << ": " << run.describe();
}

INSTANTIATE_TEST_SUITE_P(Periods, JackMidiNotes,
                         ::testing::Values(NoteSetting{256, false}, NoteSetting{1024, false},
                                           NoteSetting{64, false}, NoteSetting{256, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.period) + "Frames" +
                                    (info.param.chosenWhilePlaying ? "ChosenWhilePlaying" : "");
                         });

}  // namespace
}  // namespace vantrel::test
