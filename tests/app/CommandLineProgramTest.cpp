// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AudioTestFiles.h"
#include "ProgramRunner.h"

namespace {

namespace fs = std::filesystem;
using ProgramRunner::Outcome;
using ProgramRunner::Sandbox;

const std::string kTone = std::string(VANTREL_EXAMPLES_DIR) + "/test-tone.vtx";

std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
    return v;
}

// The program as a script runs it, without a display: each case's exit status and what
// standard error and standard output say. A command line that cannot be understood ends before
// any window (the window's way without a display would say that there is none).
TEST(ProgramCommandLine, EachCaseItsStatusAndItsMessage) {
    Sandbox box;
    const std::string out = box.path("out.wav");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;  // found in standard error; empty: standard error stays empty
        std::string out;  // found in standard output
    } cases[] = {
        {{"--frobnicate"}, 2, "vantrel: unrecognized option '--frobnicate'\nTry 'vantrel --help'.\n", ""},
        {{"-?"}, 2, "vantrel: invalid option -- '?'\n", ""},
        {{"/startdacs", "--bogus", kTone}, 2, "unrecognized option '--bogus'", ""},
        {{"--help=x"}, 2, "option '--help' doesn't allow an argument", ""},
        {{"--render=" + kTone, out}, 2, "option '--render' doesn't allow an argument", ""},
        {{"--render", kTone, out, "--length"}, 2, "--length needs a value", ""},
        {{"--render", kTone, out, "--length="}, 2, "--length needs a value", ""},
        {{"--render", kTone, out, "--mode="}, 2, "--mode needs a value", ""},
        {{"--screenshot"}, 2, "--screenshot needs a value", ""},
        {{"--play", kTone, "--seconds"}, 2, "--seconds needs a value", ""},
        {{"-h"}, 0, "", "Usage: vantrel"},
        {{"--help"}, 0, "", "--render PATCH.vtx OUT.wav"},
        {{"--version"}, 0, "", "Vantrel "},
        {{"--render", "--", kTone, out, "--length", "0.5"}, 2, "Bad command line parameter number 5", ""},
        {{"--render", "--length", "0.5", "--", kTone, out}, 0, "", "Wrote "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        fs::remove(out);
        const Outcome o = box.run(c.args);
        EXPECT_EQ(o.status, c.status) << o.err;
        if (c.err.empty()) {
            EXPECT_EQ(o.err.find("vantrel:"), std::string::npos) << o.err;
        } else {
            EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
        }
        EXPECT_EQ(o.err.find("display"), std::string::npos) << "the window's way was taken";
        EXPECT_NE(o.out.find(c.out), std::string::npos) << o.out;
        if (c.status != 0) {
            EXPECT_FALSE(fs::exists(out));
        }
    }
}

// "-" as the output: the WAV goes to standard output, the summary to standard error. Into a
// file, the header's sizes are put right at the end: the bytes are those of a render into a
// named file. Into a pipe, the header gives the largest sizes (the length is not known while
// streaming) and the samples are the same.
TEST(ProgramCommandLine, DashRendersToStandardOutput) {
    Sandbox box;
    const std::vector<std::string> options = {"--mode", "timed", "--length", "2"};
    std::vector<std::string> args = {"--render", kTone, box.path("named.wav")};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_EQ(box.run(args).status, 0);
    const std::string named = ProgramRunner::readText(box.path("named.wav"));
    ASSERT_GT(named.size(), 44u + 2 * 2 * 44100);

    args[2] = "-";
    const Outcome toFile = box.run(args);  // the runner's standard output is a file
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out.size(), named.size());
    EXPECT_TRUE(toFile.out == named) << "the header or the samples differ";
    EXPECT_NE(toFile.err.find("Wrote 88200 frames"), std::string::npos) << toFile.err;
    EXPECT_FALSE(fs::exists(box.path("-")));

    std::string command = std::string("cd '") + box.dir() + "' && '" + VANTREL_PROGRAM + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string piped;
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        piped.append(buffer, got);
    EXPECT_EQ(pclose(pipe), 0);
    ASSERT_EQ(piped.size(), named.size());
    EXPECT_EQ(le32(piped, 4), 0x7ffff000u + 36);
    EXPECT_EQ(le32(piped, 40), 0x7ffff000u);
    EXPECT_EQ(piped.substr(8, 32), named.substr(8, 32)) << "the format";
    EXPECT_TRUE(piped.substr(44) == named.substr(44)) << "the samples";
    EXPECT_FALSE(fs::exists(box.path("-")));
}

// A reader that stops early (`| head -c 100`): the render stops, says why, fails, and leaves
// nothing in the temporary folder.
TEST(ProgramCommandLine, DashIntoAPipeClosedEarlyFailsAndCleansUp) {
    Sandbox box;
    const std::string tmp = box.path("tmp");
    fs::create_directories(tmp);
    const std::string command = "cd '" + box.dir() + "' && (TMPDIR='" + tmp + "' '" +
                                VANTREL_PROGRAM + "' --render '" + kTone +
                                "' - --mode timed --length 600 2>err; echo $? >status) | "
                                "head -c 100 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ProgramRunner::readText(box.path("status")), "1\n");
    EXPECT_NE(ProgramRunner::readText(box.path("err")).find("standard output did not take"),
              std::string::npos)
        << ProgramRunner::readText(box.path("err"));
    EXPECT_TRUE(fs::is_empty(tmp));
}

}  // namespace
