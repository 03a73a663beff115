// SPDX-License-Identifier: GPL-3.0-or-later
// `vantrel --play` following a MIDI clock, end to end through a JACK server of the test's own
// (dummy driver): a JACK client of the test sends Start and a 24-per-beat clock placed to the
// frame, and records what the program plays, on the same frame clock. The patch has a kick on
// every beat; every onset of the whole run is measured against the clock's beat, and the
// distance must be the same for every beat of a run and for every run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRunner.h"
#include "SoundServers.h"

namespace {

// How far apart the kicks' offsets may lie. The optimised build holds the 2 ms a listener would
// not notice; under the sanitizers the program runs several times slower and its MIDI and
// audio threads wake later now and then, which says nothing about the release program.
#ifdef VANTREL_SANITIZED
constexpr double kSpreadMs = 4.0;
#else
constexpr double kSpreadMs = 2.0;
#endif

using ProgramRunner::Outcome;
using ProgramRunner::Sandbox;
using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRate = 44100;

// The test's MIDI clock and recorder in one JACK client, so that the clock's frames and the
// recording's frames are counted on one frame clock. Everything the process thread touches is
// reserved beforehand.
class ClockRig {
public:
    struct Beat {
        std::int64_t tick;   // position of the clock in ticks (24 a beat)
        std::int64_t frame;  // frame of the clock, counted from the recording's first frame
    };

    explicit ClockRig(double seconds)
        : recording_(static_cast<std::size_t>(seconds * kRate), 0.0f),
          beats_(4096),
          xrunFrames_(256) {}
    ~ClockRig() { close(); }

    bool open() {
        jack_status_t status{};
        client_ = jack_client_open("vantrel-clock-test", JackNoStartServer, &status);
        if (client_ == nullptr) return false;
        midi_ = jack_port_register(client_, "clock", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        audio_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (midi_ == nullptr || audio_ == nullptr) return false;
        jack_set_process_callback(client_, &ClockRig::process, this);
        jack_set_xrun_callback(client_, &ClockRig::xrun, this);
        return jack_activate(client_) == 0;
    }
    // Closes the client as a MIDI source disappearing does.
    void close() {
        if (client_ == nullptr) return;
        jack_deactivate(client_);
        jack_client_close(client_);
        client_ = nullptr;
    }

    std::string midiPort() const { return jack_port_name(midi_); }
    bool midiConnected() const { return jack_port_connected(midi_) > 0; }

    // Connects the first audio output of another client (the program's SoundOut) to the rig.
    bool connectProgram() {
        const char** ports =
            jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        if (ports == nullptr) return false;
        bool done = false;
        for (const char** p = ports; *p != nullptr && !done; ++p) {
            jack_port_t* port = jack_port_by_name(client_, *p);
            if (port == nullptr || (jack_port_flags(port) & JackPortIsPhysical)) continue;
            if (jack_port_is_mine(client_, port)) continue;
            done = jack_connect(client_, *p, jack_port_name(audio_)) == 0;
        }
        jack_free(ports);
        return done;
    }

    // Records from the next cycle on; clocks begin `leadMs` later, at `bpm`, with Start.
    void start(double bpm, double leadMs) {
        framesPerClock_ = kRate * 60.0 / (bpm * 24.0);
        startAfter_ = static_cast<std::int64_t>(leadMs * kRate / 1000.0);
        command_.store(kRecordAndStart);
    }
    // Stop at the next clock halfway between beats; `gapMs` later a song position pointer to
    // `sixteenths`, Continue, and the clocks again from the position pointed to, the first one 10
    // ms after Continue.
    void stopAndContinueAt(int sixteenths, double gapMs) {
        pointTo_ = sixteenths;
        gapFrames_ = static_cast<std::int64_t>(gapMs * kRate / 1000.0);
        command_.store(kStopAndPoint);
    }
    void finish() { command_.store(kFinish); }

    std::vector<float> recording() const {
        return {recording_.begin(), recording_.begin() + static_cast<long>(recorded_.load())};
    }
    // When the server missed a cycle (some client late), counted from the recording's start:
    // around these the recording and the program's output may miss or repeat a period.
    std::vector<std::int64_t> xrunFrames() const {
        const std::size_t n = std::min<std::size_t>(xruns_.load(), xrunFrames_.size());
        return {xrunFrames_.begin(), xrunFrames_.begin() + static_cast<long>(n)};
    }
    std::vector<Beat> beats() const {
        return {beats_.begin(), beats_.begin() + static_cast<long>(beatCount_.load())};
    }
    int xruns() const { return xruns_.load(); }
    bool gap() const { return gap_.load(); }

private:
    enum Command { kNone, kRecordAndStart, kStopAndPoint, kFinish };

    static int process(jack_nframes_t frames, void* self) {
        static_cast<ClockRig*>(self)->cycle(frames);
        return 0;
    }
    static int xrun(void* self) {
        auto* rig = static_cast<ClockRig*>(self);
        const auto n = static_cast<std::size_t>(rig->xruns_.load());
        if (n < rig->xrunFrames_.size()) {
            rig->xrunFrames_[n] =
                static_cast<std::int64_t>(jack_frame_time(rig->client_)) - rig->origin_.load();
        }
        rig->xruns_.fetch_add(1);
        return 0;
    }

    void write(void* buffer, std::int64_t frame, std::int64_t cycleStart, unsigned char a,
               int size = 1, unsigned char b = 0, unsigned char c = 0) {
        const unsigned char bytes[3] = {a, b, c};
        jack_midi_event_write(buffer, static_cast<jack_nframes_t>(frame - cycleStart), bytes,
                              static_cast<std::size_t>(size));
    }

    void cycle(jack_nframes_t frames) {
        void* buffer = jack_port_get_buffer(midi_, frames);
        jack_midi_clear_buffer(buffer);
        const auto* in = static_cast<const float*>(jack_port_get_buffer(audio_, frames));
        const std::int64_t now = jack_last_frame_time(client_);

        switch (command_.exchange(kNone)) {
            case kRecordAndStart:
                origin_.store(now);
                recording_on_ = true;
                state_ = kWaitingToStart;
                eventAt_ = startAfter_;
                break;
            case kStopAndPoint:
                state_ = kStopping;
                break;
            case kFinish:
                state_ = kIdle;
                recording_on_ = false;
                break;
            default:
                break;
        }
        if (!recording_on_) return;
        const std::int64_t first = now - origin_;  // this cycle's frames, from the origin
        if (first != static_cast<std::int64_t>(recorded_.load())) gap_.store(true);
        const std::int64_t end = first + frames;
        // Stop in place of the clock halfway between two beats: no beat is then due when the
        // program hears it.
        while (state_ == kStopping && std::ceil(nextClock_) < static_cast<double>(end)) {
            const auto at = std::max(first, static_cast<std::int64_t>(std::ceil(nextClock_)));
            if (tick_ % 24 == 12) {
                write(buffer, now - first + at, now, 0xFC);
                state_ = kPointing;
                eventAt_ = at + gapFrames_;
                break;
            }
            write(buffer, now - first + at, now, 0xF8);
            if (tick_ % 24 == 0 && beatCount_.load() < beats_.size()) {
                beats_[beatCount_.load()] = {tick_, at};
                beatCount_.fetch_add(1);
            }
            ++tick_;
            nextClock_ += framesPerClock_;
        }
        if (state_ == kPointing && eventAt_ < end) {
            const std::int64_t at = std::max(eventAt_, first);
            write(buffer, now - first + at, now, 0xF2, 3, pointTo_ & 0x7F, (pointTo_ >> 7) & 0x7F);
            tick_ = static_cast<std::int64_t>(pointTo_) * 6;
            state_ = kContinuing;
            eventAt_ = at + kRate / 1000;
        }
        if (state_ == kContinuing && eventAt_ < end) {
            write(buffer, now - first + eventAt_, now, 0xFB);
            state_ = kClocking;
            nextClock_ = static_cast<double>(eventAt_ + kRate / 100);
        }
        if (state_ == kWaitingToStart && eventAt_ < end) {
            const std::int64_t at = std::max(eventAt_, first);
            write(buffer, now - first + at, now, 0xFA);
            state_ = kClocking;
            tick_ = 0;
            nextClock_ = static_cast<double>(at);  // the first clock with Start: tick 0
        }
        while (state_ == kClocking && std::ceil(nextClock_) < static_cast<double>(end)) {
            const auto at = std::max(first, static_cast<std::int64_t>(std::ceil(nextClock_)));
            write(buffer, now - first + at, now, 0xF8);
            if (tick_ % 24 == 0 && beatCount_.load() < beats_.size()) {
                beats_[beatCount_.load()] = {tick_, at};
                beatCount_.fetch_add(1);
            }
            ++tick_;
            nextClock_ += framesPerClock_;
        }

        // Placed by frame, so a missed cycle leaves a hole rather than shifting what follows.
        if (first >= 0 && static_cast<std::size_t>(first) < recording_.size()) {
            const auto at = static_cast<std::size_t>(first);
            const std::size_t n = std::min<std::size_t>(frames, recording_.size() - at);
            std::copy_n(in, n, recording_.begin() + static_cast<long>(at));
            recorded_.store(at + n);
        }
    }

    enum State { kIdle, kWaitingToStart, kClocking, kStopping, kPointing, kContinuing };

    jack_client_t* client_ = nullptr;
    jack_port_t* midi_ = nullptr;
    jack_port_t* audio_ = nullptr;
    std::vector<float> recording_;
    std::vector<Beat> beats_;
    std::vector<std::int64_t> xrunFrames_;
    std::atomic<std::int64_t> origin_{0};
    std::atomic<std::size_t> recorded_{0};
    std::atomic<std::size_t> beatCount_{0};
    std::atomic<int> command_{kNone};
    std::atomic<int> xruns_{0};
    std::atomic<bool> gap_{false};
    // Process thread only (or set before the command that reads them).
    double framesPerClock_ = 0.0;
    std::int64_t startAfter_ = 0;
    std::int64_t gapFrames_ = 0;
    int pointTo_ = 0;
    bool recording_on_ = false;
    State state_ = kIdle;
    std::int64_t eventAt_ = 0;
    std::int64_t tick_ = 0;
    double nextClock_ = 0.0;
};

// A kick on every beat (the drum sequencer's first voice, every fourth sixteenth), straight to
// SoundOut.
std::string writeKickPatch(const Sandbox& box) {
    std::filesystem::create_directories(box.path("samples"));
    std::filesystem::copy_file(std::string(VANTREL_EXAMPLES_DIR) + "/samples/kick.wav",
                               box.path("samples/kick.wav"),
                               std::filesystem::copy_options::overwrite_existing);
    const std::string path = box.path("kicks.vtx");
    const std::string none =
        "{ {  }, {  }, {  }, {  }, {  }, {  }, {  }, {  }, {  }, {  }, "
        "{  }, {  }, {  }, {  }, {  }, {  }, {  }, {  }, {  }, {  } }{ }";
    std::ofstream(path)
        << ".vtx 0.6\ntempo:\n\t120\ncontraptions:\n"
        << "\tDrums\tDrums_1\t{ 1, 0, 0, \"samples/kick.wav\", \"\", \"\", \"\", \"\", 1, 0, 0, 0, "
           "0, 286331153, 0, 0, 0, 0, 0, 0, 0, 0, 0 }\t"
        << none << "{ 40 40 F Z Z 0 0 Z Z Z Z  }\t\n"
        << "\tSoundOut\tSoundOut\t{ \"\", 0, 0, 0, 300 }\t" << none
        << "{ 640 120 F Z Z 0 0 Z Z Z Z  }\t\n"
        << "connections:\n\tDrums_1\t0\tSoundOut\t0\n\tDrums_1\t0\tSoundOut\t1\ncontrollers:"
           "\nend\n";
    return path;
}

// Where each kick begins: the first sample that stands well above everything in the 20 ms that
// ended a millisecond before it (a kick rises within a fraction of a millisecond; its own
// swings are slower than that and die away).
std::vector<std::int64_t> onsets(const std::vector<float>& x) {
    constexpr std::size_t kMs = kRate / 1000;
    float peak = 0.0f;
    std::vector<float> msPeak(x.size() / kMs + 1, 0.0f);
    for (std::size_t i = 0; i < x.size(); ++i) {
        peak = std::max(peak, std::fabs(x[i]));
        msPeak[i / kMs] = std::max(msPeak[i / kMs], std::fabs(x[i]));
    }
    std::vector<std::int64_t> found;
    if (peak <= 0.0f) return found;
    for (std::size_t i = 21 * kMs; i < x.size(); ++i) {
        const std::size_t ms = i / kMs;
        float before = 0.0f;
        for (std::size_t k = ms - 21; k < ms - 1; ++k) before = std::max(before, msPeak[k]);
        if (std::fabs(x[i]) > before + 0.2f * peak) {
            found.push_back(static_cast<std::int64_t>(i));
            i += 20 * kMs;  // one kick is one onset
        }
    }
    return found;
}

struct RunResult {
    std::vector<double> offsetsMs;  // onset minus beat, for every beat measured
    int excused = 0;                // beats left out for a missed cycle near them
    std::string problems;
};

// Every beat from `firstBeat` on has exactly one onset near it, and no onset lies between the
// beats; the offsets are returned for comparison.
RunResult measure(const std::vector<float>& recording, const std::vector<ClockRig::Beat>& beats,
                  std::size_t firstBeat, const std::vector<std::int64_t>& xruns) {
    RunResult r;
    // A cycle the server missed may cost the recording or the program a period: what lies
    // near one is not held against the program.
    auto nearXrun = [&](std::int64_t from, std::int64_t to) {
        const std::int64_t margin = 4 * 256 + kRate / 50;
        return std::any_of(xruns.begin(), xruns.end(),
                           [&](std::int64_t x) { return x >= from - margin && x <= to + margin; });
    };
    const std::vector<std::int64_t> on = onsets(recording);
    std::ostringstream why;
    const std::int64_t early = kRate / 20;  // a kick may come up to 50 ms before its beat ...
    const std::int64_t late = kRate / 5;    // ... or 200 ms after it, to be counted as its
    const std::int64_t endFrame = static_cast<std::int64_t>(recording.size()) - late;
    std::size_t used = 0;
    for (std::size_t b = firstBeat; b < beats.size(); ++b) {
        const ClockRig::Beat& beat = beats[b];
        if (beat.frame > endFrame) break;
        if (nearXrun(beat.frame - early, beat.frame + late)) {
            ++r.excused;
            continue;
        }
        std::vector<std::int64_t> near;
        for (std::int64_t o : on)
            if (o >= beat.frame - early && o < beat.frame + late) near.push_back(o);
        if (near.size() != 1) {
            why << "beat at tick " << beat.tick << " (" << beat.frame * 1000.0 / kRate
                << " ms) has " << near.size() << " kicks near it\n";
            continue;
        }
        ++used;
        r.offsetsMs.push_back((near[0] - beat.frame) * 1000.0 / kRate);
    }
    // Kicks far from every beat (a doubled or misplaced beat) after the first one measured.
    if (firstBeat < beats.size()) {
        const std::int64_t from = beats[firstBeat].frame - early;
        for (std::int64_t o : on) {
            if (o < from || o > endFrame || nearXrun(o, o)) continue;
            const bool nearABeat = std::any_of(beats.begin(), beats.end(), [&](const auto& b) {
                return o >= b.frame - early && o < b.frame + late;
            });
            if (!nearABeat) why << "a kick at " << o * 1000.0 / kRate << " ms is on no beat\n";
        }
    }
    if (used == 0) why << "no beat was measured\n";
    if (!why.str().empty()) {
        why << "kicks at (ms):";
        for (std::int64_t o : on) why << " " << o * 1000.0 / kRate;
        why << "\n";
    }
    r.problems = why.str();
    return r;
}

std::string describe(const std::vector<double>& v) {
    std::ostringstream s;
    s.precision(2);
    s << std::fixed;
    for (double x : v) s << x << " ";
    return s.str();
}

struct ChaseRun {
    const char* name;
    double bpm;
    bool runClock;  // the program's own transport runs before the Start (the default)
    double clockSeconds;
    bool pointer;  // stop, song position pointer, continue halfway
};

class ClockChaseProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!server_.Start(why, kRate, 256)) GTEST_SKIP() << why;
    }

    // One run of the program, as a user starts it, following the rig's clock. Fills `offsets`.
    void play(const ChaseRun& run, std::vector<double>& offsets) {
        SCOPED_TRACE(run.name);
        ClockRig rig(run.clockSeconds + 2.0);
        ASSERT_TRUE(rig.open());
        Sandbox box;  // a first start: the first MIDI source is the one chosen
        const Outcome listed = box.run({"--list-devices"});
        const std::string source = "midi\tJACK: " + rig.midiPort();
        const auto firstMidi = listed.out.find("midi\t");
        if (firstMidi == std::string::npos || listed.out.compare(firstMidi, source.size(), source))
            GTEST_SKIP() << "a first start would not choose the test's JACK source:\n"
                         << listed.out;
        const std::string patch = writeKickPatch(box);

        // Ended by Ctrl+C once the clock is done; the seconds only bound a run that hangs.
        const std::string limit = std::to_string(static_cast<int>(run.clockSeconds) + 60);
        std::vector<std::string> args{"--play", patch, "--device", "JACK", "--seconds", limit};
        if (!run.runClock) args.push_back("--no-clock");
        bool ready = false;
        const Outcome o = box.runWhile(args, [&](int pid) {
            const auto until = Clock::now() + 10s;
            while (Clock::now() < until && !(rig.midiConnected() && rig.connectProgram()))
                std::this_thread::sleep_for(20ms);
            ready = rig.midiConnected();
            if (ready) {
                // Start comes half a second in, at a frame no cycle boundary favours.
                rig.start(run.bpm, 517.3);
                const double total = 0.5 + run.clockSeconds;
                if (run.pointer) {
                    std::this_thread::sleep_for(std::chrono::duration<double>(total / 2));
                    rig.stopAndContinueAt(64, 300.0);  // bar 4
                    std::this_thread::sleep_for(std::chrono::duration<double>(total / 2));
                } else {
                    std::this_thread::sleep_for(std::chrono::duration<double>(total));
                }
                rig.finish();
                // The source goes away while the program runs: the program carries on.
                rig.close();
                std::this_thread::sleep_for(300ms);
            }
            ::kill(pid, SIGINT);
        });
        ASSERT_TRUE(ready) << "the program's MIDI input never connected: " << o.err;
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_THAT(o.out, HasSubstr("Played "));

        std::vector<ClockRig::Beat> beats = rig.beats();
        ASSERT_GT(beats.size(), 4u);
        // With its own transport running the program plays kicks before the Start; from the
        // beat after the downbeat on, only the external clock's may sound. Without it the
        // downbeat itself must sound.
        const RunResult r = measure(rig.recording(), beats, run.runClock ? 1 : 0, rig.xrunFrames());
        if (r.excused > static_cast<int>(beats.size()) / 2)
            GTEST_SKIP() << "the server missed " << rig.xruns() << " cycles, near " << r.excused
                         << " of " << beats.size() << " beats: the machine is too busy";
        EXPECT_TRUE(r.problems.empty()) << r.problems << "offsets (ms): " << describe(r.offsetsMs);
        ASSERT_FALSE(r.offsetsMs.empty());
        const auto [lo, hi] = std::minmax_element(r.offsetsMs.begin(), r.offsetsMs.end());
        EXPECT_LE(*hi - *lo, kSpreadMs) << "offsets (ms): " << describe(r.offsetsMs);
        offsets.insert(offsets.end(), r.offsetsMs.begin(), r.offsetsMs.end());
        std::printf("[ %-8s ] %s: %zu beats, offset %.2f ... %.2f ms\n", "measured", run.name,
                    r.offsetsMs.size(), *lo, *hi);
    }

    vantrel::test::JackTestServer server_;
};

}  // namespace

// Each run is a first start of the program; the offset must be the same for every beat of
// every run, whatever the tempo and whether the program's own transport ran before the Start.
TEST_F(ClockChaseProgram, EveryKickLandsTheSameTimeAfterItsBeatInEveryRun) {
    const ChaseRun runs[] = {
        {"120 BPM", 120.0, true, 5.0, false},
        {"150 BPM", 150.0, true, 5.0, false},
        {"120 BPM, --no-clock, song position", 120.0, false, 6.0, true},
    };
    std::vector<double> all;
    for (const ChaseRun& run : runs) {
        std::vector<double> offsets;
        play(run, offsets);
        if (HasFatalFailure() || IsSkipped()) return;
        all.insert(all.end(), offsets.begin(), offsets.end());
    }
    const auto [lo, hi] = std::minmax_element(all.begin(), all.end());
    EXPECT_LE(*hi - *lo, kSpreadMs) << "offsets of all runs (ms): " << describe(all);
}

// The same over a minute and more (run by hand: --gtest_also_run_disabled_tests).
TEST_F(ClockChaseProgram, DISABLED_AMinuteAt150BpmKeepsTheOffset) {
    std::vector<double> offsets;
    play({"150 BPM for 70 s", 150.0, true, 70.0, true}, offsets);
}
