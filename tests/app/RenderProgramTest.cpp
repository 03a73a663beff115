// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "AudioTestFiles.h"
#include "ProgramRunner.h"

namespace {

namespace fs = std::filesystem;
using AudioTestFiles::readWav;
using ProgramRunner::Outcome;
using ProgramRunner::Sandbox;

std::string example(const std::string& name) {
    return std::string(VANTREL_EXAMPLES_DIR) + "/" + name;
}

// Both folders the sandbox offers as configuration must stay empty after a run.
bool configLeftEmpty(const Sandbox& box) {
    return fs::is_empty(box.configDir()) && fs::is_empty(box.dir() + "/home/.config");
}

// Measured in 16-bit sample units, full scale 32767.
struct Loudness {
    double rms = 0.0;
    int peak = 0;
};

Loudness channelLoudness(const std::vector<std::int16_t>& s, int channel) {
    Loudness l;
    double sum = 0.0;
    std::size_t n = 0;
    // Channel 0 is left and 1 right; a stride of 2 keeps to one channel, and n counts the frames
    // visited, so no samples give rms 0.
    for (std::size_t i = channel; i < s.size(); i += 2, ++n) {
        sum += double(s[i]) * s[i];
        // Widening to int before abs keeps -32768 as 32768 instead of overflowing a 16-bit value.
        l.peak = std::max(l.peak, std::abs(int(s[i])));
    }
    l.rms = n ? std::sqrt(sum / n) : 0.0;
    return l;
}

// Rising zero crossings per second of one channel.
double frequency(const std::vector<std::int16_t>& s, int channel) {
    int crossings = 0;
    // Starting at channel + 2 compares each value with the same channel's value one frame earlier.
    for (std::size_t i = channel + 2; i < s.size(); i += 2)
        if (s[i - 2] < 0 && s[i] >= 0) ++crossings;
    // size / 2 frames at the fixed 44100 Hz is the length in seconds.
    return crossings / (double(s.size() / 2) / 44100.0);
}

TEST(Program, VersionAndHelpAnswerOnStandardOutput) {
    Sandbox box;
    Outcome v = box.run({"--version"});
    EXPECT_EQ(v.status, 0);
    // The project's version, the one the manual page and the library's file name carry.
    EXPECT_EQ(v.out, "Vantrel " VANTREL_VERSION "\n");
    Outcome h = box.run({"--help"});
    EXPECT_EQ(h.status, 0);
    // The help goes to standard output, with nothing on standard error.
    EXPECT_NE(h.out.find("--render PATCH.vtx OUT.wav"), std::string::npos);
    EXPECT_TRUE(h.err.empty());
    EXPECT_TRUE(configLeftEmpty(box));
}

TEST(Program, BadArgumentsAreNamedAndFail) {
    Sandbox box;
    // A length of 0 is below the 0.1 minimum the message gives.
    Outcome o = box.run({"--render", "a.vtx", box.path("out.wav"), "--length", "0"});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(
        o.err.find(
            "vantrel: The length must be a number from 0.1 to 10000, not \"0\"\nTry 'vantrel --help'."),
        std::string::npos)
        << o.err;
    // The refusal comes before any output file is made.
    EXPECT_FALSE(fs::exists(box.path("out.wav")));
    o = box.run({"--frobnicate"});
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("vantrel: unrecognized option '--frobnicate'"), std::string::npos)
        << o.err;
}

TEST(Program, RendersTheTestToneWithoutDisplayDeviceOrSettings) {
    Sandbox box;
    const std::string out = box.path("tone.wav");
    Outcome o = box.run({"--render", example("test-tone.vtx"), out});
    ASSERT_EQ(o.status, 0) << o.err;
    auto wav = readWav(out);
    ASSERT_TRUE(wav.ok);
    EXPECT_EQ(wav.rate, 44100u);
    EXPECT_EQ(wav.channels, 2u);
    // 352800 bytes = 88200 frames × 2 channels × 2 bytes; 88200 frames at 44100 Hz are two
    // seconds, four beats of 0.5 s at 120 BPM.
    EXPECT_EQ(wav.dataSize, 352800u) << "one bar at 120 BPM";
    EXPECT_NEAR(frequency(wav.samples, 0), 440.0, 2.0);
    EXPECT_NEAR(frequency(wav.samples, 1), 440.0, 2.0);
    // rfind(..., 0) == 0 checks that the output starts with this text.
    EXPECT_EQ(o.out.rfind("Wrote 88200 frames (2.000 s) in ", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("x real time: " + out + "\n"), std::string::npos) << o.out;
    // The whole report is one line.
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1);
    EXPECT_TRUE(configLeftEmpty(box));
}

// The same file, byte for byte, on any number of threads: twelve sines summed into the two
// outlets, run side by side.
TEST(Program, RendersTheSameOnOneTwoAndThreeThreads) {
    Sandbox box;
    std::vector<std::string> files;
    for (const char* threads : {"1", "2", "3"}) {
        files.push_back(box.path(std::string("sines-") + threads + ".wav"));
        // The same patch and length, only the thread count changing.
        Outcome o = box.run({"--render", std::string(VANTREL_TEST_DATA_DIR) + "/twelve-sines.vtx",
                             files.back(), "--mode", "timed",
                             "--length", "3", "--threads", threads});
        ASSERT_EQ(o.status, 0) << o.err;
    }
    auto bytes = [](const std::string& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(bytes(files[0]), bytes(files[1]));
    EXPECT_EQ(bytes(files[0]), bytes(files[2]));
    // Three seconds of 16-bit stereo at 44100 Hz are 529200 bytes of samples, so more than 500000
    // shows the length reached the file.
    EXPECT_GT(bytes(files[0]).size(), 500000u);
}

TEST(Program, EveryExampleRendersAudibleStereo) {
    Sandbox box;
    int examples = 0;
    for (const auto& entry : fs::directory_iterator(VANTREL_EXAMPLES_DIR)) {
        // Only .vtx files count as examples.
        if (entry.path().extension() != ".vtx") continue;
        ++examples;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string out = box.path(name + ".wav");
        Outcome o = box.run({"--render", entry.path().string(), out});
        ASSERT_EQ(o.status, 0) << o.err;
        // No "Error" may reach standard error even when the exit status is 0.
        EXPECT_EQ(o.err.find("Error"), std::string::npos) << o.err;
        auto wav = readWav(out);
        ASSERT_TRUE(wav.ok);
        EXPECT_EQ(wav.rate, 44100u);
        EXPECT_EQ(wav.channels, 2u);
        // Every example renders 88200 frames, two seconds, by default.
        EXPECT_EQ(wav.samples.size(), 2u * 88200u);
        for (int c = 0; c < 2; ++c) {
            const Loudness l = channelLoudness(wav.samples, c);
            // An RMS of 300 is about -40.8 dBFS, 20 log10(300 / 32767).
            EXPECT_GT(l.rms, 300.0) << "channel " << c;
            // A peak reaching 32767 would mean the channel clipped.
            EXPECT_LT(l.peak, 32767) << "channel " << c << " clips";
        }
    }
    // At least five examples, so an empty or misplaced folder cannot pass.
    EXPECT_GE(examples, 5);
    EXPECT_TRUE(configLeftEmpty(box));
}

TEST(Program, ModesAndLengthsReachTheExport) {
    Sandbox box;
    struct Case {
        std::vector<std::string> options;
        const char* patch;
        std::size_t frames;
    } cases[] = {
        {{"--mode", "timed", "--length", "0.5", "--preroll", "1"}, "groove.vtx", 22050},
        {{"--length", "2", "--preroll", "1"}, "groove.vtx", 176400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        const std::string out = box.path("modes.wav");
        std::vector<std::string> args = {"--render", example(c.patch), out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        Outcome o = box.run(args);
        ASSERT_EQ(o.status, 0) << o.err;
        auto wav = readWav(out);
        EXPECT_EQ(wav.samples.size(), 2 * c.frames);
        EXPECT_GT(channelLoudness(wav.samples, 0).rms, 300.0);
    }
}

TEST(Program, SoundInModeRendersTheRewoundFile) {
    Sandbox box;
    // The sound input keeps a full path: the test's patch names the examples' voice.
    std::string text =
        ProgramRunner::readText(std::string(VANTREL_TEST_DATA_DIR) + "/soundin-file.vtx");
    const std::string placeholder = "@SAMPLES@";
    const std::size_t at = text.find(placeholder);
    ASSERT_NE(at, std::string::npos);
    // The placeholder becomes the examples' samples folder, so the patch's sound input names a
    // file that exists.
    text.replace(at, placeholder.size(), example("samples"));
    const std::string patch = box.path("soundin.vtx"), out = box.path("soundin.wav");
    std::ofstream(patch, std::ios::binary) << text;

    // Three seconds are 132300 frames; the "=" forms of the options are accepted too.
    Outcome o = box.run({"--render", patch, out, "--mode=soundin", "--length=3", "--preroll", "1"});
    ASSERT_EQ(o.status, 0) << o.err;
    auto wav = readWav(out);
    auto voice = readWav(example("samples/voice.wav"));
    ASSERT_EQ(wav.samples.size(), 2u * 132300u);
    ASSERT_EQ(voice.channels, 2u);
    // The file plays from its first frame with the first recorded one, through the graph's
    // floats and back.
    for (std::size_t i = 0; i < 2 * 44100; ++i)
        ASSERT_NEAR(wav.samples[i], voice.samples[i], 1) << i;
}

// Each test renders into `out`, which a test may change before calling render.
class FailedRender : public ::testing::Test {
protected:
    void write(const std::string& name, const std::string& text) {
        std::ofstream(box.path(name), std::ios::binary) << text;
    }
    Outcome render(const std::string& patch) { return box.run({"--render", patch, out}); }
    void expectNoOutput(const Outcome& o) {
        // Any non-zero status counts as failure here.
        EXPECT_NE(o.status, 0);
        EXPECT_FALSE(fs::exists(out));
        EXPECT_TRUE(configLeftEmpty(box));
    }
    Sandbox box;
    std::string out = box.path("out.wav");
};

TEST_F(FailedRender, MissingPatch) {
    Outcome o = render(box.path("none.vtx"));
    expectNoOutput(o);
    EXPECT_NE(o.err.find("none.vtx"), std::string::npos) << o.err;
}

TEST_F(FailedRender, DamagedPatchGivesTheReadersMessage) {
    // The explicit length of 18 includes the literal's closing null.
    write("garbage.vtx", std::string("\x01\x02 not a patch\n\xff\xfe", 18));
    Outcome o = render(box.path("garbage.vtx"));
    expectNoOutput(o);
    EXPECT_NE(o.err.find("Error Reading Document"), std::string::npos) << o.err;
}

TEST_F(FailedRender, PatchWithoutSoundOut) {
    Outcome o = render(std::string(VANTREL_TEST_DATA_DIR) + "/no-soundout.vtx");
    expectNoOutput(o);
    EXPECT_NE(o.err.find("no SoundOut"), std::string::npos) << o.err;
}

TEST_F(FailedRender, OutputThatCannotBeCreated) {
    // The folder does not exist, so creating the output fails with "No such file or directory".
    out = box.path("no-folder/out.wav");
    Outcome o = render(example("test-tone.vtx"));
    expectNoOutput(o);
    EXPECT_NE(o.err.find("Vantrel: An error occurred while saving the file.\n" + out +
                         ": No such file or directory\n"),
              std::string::npos)
        << o.err;
}

TEST_F(FailedRender, SoundInModeWithoutASoundInFile) {
    // The test tone has no sound input file, so soundin mode has nothing to play.
    Outcome o = box.run({"--render", example("test-tone.vtx"), out, "--mode", "soundin"});
    expectNoOutput(o);
    EXPECT_NE(o.err.find("--mode soundin"), std::string::npos) << o.err;
}

TEST_F(FailedRender, OutputNamingThePatchLeavesThePatchAlone) {
    const std::string patch = box.path("tone.vtx");
    fs::copy_file(example("test-tone.vtx"), patch);
    const std::string before = ProgramRunner::readText(patch);
    // "/./" spells the patch's path differently, so the program must see that both name one file.
    Outcome o = box.run({"--render", patch, box.dir() + "/./tone.vtx"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(ProgramRunner::readText(patch), before);
    EXPECT_NE(o.err.find("is the patch itself"), std::string::npos) << o.err;
}

}  // namespace

namespace {

// The demo's drums are named relative to the patch ("samples/kick.wav"): a render from any
// working folder finds them beside the patch, the same files wherever the patch is copied with
// them, and a patch copied without them renders without its drums, naming each missing sample
// and failing.
TEST(Program, RenderFindsTheSoundFilesBesideThePatch) {
    Sandbox box;
    // A song folder with the samples and a copy of the patch, plus a copy of the patch alone with
    // no samples beside it.
    fs::create_directories(box.path("song"));
    fs::copy(example("samples"), box.path("song/samples"), fs::copy_options::recursive);
    fs::copy_file(example("groove.vtx"), box.path("song/groove.vtx"));
    fs::copy_file(example("groove.vtx"), box.path("alone.vtx"));
    const std::vector<std::pair<std::string, std::string>> renders = {
        {example("groove.vtx"), box.path("demo.wav")},
        {box.path("song/groove.vtx"), box.path("copy.wav")},
        {box.path("alone.vtx"), box.path("alone.wav")}};
    for (const auto& [patch, out] : renders) {
        const Outcome o = box.run({"--render", patch, out, "--length", "1"});
        // The two patches with samples beside them must render; only the lone copy fails.
        if (patch != box.path("alone.vtx")) {
            ASSERT_EQ(o.status, 0) << patch << "\n" << o.err;
            continue;
        }
        EXPECT_EQ(o.status, 1) << o.err;
        // The missing sample is named as the patch writes it, relative to the patch.
        EXPECT_NE(o.err.find("Drums_1: cannot read 'samples/kick.wav': no such file or directory\n"),
                  std::string::npos)
            << o.err;
    }
    // The demo's own render is the reference for the others.
    const auto demo = readWav(box.path("demo.wav")).samples;
    // The largest difference from the demo's render, sample by sample.
    auto apart = [&demo](const std::string& file) {
        const auto other = readWav(file).samples;
        EXPECT_EQ(other.size(), demo.size()) << file;
        int most = 0;
        for (std::size_t i = 0; i < std::min(other.size(), demo.size()); ++i)
            most = std::max(most, std::abs(int(other[i]) - int(demo[i])));
        return most;
    };
    // Renders of one patch may differ by the last bit here and there (the order in which the
    // graph's parts add up); a missing kick drum differs by far more.
    EXPECT_LE(apart(box.path("copy.wav")), 1);
    // More than 1000 apart shows the drums missing.
    EXPECT_GT(apart(box.path("alone.wav")), 1000) << "no drums without them";
}

}  // namespace
