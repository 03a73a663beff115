// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AudioTestFiles.h"
#include "ProgramRunner.h"
#include "support/MidiFileBuilder.h"

// `vantrel --render PATCH OUT --midi SONG.mid` run as a user runs it: the messages and exit
// statuses of songs and patches that cannot play. (What a song plays, and for how long, is
// seen in MidiRenderTest.cpp, through the same render command in the test's own process,
// where the test's note-logging instrument exists.)
namespace vantrel::test {
namespace {

namespace fs = std::filesystem;
using ProgramRunner::Outcome;
using ProgramRunner::Sandbox;

std::string example(const std::string& name) {
    return std::string(VANTREL_EXAMPLES_DIR) + "/" + name;
}

// A note at 0.5 s ending at 0.75 s, the end of the track.
Bytes shortSong() {
    TrackBuilder t;
    t.event(480, {0x90, 60, 100}).event(240, {60, 0}).end();
    return midiFile(0, 480, {t});
}

bool says(const Outcome& o, const std::string& text) {
    return o.err.find(text) != std::string::npos;
}

TEST(MidiRenderProgram, SongsThatCannotPlayAreNamedAndFail) {
    Sandbox box;
    const std::string cut = box.path("cut.mid");
    Bytes bytes = shortSong();
    bytes.resize(bytes.size() - 2);
    writeBytes(cut, bytes);
    const std::string patterns = box.path("patterns.mid");
    TrackBuilder t;
    t.event(0, {0x90, 60, 100}).end();
    writeBytes(patterns, midiFile(2, 96, {t}));
    const std::string good = box.path("good.mid");
    writeBytes(good, shortSong());
    struct Case {
        std::string patch;
        std::string song;
        std::string message;
    } cases[] = {
        {example("devices.vtx"), box.path("missing.mid"),
         "vantrel: cannot read the MIDI file \"" + box.path("missing.mid") + "\": no such file\n"},
        {example("devices.vtx"), cut,
         "vantrel: the MIDI file \"" + cut +
             "\" is damaged: track 1 is cut short: it should hold 13 bytes, the file holds 11 "
             "more\n"},
        {example("devices.vtx"), patterns,
         "vantrel: the MIDI file \"" + patterns + "\" cannot be played: it is of format 2"},
        // Nothing in the patch takes notes: no "MIDI In", or one whose outlet has no cable,
        // and no instrument.
        {example("test-tone.vtx"), good,
         "vantrel: the patch has no \"MIDI In\" connected to a note input and no instrument "
         "with a free note input, so the MIDI file \"" + good + "\" has nothing to play\n"},
        {example("devices.vtx"), good,
         "vantrel: the patch has no \"MIDI In\" connected to a note input and no instrument "
         "with a free note input, so the MIDI file \"" + good + "\" has nothing to play\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.song);
        const Outcome o = box.run({"--render", c.patch, box.path("out.wav"), "--midi", c.song});
        EXPECT_EQ(o.status, 1);
        EXPECT_TRUE(says(o, c.message)) << o.err;
        EXPECT_TRUE(o.out.empty()) << o.out;
        EXPECT_FALSE(fs::exists(box.path("out.wav")));
    }
}

TEST(MidiRenderProgram, MisusedOptionsAreBadArguments) {
    Sandbox box;
    Outcome o = box.run({"--render", example("devices.vtx"), box.path("out.wav"), "--midi"});
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(says(o, "vantrel: --midi needs a value\nTry 'vantrel --help'.")) << o.err;
    o = box.run({"--play", example("devices.vtx"), "--midi", "song.mid", "--seconds", "1"});
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(says(o, "--play takes MIDI from devices: --midi-in NAME")) << o.err;
    EXPECT_FALSE(fs::exists(box.path("out.wav")));
}

// Debian's Nekobi, in both formats, the only contraption of a patch: the song's notes are each
// heard from their own sample. Nekobi starts its sound 6 samples after a note-on wherever the
// note falls in a block (a fixed part of its attack), so each note's first sound lies at
// round(t x 44100) + 6, times chosen to fall between samples and inside blocks.
TEST(MidiRenderProgram, NekobiPlaysEachNoteOfTheSongFromItsOwnSample) {
    struct Format {
        const char* kind;
        const char* installed;
    } formats[] = {{"http://distrho.sf.net/plugins/Nekobi", "/usr/lib/lv2/Nekobi.lv2"},
                   {"Nekobi-vst", "/usr/lib/vst/Nekobi-vst.so"}};
    // 480 ticks a beat at 120 beats a minute: a tick is 1/960 s.
    const std::uint32_t ticks[] = {480, 1001, 1500};
    TrackBuilder track;
    std::uint32_t now = 0;
    for (std::uint32_t at : ticks) {
        track.event(at - now, {0x90, 57, 100}).event(200, {0x80, 57, 0});
        now = at + 200;
    }
    track.end();
    std::string presets = "{ {  }";
    for (int k = 1; k < 20; ++k) presets += ", {  }";
    presets += " }";
    const std::string tail = "\t" + presets + "{ }{ 40 40 F Z Z 0 0 Z Z Z Z  }\t\n";
    for (const Format& f : formats) {
        SCOPED_TRACE(f.kind);
        if (!fs::exists(f.installed)) {
            ADD_FAILURE() << f.installed << " is missing: scripts/install-deps.sh installs it";
            continue;
        }
        Sandbox box;
        writeBytes(box.path("song.mid"), midiFile(0, 480, {track}));
        std::ofstream(box.path("patch.vtx"), std::ios::binary)
            << ".vtx 0.6\ntempo:\n\t120\ncontraptions:\n\t" << f.kind << "\tNekobi_1\t{ }" << tail
            << "\tSoundOut\tSoundOut\t{ \"\", 0, 0, 0, 300 }" << tail
            << "connections:\n\tNekobi_1\t0\tSoundOut\t0\ncontrollers:\nend\n";
        const Outcome o = box.run({"--render", box.path("patch.vtx"), box.path("out.wav"),
                                   "--midi", box.path("song.mid")});
        ASSERT_EQ(o.status, 0) << o.err;
        const auto wav = AudioTestFiles::readWav(box.path("out.wav"));
        ASSERT_TRUE(wav.ok);
        // Each sound's start: the first sample after a long stretch of exact silence.
        std::vector<std::size_t> starts;
        std::size_t quiet = 0;
        for (std::size_t i = 0; i < wav.samples.size(); i += 2) {
            if (wav.samples[i] == 0) {
                ++quiet;
                continue;
            }
            if (quiet >= 500) starts.push_back(i / 2);
            quiet = 0;
        }
        std::vector<std::size_t> expected;
        for (std::uint32_t at : ticks) expected.push_back(std::size_t(std::lround(at * 44100.0 / 960.0)) + 6);
        EXPECT_EQ(starts, expected);
    }
}

}  // namespace
}  // namespace vantrel::test
