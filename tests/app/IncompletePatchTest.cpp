// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AudioTestFiles.h"
#include "ProgramRunner.h"

// The headless render of a patch that names more than the program can give it: every
// contraption of a large patch is made, and whatever cannot be made or read is named on
// standard error and fails the run, while what is there is still rendered.
namespace {

using AudioTestFiles::readWav;
using ProgramRunner::Outcome;
using ProgramRunner::Sandbox;

// Twenty empty preset groups in braces, the first written before the loop and nineteen after it,
// for the presets field of each contraption line.
std::string emptyPresets() {
    std::string s = "{ {  }";
    for (int k = 1; k < 20; ++k) s += ", {  }";
    return s + " }";
}

// One tab-separated contraption line: the kind, the instance name, its values, the empty presets,
// then a fixed trailing field. The connections section refers to the instance by that name.
std::string entry(const std::string& kind, const std::string& name, const std::string& values) {
    return "\t" + kind + "\t" + name + "\t" + values + "\t" + emptyPresets() +
           "{ }{ 40 40 F Z Z 0 0 Z Z Z Z  }\t\n";
}

std::string soundOut() { return entry("SoundOut", "SoundOut", "{ \"\", 0, 0, 0, 300 }"); }

struct Rendered {
    Outcome outcome;
    std::vector<std::int16_t> samples;
    bool written = false;
};

// Writes the patch text to NAME.vtx in the sandbox and renders it to NAME.wav with `--render`. If
// no readable WAV results, `written` stays false and `samples` stays empty, so callers can still
// check the exit status and messages.
Rendered render(const Sandbox& box, const std::string& name, const std::string& text) {
    const std::string in = box.path(name + ".vtx");
    std::ofstream(in, std::ios::binary) << text;
    const std::string out = box.path(name + ".wav");
    Rendered r;
    r.outcome = box.run({"--render", in, out});
    auto wav = readWav(out);
    r.written = wav.ok;
    if (wav.ok) r.samples = wav.samples;
    return r;
}

// Largest absolute sample, or 0 when empty. Widening to int before abs lets -32768 give 32768
// rather than overflow.
int peakOf(const std::vector<std::int16_t>& samples) {
    int peak = 0;
    for (std::int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    return peak;
}

TEST(IncompletePatch, FifteenHundredGeneratorsAllSoundAtTheirFullLevel) {
    Sandbox box;
    // 1,500 sines of one phase, each at 0.0004: together 0.6 of full scale.
    std::string text = ".vtx 0.6\ntempo:\n\t120\ncontraptions:\n";
    for (int n = 1; n <= 1500; ++n)
        text += entry("TestGen", "TestGen_" + std::to_string(n), "{ 0.0004, 441, 1 }");
    text += soundOut() + "connections:\n";
    // Each generator feeds both inlets of SoundOut, so both interleaved channels carry the full
    // sum.
    for (int n = 1; n <= 1500; ++n) {
        text += "\tTestGen_" + std::to_string(n) + "\t0\tSoundOut\t0\n";
        text += "\tTestGen_" + std::to_string(n) + "\t0\tSoundOut\t1\n";
    }
    Rendered r = render(box, "many", text + "controllers:\nend\n");
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.err;
    EXPECT_EQ(r.outcome.err.find("cannot make"), std::string::npos) << r.outcome.err;
    // 88200 frames of two interleaved samples each.
    ASSERT_EQ(r.samples.size(), 2u * 88200u);
    // Every block of the whole bar, both channels: the peak of a block is the sum's.
    const double full = 0.6 * 32767.0;
    // Blocks of 4410 frames, or 8820 samples, so the 88200 frames divide into exactly 20 blocks.
    // At 44100 frames a second a block is 0.1 s, over 44 periods of the 441 Hz sine, so every
    // block should reach the sum's peak.
    for (std::size_t at = 0; at + 2 * 4410 <= r.samples.size(); at += 2 * 4410) {
        const std::vector<std::int16_t> part(r.samples.begin() + at,
                                             r.samples.begin() + at + 2 * 4410);
        // full is 0.6 × 32767 ≈ 19660, and the 1% tolerance is about ±197. A generator left out
        // would lower the peak by roughly 13, which is inside that tolerance, so this mainly shows
        // the sum holds its level across the whole render.
        ASSERT_NEAR(peakOf(part), full, full * 0.01) << "at sample " << at / 2;
    }
}

TEST(IncompletePatch, KindsThatAreNotInstalledAreNamedAndTheRunFails) {
    Sandbox box;
    std::string text = ".vtx 0.6\ntempo:\n\t120\ncontraptions:\n";
    text += entry("TestGen", "TestGen_1", "{ 0.5, 441, 1 }");
    text += entry("Nekobi", "Nekobi_1", "{ 0.5, 0.5 }");      // a VST plug-in not installed
    text += entry("TestGem", "TestGem_1", "{ 0.5, 441, 1 }");  // a misspelt kind
    text += soundOut();
    text += "connections:\n\tTestGen_1\t0\tSoundOut\t0\n\tNekobi_1\t0\tSoundOut\t1\n"
            "\tTestGem_1\t0\tSoundOut\t1\ncontrollers:\nend\n";
    // dpf-plugins-vst installs "Nekobi-vst"; a patch from a machine that named it "Nekobi"
    // finds no such kind here.
    Rendered r = render(box, "missing", text);
    EXPECT_EQ(r.outcome.status, 1) << r.outcome.err;
    const std::string& err = r.outcome.err;
    const std::string why = "no built-in kind or installed VST plug-in has this name";
    EXPECT_NE(err.find("Nekobi_1: cannot make 'Nekobi': " + why), std::string::npos) << err;
    EXPECT_NE(err.find("TestGem_1: cannot make 'TestGem': " + why), std::string::npos) << err;
    // find returning 0 means stdout begins with the frames line, so the render still completed
    // despite the failures.
    EXPECT_EQ(r.outcome.out.find("Wrote 88200 frames"), 0u) << "what is there is rendered";
    ASSERT_TRUE(r.written);
    std::vector<std::int16_t> left, right;
    // Splits the interleaved samples into left and right. The `i + 1` bound skips a trailing odd
    // sample.
    for (std::size_t i = 0; i + 1 < r.samples.size(); i += 2) {
        left.push_back(r.samples[i]);
        right.push_back(r.samples[i + 1]);
    }
    EXPECT_NEAR(peakOf(left), 0.5 * 32767, 0.5 * 32767 * 0.01);
    // Only the two contraptions that could not be made were wired to inlet 1, so nothing should
    // reach the right channel.
    EXPECT_EQ(peakOf(right), 0) << "the missing ones and their connections are left out";
}

TEST(IncompletePatch, AnUnreadableSampleIsNamedWithItsReasonAndTheRunFails) {
    Sandbox box;
    // The file starts like FLAC but holds no valid stream, so reading it fails as an unreadable
    // format. gone.wav is never created, so it fails as a missing file.
    std::ofstream(box.path("x.flac"), std::ios::binary) << "fLaC not really a stream";
    std::string text = ".vtx 0.6\ntempo:\n\t120\ncontraptions:\n";
    text += entry("TestGen", "TestGen_1", "{ 0.5, 441, 1 }");
    text += entry("LoopPlayer", "LoopPlayer_1", "{ \"x.flac\", 1, 1, 0, 0 }");
    text += entry("LoopPlayer", "LoopPlayer_2", "{ \"gone.wav\", 1, 1, 0, 0 }");
    text += soundOut();
    text += "connections:\n\tTestGen_1\t0\tSoundOut\t0\n\tLoopPlayer_1\t0\tSoundOut\t1\n"
            "\tLoopPlayer_2\t0\tSoundOut\t1\ncontrollers:\nend\n";
    Rendered r = render(box, "samples", text);
    EXPECT_EQ(r.outcome.status, 1) << r.outcome.err;
    const std::vector<std::string> lines = {
        "LoopPlayer_1: cannot read 'x.flac': it is not a sound file that can be read (WAV, AIFF, "
        "FLAC, Ogg and the other formats of libsndfile)\n",
        "LoopPlayer_2: cannot read 'gone.wav': no such file or directory\n",
    };
    for (const std::string& line : lines)
        EXPECT_NE(r.outcome.err.find(line), std::string::npos) << r.outcome.err;
    EXPECT_EQ(r.outcome.out.find("Wrote 88200 frames"), 0u) << "the render still runs";
    ASSERT_TRUE(r.written);
    // Only the 0.5-level generator sounds, with a peak of about 16383, so 16000 leaves some slack.
    EXPECT_GT(peakOf(r.samples), 16000);
}

}  // namespace
