// SPDX-License-Identifier: GPL-3.0-or-later
// `vantrel --play` and `vantrel --list-devices`, run as the program itself: the device list, a
// short live run on a device named for that run only, Ctrl+C, and every bad input, with a JACK
// server of the test's own (dummy driver) where a sound server is needed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include "PipeWireAlsaPlugin.h"
#include "ProgramRunner.h"
#include "SoundServers.h"
#include "ToneCheck.h"

namespace {

using ProgramRunner::Outcome;
using ProgramRunner::Sandbox;
using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

std::string testTone() { return std::string(VANTREL_EXAMPLES_DIR) + "/test-tone.vtx"; }

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

std::string settingsFile(const Sandbox& box) {
    return box.configDir() + "/Harlowfen/Vantrel-0.8.ini";
}

void writeSettings(const Sandbox& box, const std::string& text) {
    std::filesystem::create_directories(box.configDir() + "/Harlowfen");
    std::ofstream(settingsFile(box), std::ios::binary | std::ios::trunc) << text;
}

const std::regex kSummary(
    R"(Played [0-9]+\.[0-9] s on "[^"]+" at [0-9]+ Hz, latency [0-9]+\.[0-9] ms)"
    R"(( \(input [0-9]+\.[0-9] ms, output [0-9]+\.[0-9] ms\))?, [0-9]+ xruns?)"
    R"(( \(the server's total: [0-9]+\))?)");

// The test tone's patch with its SoundOut made AuxOut1, written into the sandbox.
std::string auxOnlyTone(const Sandbox& box) {
    std::ifstream in(testTone());
    std::stringstream text;
    text << in.rdbuf();
    std::string patch = text.str();
    for (std::size_t at; (at = patch.find("SoundOut")) != std::string::npos;)
        patch.replace(at, 8, "AuxOut1");
    const std::string file = box.path("aux-tone.vtx");
    std::ofstream(file) << patch;
    return file;
}

TEST(PlayProgram, ListDevicesPrintsOutputsThenInputsThenMidiOnePerLine) {
    Sandbox box;
    const Outcome o = box.run({"--list-devices"});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> listed = lines(o.out);
    ASSERT_FALSE(listed.empty());
    // "out", "in", "midi" in that order, as the settings dialog's pages are.
    int stage = 0;
    for (const std::string& line : listed) {
        const std::string kind = line.substr(0, line.find('\t'));
        const int at = kind == "out" ? 0 : kind == "in" ? 1 : kind == "midi" ? 2 : -1;
        ASSERT_GE(at, 0) << line;
        EXPECT_GE(at, stage) << line;
        stage = at;
        EXPECT_GT(line.size(), kind.size() + 1) << "a name after the tab: " << line;
    }
    EXPECT_NE(std::find(listed.begin(), listed.end(), "out\tNull Output"), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "in\tNull Input"), listed.end());
}

TEST(PlayProgram, PlaysForTheSecondsAskedOnTheNamedDeviceForThisRunOnly) {
    Sandbox box;
    const auto began = Clock::now();
    const Outcome o = box.run({"--play", testTone(), "--seconds", "1", "--device", "Null Output"});
    const double took = std::chrono::duration<double>(Clock::now() - began).count();
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(std::regex_match(lines(o.out).at(0), kSummary)) << o.out;
    EXPECT_THAT(o.out, HasSubstr("Played 1.0 s on \"Null Output\" at 44100 Hz"));
    EXPECT_LT(took, 8.0);
    // Null Output was for this run only, and a run without a window stores nothing at all.
    EXPECT_FALSE(std::filesystem::exists(settingsFile(box)));
}

TEST(PlayProgram, CtrlCEndsTheRunWithItsSummary) {
    Sandbox box;
    const Outcome o =
        box.runWhile({"--play", testTone(), "--device", "Null Output", "--no-clock"}, [](int pid) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            kill(pid, SIGINT);
        });
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(std::regex_match(lines(o.out).at(0), kSummary)) << o.out;
}

struct BadInput {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;
};

// A device the settings name that is not there (a sound card unplugged, a server not running)
// is said, the first device listed plays instead, and the settings stay as they were, for when
// it comes back. Settings of older versions hold numbers, newer ones names beside them.
struct GoneCase {
    const char* name;
    const char* settings;
    const char* stored;  // as the message gives it
};

class PlayWithAStoredDeviceGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(PlayWithAStoredDeviceGone, IsNamedTheFirstListedPlaysAndTheSettingsStayAsTheyWere) {
    Sandbox box;
    // The first device listed is what a first start plays on, and what stands in.
    std::string first;
    for (const std::string& line : lines(box.run({"--list-devices"}).out))
        if (first.empty() && line.rfind("out\t", 0) == 0) first = line.substr(4);
    ASSERT_FALSE(first.empty());
    writeSettings(box, GetParam().settings);
    const std::string before = ProgramRunner::readText(settingsFile(box));

    const Outcome o = box.run({"--play", testTone(), "--seconds", "0.3"});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string stored = GetParam().stored;
    EXPECT_THAT(o.err, HasSubstr("the output device stored in the settings (" + stored +
                                 ") is not there any more; playing on \"" + first +
                                 "\" instead"));
    EXPECT_THAT(o.err, HasSubstr("the input device stored in the settings (" + stored));
    EXPECT_THAT(o.err, HasSubstr("the AuxOut1 device stored in the settings (" + stored +
                                 ") is not there any more; AuxOut1 has no device"));
    EXPECT_THAT(o.out, HasSubstr("on \"" + first + "\"")) << "not silently on no device";
    EXPECT_EQ(ProgramRunner::readText(settingsFile(box)), before);

    // A device named for the run is used without a word about the stored one.
    const Outcome named =
        box.run({"--play", testTone(), "--seconds", "0.2", "--device", "Null Output"});
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_THAT(named.err, ::testing::Not(HasSubstr("output device stored")));
    EXPECT_EQ(ProgramRunner::readText(settingsFile(box)), before);
}

INSTANTIATE_TEST_SUITE_P(
    Program, PlayWithAStoredDeviceGone,
    ::testing::Values(
        GoneCase{"NumbersOfOlderSettings",
                 "[WaveStream]\nInDevice0=7\nOutDevice0=7\nOutDevice1=7\n", "number 7 of the list then"},
        // The number beside the name counts for nothing once there is a name: "1" was JACK
        // when it was stored.
        GoneCase{"Names",
                 "[WaveStream]\nInDevice0=1\nInDeviceName0=JACK\nOutDevice0=1\n"
                 "OutDeviceName0=JACK\nOutDevice1=1\nOutDeviceName1=JACK\n",
                 "\"JACK\""}),
    [](const auto& info) { return std::string(info.param.name); });

// A MIDI device of the settings that is not there is said too; the run goes on without it.
TEST(PlayProgram, AStoredMidiDeviceThatHasGoneIsNamed) {
    Sandbox box;
    writeSettings(box, "[MidiAndSync]\nControllersDevice=0\nControllersDeviceName=USB Keys\n");
    const Outcome o = box.run({"--play", testTone(), "--seconds", "0.2", "--device", "Null Output"});
    ASSERT_EQ(o.status, 0) << o.err;
    // Without a MIDI device on the machine (no ALSA sequencer, no JACK server) none stands in.
    EXPECT_THAT(o.err, HasSubstr("the MIDI controllers device stored in the settings "
                                 "(\"USB Keys\") is not there any more; "));
}

class PlayBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(PlayBadInput, EndsWithItsStatusAndSaysWhy) {
    const BadInput& c = GetParam();
    Sandbox box;
    std::vector<std::string> args = c.args;
    for (std::string& a : args) {
        if (a == "PATCH") a = testTone();
    }
    const Outcome o = box.run(args);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_THAT(o.err, HasSubstr(c.message));
    EXPECT_TRUE(o.out.empty()) << o.out;
}

INSTANTIATE_TEST_SUITE_P(
    Program, PlayBadInput,
    ::testing::Values(
        BadInput{"ZeroSeconds", {"--play", "PATCH", "--seconds", "0"}, 2, "positive number"},
        BadInput{"NegativeSeconds", {"--play", "PATCH", "--seconds=-2"}, 2, "positive number"},
        BadInput{"WordForSeconds", {"--play", "PATCH", "--seconds", "ten"}, 2, "positive number"},
        BadInput{"NoSecondsValue", {"--play", "PATCH", "--seconds"}, 2, "needs a value"},
        BadInput{"NoPatch", {"--play"}, 2, "--play needs a patch"},
        // Every device is listed, so the user can pick one.
        BadInput{"UnknownOutput", {"--play", "PATCH", "--device", "Nowhere"}, 1,
                 "no output device called \"Nowhere\". The devices are:\n  out\tNull Output"},
        BadInput{"UnknownInput", {"--play", "PATCH", "--input-device", "Nowhere"}, 1,
                 "in\tNull Input"},
        BadInput{"UnknownMidiIn", {"--play", "PATCH", "--midi-in", "Nowhere"}, 1,
                 "there is no MIDI device called \"Nowhere\". The devices are:\n  out\tNull Output"},
        BadInput{"UnknownSyncIn", {"--play", "PATCH", "--sync-in=Nowhere"}, 1,
                 "there is no MIDI device called \"Nowhere\""},
        BadInput{"NoMidiInValue", {"--play", "PATCH", "--midi-in"}, 2, "--midi-in needs a value"},
        BadInput{"ColonInJackName", {"--play", "PATCH", "--jack-name", "a:b"}, 2, "holds a \":\""},
        BadInput{"MissingPatch", {"--play", "/nonexistent/patch.vtx"}, 1, "no such file"}),
    [](const auto& info) { return std::string(info.param.name); });

class PlayOnJack : public ::testing::Test {
protected:
    void start(int portMax = 0) {
        std::string why;
        if (!server.Start(why, 48000, 256, portMax)) GTEST_SKIP() << why;
    }
    vantrel::test::JackTestServer server;
    Sandbox box;
};

TEST_F(PlayOnJack, PlaysOnAServerAt48000Hz) {
    start();
    const Outcome listed = box.run({"--list-devices"});
    EXPECT_THAT(listed.out, HasSubstr("out\tJACK\n"));
    EXPECT_THAT(listed.out, HasSubstr("in\tJACK\n"));
    const Outcome o = box.run({"--play", testTone(), "--seconds", "1", "--device", "JACK"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(std::regex_match(lines(o.out).at(0), kSummary)) << o.out;
    EXPECT_THAT(o.out, HasSubstr("on \"JACK\" at 48000 Hz"));
    // The program's own late cycles, and beside them what the server counted for every client.
    EXPECT_THAT(o.out, HasSubstr("(the server's total: "));
}

TEST_F(PlayOnJack, APatchThatPlaysOnlyOnAuxOutPlaysOnTheNamedDevice) {
    start();
    const std::string patch = auxOnlyTone(box);
    const Outcome o = box.run({"--play", patch, "--seconds", "1", "--device", "JACK"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(std::regex_match(lines(o.out).at(0), kSummary)) << o.out;
    EXPECT_THAT(o.out, HasSubstr("on \"JACK\" at 48000 Hz"));
}

TEST(PlayProgram, APatchWhoseOutputsHaveNoDeviceSaysSoAndFails) {
    Sandbox box;  // a first start: SoundOut has a device, the AuxOuts none
    const Outcome o = box.run({"--play", auxOnlyTone(box), "--seconds", "1"});
    EXPECT_EQ(o.status, 1);
    EXPECT_THAT(o.err, HasSubstr("the patch plays on AuxOut1, which has no output device"));
    EXPECT_TRUE(o.out.empty()) << o.out;
}

TEST_F(PlayOnJack, ADeviceThatWillNotOpenGivesItsErrorText) {
    start(5);  // room for the server's own ports and hardly one of ours
    const Outcome o = box.run({"--play", testTone(), "--seconds", "1", "--device", "JACK"});
    EXPECT_EQ(o.status, 1);
    EXPECT_THAT(o.err, HasSubstr("JACK cannot register a port"));
    EXPECT_TRUE(o.out.empty());
}

// A JACK client of the test's own: a MIDI source for --midi-in to name (sending nothing), and
// the eyes that read the server's ports and connections, as jack_lsp -c does.
class JackMidiSource {
public:
    ~JackMidiSource() {
        if (client_) jack_client_close(client_);
    }
    bool Open() {
        jack_status_t status{};
        client_ = jack_client_open("vantrel-test-keys", JackNoStartServer, &status);
        if (!client_) return false;
        port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        if (!port_) return false;
        jack_set_process_callback(
            client_,
            [](jack_nframes_t frames, void* self) {
                auto* source = static_cast<JackMidiSource*>(self);
                jack_midi_clear_buffer(jack_port_get_buffer(source->port_, frames));
                return 0;
            },
            this);
        return jack_activate(client_) == 0;
    }
    // The name --list-devices gives the source.
    std::string Listed() const { return std::string("JACK: ") + jack_port_name(port_); }
    std::vector<std::string> Ports() const {
        std::vector<std::string> names;
        if (const char** ports = jack_get_ports(client_, nullptr, nullptr, 0)) {
            for (const char** p = ports; *p; ++p) names.emplace_back(*p);
            jack_free(ports);
        }
        return names;
    }
    std::vector<std::string> Connections(const std::string& port) const {
        std::vector<std::string> names;
        jack_port_t* p = jack_port_by_name(client_, port.c_str());
        if (!p) return names;
        if (const char** c = jack_port_get_all_connections(client_, p)) {
            for (const char** k = c; *k; ++k) names.emplace_back(*k);
            jack_free(c);
        }
        return names;
    }
    bool Has(const std::string& port) const { return jack_port_by_name(client_, port.c_str()); }

private:
    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
};

struct NamingCase {
    const char* name;
    std::vector<std::string> options;
    std::string client;  // the audio ports'; the MIDI ports' is this and " MIDI"
    bool connected;
};

class PlayOnJackNamed : public PlayOnJack, public ::testing::WithParamInterface<NamingCase> {};

// With MIDI open the audio ports keep the client name asked for ("Vantrel" unless named), the
// MIDI port sits in a client of its own, and saved connection scripts find both.
TEST_P(PlayOnJackNamed, TheAudioClientKeepsItsNameWhileMidiIsOpen) {
    start();
    JackMidiSource source;
    ASSERT_TRUE(source.Open());
    const NamingCase& c = GetParam();
    std::vector<std::string> args{"--play", testTone(), "--seconds", "3", "--device", "JACK",
                                  "--midi-in", source.Listed(), "--sync-in", source.Listed()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const std::string out = c.client + ":SoundOut L";
    const std::string midi = c.client + " MIDI:MIDI In";
    std::vector<std::string> ports;
    std::vector<std::string> outConnections;
    std::vector<std::string> midiConnections;
    const Outcome o = box.runWhile(args, [&](int) {
        const auto until = Clock::now() + std::chrono::milliseconds(2500);
        while (Clock::now() < until) {
            outConnections = source.Connections(out);
            midiConnections = source.Connections(midi);
            if (source.Has(out) && !midiConnections.empty() &&
                (!c.connected || !outConnections.empty()))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ports = source.Ports();
        outConnections = source.Connections(out);
    });
    ASSERT_EQ(o.status, 0) << o.err;
    // Every port of the program is in one of its two clients, under the names asked for.
    for (const std::string& port : {out, c.client + ":SoundOut R", midi})
        EXPECT_NE(std::find(ports.begin(), ports.end(), port), ports.end()) << port;
    for (const std::string& port : ports) {
        if (port.rfind("system:", 0) == 0 || port.rfind("vantrel-test-keys:", 0) == 0) continue;
        EXPECT_TRUE(port.rfind(c.client + ":", 0) == 0 || port.rfind(c.client + " MIDI:", 0) == 0)
            << port;
    }
    EXPECT_EQ(midiConnections, std::vector<std::string>{"vantrel-test-keys:out"});
    if (c.connected) {
        EXPECT_EQ(outConnections, std::vector<std::string>{"system:playback_1"});
    } else {
        EXPECT_TRUE(outConnections.empty()) << outConnections.front();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Program, PlayOnJackNamed,
    ::testing::Values(NamingCase{"Default", {}, "Vantrel", true},
                      NamingCase{"Named", {"--jack-name", "Studio A"}, "Studio A", true},
                      NamingCase{"Unconnected", {"--no-autoconnect"}, "Vantrel", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The test tone with a "MIDI In" that names `device`, written into the sandbox.
std::string toneWithMidiIn(const Sandbox& box, const std::string& device) {
    std::ifstream in(testTone());
    std::stringstream text;
    text << in.rdbuf();
    std::string patch = text.str();
    std::string presets = "{ {  }";
    for (int k = 1; k < 20; ++k) presets += ", {  }";
    presets += " }";
    patch.insert(patch.find("connections:"), "\tMidiIn\tMidiIn_1\t{ \"" + device + "\", 0 }\t" +
                                                 presets + "{ }{ 440 40 F Z Z 0 0 Z Z Z Z  }\t\n");
    const std::string file = box.path("tone-midi-in.vtx");
    std::ofstream(file) << patch;
    return file;
}

// --midi-in stands in for a "MIDI In" whose own device is not there, or that names none: the
// source then feeds the controllers' port and the contraption's two (its own client's, and the
// one the audio client reads it through while the audio runs on JACK), and a missing device is
// said.
TEST_F(PlayOnJack, AMidiInWithoutItsDeviceReadsTheMidiInDevice) {
    start();
    JackMidiSource source;
    ASSERT_TRUE(source.Open());
    for (const std::string device : {"Gone", ""}) {
        SCOPED_TRACE(device);
        const std::string patch = toneWithMidiIn(box, device);
        std::vector<std::string> connections;
        // Ended by Ctrl+C once the three ports are there, or after 10 s on a machine slow to
        // start it.
        const Outcome o = box.runWhile(
            {"--play", patch, "--seconds", "10", "--device", "JACK", "--midi-in", source.Listed()},
            [&](int pid) {
                const auto until = Clock::now() + std::chrono::milliseconds(9000);
                while (Clock::now() < until && connections.size() < 3) {
                    connections = source.Connections("vantrel-test-keys:out");
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                ::kill(pid, SIGINT);
            });
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(connections.size(), 3u) << testing::PrintToString(connections);
        EXPECT_THAT(connections, testing::Contains("Vantrel:MIDI In 1"));
        EXPECT_THAT(connections, testing::Contains("Vantrel MIDI:MIDI In"));
        const std::string said = "the MIDI device MidiIn_1 names (Gone) is not there; it plays "
                                 "what --midi-in names instead";
        EXPECT_EQ(o.err.find(said) != std::string::npos, device == "Gone") << o.err;
    }
    // Without --midi-in nothing stands in: the source feeds only the controllers' port (a first
    // start's, on the first device listed), not the patch's "MIDI In".
    std::vector<std::string> connections;
    // The patch is read before the controllers open: once they are, so would the other be.
    const Outcome o = box.runWhile(
        {"--play", toneWithMidiIn(box, "Gone"), "--seconds", "10", "--device", "JACK"},
        [&](int pid) {
            const auto until = Clock::now() + std::chrono::milliseconds(9000);
            while (Clock::now() < until && connections.empty()) {
                connections = source.Connections("vantrel-test-keys:out");
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            connections = source.Connections("vantrel-test-keys:out");
            ::kill(pid, SIGINT);
        });
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(connections, std::vector<std::string>{"Vantrel MIDI:MIDI In"});
}

// A name JACK has given already is not taken with a number behind it: the run says why.
TEST_F(PlayOnJack, ANameAnotherClientHoldsEndsTheRunWithTheReason) {
    start();
    jack_status_t status{};
    jack_client_t* other = jack_client_open("Vantrel", JackNoStartServer, &status);
    ASSERT_NE(other, nullptr);
    const Outcome o = box.run({"--play", testTone(), "--seconds", "1", "--device", "JACK"});
    EXPECT_EQ(o.status, 1);
    EXPECT_THAT(o.err, HasSubstr("JACK already has a client called \"Vantrel\""));
    const Outcome named = box.run(
        {"--play", testTone(), "--seconds", "0.5", "--device", "JACK", "--jack-name", "Vantrel 2"});
    jack_client_close(other);
    EXPECT_EQ(named.status, 0) << named.err;
}

TEST_F(PlayOnJack, AServerThatVanishesEndsTheRunWithinTwoSeconds) {
    start();
    Clock::time_point quit;
    const Outcome o =
        box.runWhile({"--play", testTone(), "--seconds", "30", "--device", "JACK"}, [&](int) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            quit = Clock::now();
            server.Quit();
        });
    const double took = std::chrono::duration<double>(Clock::now() - quit).count();
    EXPECT_EQ(o.status, 1);
    EXPECT_THAT(o.err, HasSubstr("JACK server has gone away"));
    EXPECT_LT(took, 2.0);
}

// While it lives, the programs the test starts find no PulseAudio server at `socket`.
struct NoPulseServer {
    explicit NoPulseServer(const std::string& socket) {
        if (const char* old = std::getenv("PULSE_SERVER")) saved = old;
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    }
    ~NoPulseServer() {
        if (saved.empty()) {
            unsetenv("PULSE_SERVER");
        } else {
            setenv("PULSE_SERVER", saved.c_str(), 1);
        }
    }
    std::string saved;
};

// A first start's `--play` (two buffers of 256 frames) for eight seconds on ALSA's default
// device, routed by `asoundrc` to a sound server of the test's own that records its null sink;
// every 10 ms of what the sink received is examined. A run the machine disturbs may drop out,
// but its summary must then count xruns.
template <typename Server>
void playsTheWholeTone(Server& server, const std::string& asoundrc,
                       const std::function<void(int pid)>& whilePlaying = {}) {
    const std::string file = server.directory() + "/monitor.raw";
    vantrel::test::WholeToneReport report;
    std::string why;
    bool clean = false;
    bool recordedAny = false;
    for (int attempt = 0; attempt < vantrel::test::kToneAttempts && !clean; ++attempt) {
        Sandbox box;  // a first start every time
        std::ofstream(box.dir() + "/home/.asoundrc") << asoundrc;
        ASSERT_TRUE(server.StartRecording(file)) << "parec recorded nothing";
        const Outcome o = box.runWhile({"--play", testTone(), "--seconds", "8"}, [&](int pid) {
            if (whilePlaying) whilePlaying(pid);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        server.StopRecording();
        ASSERT_EQ(o.status, 0) << o.err;
        ASSERT_THAT(o.out, HasSubstr("on \"Default (ALSA)\" at 44100 Hz")) << o.out;
        std::smatch xruns;
        ASSERT_TRUE(std::regex_search(o.out, xruns, std::regex(R"(([0-9]+) xruns?)"))) << o.out;
        const std::vector<float> recorded = vantrel::test::ReadRawLeft(file);
        if (!vantrel::test::RecordedFromBeforeTheTone(recorded, 44100.0)) continue;
        recordedAny = true;
        ASSERT_TRUE(vantrel::test::CheckWholeTone(recorded, 440.0, 0.5, 44100.0, 7.5, report, why))
            << why;
        clean = report.clean();
        if (!clean) {
            EXPECT_NE(xruns[1], "0") << "a dropout the summary did not count: " << o.out
                                     << report.describe();
        }
    }
    if (!recordedAny) GTEST_SKIP() << "parec lost the start of every recording";
    EXPECT_TRUE(clean) << report.describe();
}

// The desktop's path: ALSA's default device routed to a PulseAudio server of the test's own (a
// null sink), chosen by a private ALSA configuration so that whatever the system routes its
// default to does not matter.
TEST(PlayOnPulse, TheDefaultDevicePlaysEveryWindowOfTheToneAndCountsWhatItDrops) {
    vantrel::test::PulseTestServer server;
    std::string why;
    if (!server.Start(why)) GTEST_SKIP() << why;
    playsTheWholeTone(server, "pcm.!default { type pulse }\nctl.!default { type pulse }\n");
}

// The same through PipeWire (with WirePlumber and its PulseAudio server), the sound server of
// today's desktops, started headless by the test with a runtime folder and session bus of its
// own, reached through ALSA's PulseAudio plug-in as on a desktop without pipewire-alsa.
TEST(PlayOnPipeWire, TheDefaultDevicePlaysEveryWindowOfTheToneAndCountsWhatItDrops) {
    vantrel::test::PipeWireTestServer server;
    std::string why;
    if (!server.Start(why)) GTEST_SKIP() << why;
    playsTheWholeTone(server, server.pulseAlsaConfiguration());
}

// A PipeWire desktop's default device: PipeWire's own ALSA plug-in, fetched into the build tree
// where the system lacks it. The pulseaudio package's ALSA hook makes the default device its
// own whenever a PulseAudio server answers (here pipewire-pulse would), so the program is told
// of none; which plug-in it really loaded is read from its memory map.
TEST(PlayOnPipeWire, ItsOwnAlsaPluginPlaysEveryWindowOfTheToneAndCountsWhatItDrops) {
    vantrel::test::PipeWireAlsaPlugin plugin;
    std::string why;
    if (!plugin.Find(VANTREL_PIPEWIRE_ALSA_DIR, why)) GTEST_SKIP() << why;
    vantrel::test::PipeWireTestServer server;
    if (!server.Start(why)) GTEST_SKIP() << why;
    const NoPulseServer noPulse(server.directory() + "/no-server");
    bool loaded = false;
    playsTheWholeTone(server, plugin.alsaConfiguration(), [&](int pid) {
        const std::string maps = "/proc/" + std::to_string(pid) + "/maps";
        for (int waited = 0; waited < 3000 && !loaded; waited += 100) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            loaded = ProgramRunner::readText(maps).find(plugin.pcmModule()) != std::string::npos;
        }
    });
    EXPECT_TRUE(loaded) << "the program did not load " << plugin.pcmModule();
}

}  // namespace
