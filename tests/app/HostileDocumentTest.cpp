// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "AudioTestFiles.h"
#include "ProgramRunner.h"

// Documents holding values an attacker (or a slip of the keyboard) can put into a patch file,
// rendered by the program itself: it must neither crash nor report an empty file as a success.
namespace {

using AudioTestFiles::readWav;
using ProgramRunner::Outcome;
using ProgramRunner::Sandbox;

const std::string kNoPresets =
    "{ {  }, {  }, {  }, {  }, {  }, {  }, {  }, {  }, {  }, {  }, {  }, {  }, {  }, {  }, {  }, "
    "{  }, {  }, {  }, {  }, {  } }{ }{ 40 40 F Z Z 0 0 Z Z Z Z  }";

// A patch of one contraption of `kind` with these property values, its outlets 0 and `right`
// wired to the main output.
std::string patch(const std::string& kind, const std::string& values,
                  const std::string& tempo = "120", const std::string& right = "1") {
    const std::string name = kind + "_1";
    return ".vtx 0.6\ntempo:\n\t" + tempo + "\nsplitter:\n\t740\nvisual1:\n\t740\n\t1\n\t1\n" +
           "contraptions:\n\t" + kind + "\t" + name + "\t{ " + values + " }\t" + kNoPresets +
           "\t\n\tSoundOut\tSoundOut\t{ \"\", 0, 0, 0, 300 }\t" + kNoPresets + "\t\n" +
           "connections:\n\t" + name + "\t0\tSoundOut\t0\n\t" + name + "\t" + right +
           "\tSoundOut\t1\n" + "controllers:\nend\n";
}

// The example's voice, by its full path.
std::string voiceFile() {
    std::string quoted = "\"";
    quoted += VANTREL_EXAMPLES_DIR;
    quoted += "/samples/voice.wav\"";
    return quoted;
}

std::string bubbleBlower(const std::string& inskip, const std::string& pitch,
                         const std::string& duration = "60 120",
                         const std::string& quantize = "0") {
    return voiceFile() + ", 1 1, 0 1, " + inskip + ", " + pitch + ", 200, " + quantize + ", 6, " +
           duration + ", 0.5 0.5, 0.5 0.5, 20";
}

std::string dlGranulator(const std::string& quantize, const std::string& clocks,
                         const std::string& duration, const std::string& skew) {
    return "1, 1 1, 0 1, 0 100, 0, 0.7, 1 1, 5 10, " + quantize + ", " + clocks + ", " + duration +
           ", 0.5 0.5, " + skew + ", 20";
}

struct HostileCase {
    const char* what;
    std::string kind;
    std::string values;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.what; }

class HostileDocument : public ::testing::TestWithParam<HostileCase> {
protected:
    Outcome render(const std::string& text, const std::vector<std::string>& options = {}) {
        const std::string file = box.path("hostile.vtx");
        std::ofstream(file) << text;
        std::vector<std::string> args = {"--render", file, out};
        args.insert(args.end(), options.begin(), options.end());
        return box.run(args);
    }

    Sandbox box;
    std::string out = box.path("out.wav");
};

// Each value once crashed the render (reads or writes far outside a buffer); a bar of 120 BPM
// is written in full.
TEST_P(HostileDocument, RendersInFull) {
    const HostileCase& c = GetParam();
    Outcome o = render(patch(c.kind, c.values), {"--length", "2"});
    ASSERT_EQ(o.status, 0) << o.err;
    const AudioTestFiles::WavContents wav = readWav(out);
    ASSERT_TRUE(wav.ok);
    // Two bars of 120 BPM, stereo.
    EXPECT_EQ(wav.samples.size(), 2u * 2u * 88200u);
}

INSTANTIATE_TEST_SUITE_P(
    Values, HostileDocument,
    ::testing::Values(HostileCase{"BubbleBlowerNegativeInskip", "BubbleBlower",
                                  bubbleBlower("-1 -1", "1 1")},
                      HostileCase{"BubbleBlowerFarNegativeInskip", "BubbleBlower",
                                  bubbleBlower("-1e+09 -1e+09", "1 1")},
                      HostileCase{"BubbleBlowerBackwardsPitch", "BubbleBlower",
                                  bubbleBlower("100 200", "-1e+09 -1e+09")},
                      HostileCase{"BubbleBlowerEndlessGrain", "BubbleBlower",
                                  bubbleBlower("100 200", "1 1", "1e+09 1e+09")},
                      HostileCase{"DLGranulatorLongGrain", "DLGranulator",
                                  dlGranulator("0", "24", "1e+09 1e+09", "0.5 0.5")},
                      HostileCase{"DLGranulatorHugeGrain", "DLGranulator",
                                  dlGranulator("0", "24", "1.8e+19 1.8e+19", "0.5 0.5")},
                      HostileCase{"DLGranulatorHugeSkew", "DLGranulator",
                                  dlGranulator("0", "24", "30 40", "1e+09 1e+09")},
                      HostileCase{"DLGranulatorFarQuantizer", "DLGranulator",
                                  dlGranulator("1e+06", "6", "30 40", "0.5 0.5")},
                      HostileCase{"BubbleBlowerFarQuantizer", "BubbleBlower",
                                  bubbleBlower("0 0", "1 1", "60 120", "1e+06")}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.what; });

// A tempo so fast that a bar is shorter than a sample would write no frames at all: that is a
// failure with a reason, never "Wrote 0 frames".
TEST_F(HostileDocument, RenderThatWouldWriteNothingFails) {
    Outcome o = render(patch("TestGen", "0.5, 440, 1", "1e+09", "0"));
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out.find("Wrote"), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("nothing to write"), std::string::npos) << o.err;
}

}  // namespace
