// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace vantrel::test
