// SPDX-License-Identifier: GPL-3.0-or-later
// `vantrel --play` and `vantrel --list-devices`, run as the program itself: the device list, a
// short live run on a device named for that run only, Ctrl+C, and every bad input, with a JACK
// server of the test's own (dummy driver) where a sound server is needed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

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
    // The first device stays the stored choice: Null Output was for this run only.
    const std::string ini =
        ProgramRunner::readText(box.configDir() + "/Harlowfen/Vantrel-0.8.ini");
    EXPECT_THAT(ini, HasSubstr("OutDevice0=1"));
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

// Settings name devices by their place in the list; one stored beyond the end of today's list
// has gone (a sound card unplugged, a server not running).
TEST(PlayProgram, AStoredDeviceThatHasGoneIsNamedAndTheFirstListedPlaysInstead) {
    Sandbox box;
    // The first device listed is what a first start plays on, and what stands in.
    std::string first;
    for (const std::string& line : lines(box.run({"--list-devices"}).out))
        if (first.empty() && line.rfind("out\t", 0) == 0) first = line.substr(4);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(box.run({"--play", testTone(), "--seconds", "0.2"}).status, 0);
    const std::string iniPath = box.configDir() + "/Harlowfen/Vantrel-0.8.ini";
    std::string ini = ProgramRunner::readText(iniPath);
    for (const char* key : {"OutDevice0=1", "InDevice0=1"}) {
        const std::size_t at = ini.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        ini.replace(at + std::string(key).size() - 1, 1, "7");
    }
    std::ofstream(iniPath, std::ios::binary | std::ios::trunc) << ini;

    const Outcome o = box.run({"--play", testTone(), "--seconds", "0.3"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_THAT(o.err, HasSubstr("the output device stored in the settings (number 7 of the list "
                                 "then) is not there any more; playing on \"" + first +
                                 "\" instead"));
    EXPECT_THAT(o.err, HasSubstr("the input device stored in the settings (number 7"));
    EXPECT_THAT(o.out, HasSubstr("on \"" + first + "\"")) << "not silently on no device";
    // The stored choice stays, for when the device comes back.
    ini = ProgramRunner::readText(iniPath);
    EXPECT_THAT(ini, HasSubstr("OutDevice0=7"));
    EXPECT_THAT(ini, HasSubstr("InDevice0=7"));

    // A device named for the run is used without a word about the stored one.
    const Outcome named = box.run({"--play", testTone(), "--seconds", "0.2", "--device", "Null Output"});
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_THAT(named.err, ::testing::Not(HasSubstr("output device stored")));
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

// The desktop's path: ALSA's default device routed to a PulseAudio server of the test's own (a
// null sink), chosen by a private ALSA configuration so that whatever the system routes its
// default to does not matter. Played as a user plays it: `--play` with a first start's settings
// (two buffers of 256 frames) for eight seconds, every 10 ms of what the sink received examined.
// A run the machine disturbs may drop out, but its summary must then count xruns.
TEST(PlayOnPulse, TheDefaultDevicePlaysEveryWindowOfTheToneAndCountsWhatItDrops) {
    vantrel::test::PulseTestServer server;
    std::string why;
    if (!server.Start(why)) GTEST_SKIP() << why;
    const std::string file = server.directory() + "/monitor.raw";
    vantrel::test::WholeToneReport report;
    bool clean = false;
    bool recordedAny = false;
    for (int attempt = 0; attempt < vantrel::test::kToneAttempts && !clean; ++attempt) {
        Sandbox box;  // a first start every time
        std::ofstream(box.dir() + "/home/.asoundrc")
            << "pcm.!default { type pulse }\nctl.!default { type pulse }\n";
        ASSERT_TRUE(server.StartRecording(file)) << "parec recorded nothing";
        const Outcome o = box.run({"--play", testTone(), "--seconds", "8"});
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

}  // namespace
