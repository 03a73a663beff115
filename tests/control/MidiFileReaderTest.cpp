// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "control/VTMidiFileReader.h"
#include "support/MidiFileBuilder.h"

namespace {

using vantrel::test::append;
using vantrel::test::Bytes;
using vantrel::test::chunk;
using vantrel::test::midiFile;
using vantrel::test::TrackBuilder;

// (frame, status, data 1) of every event.
using Seen = std::vector<std::tuple<std::int64_t, int, int>>;

// Flattens each event to frame, status and first data byte, the parts most tests compare.
Seen seen(const VTMidiSong& song) {
    Seen out;
    for (const VTMidiSong::Event& e : song.events) out.emplace_back(e.frame, e.bytes[0], e.bytes[1]);
    return out;
}

// Parses in memory and fails the test, printing the reader's message, if the bytes are refused.
VTMidiSong parsed(const Bytes& bytes) {
    VTMidiSong song;
    std::string error;
    EXPECT_TRUE(VTMidiFileReader::parse(bytes.data(), bytes.size(), "song.mid", song, error))
        << error;
    return song;
}

// Expects a refusal with an empty event list, so a failed parse leaves no partial song, and
// returns the message for comparison.
std::string refusal(const Bytes& bytes) {
    VTMidiSong song;
    std::string error;
    EXPECT_FALSE(VTMidiFileReader::parse(bytes.data(), bytes.size(), "bad.mid", song, error));
    EXPECT_TRUE(song.events.empty());
    return error;
}

// Format 0 at 480 ticks a beat and the default 120 beats a minute: a tick is 1/960 s.
TEST(MidiFileReader, OneTrackWithRunningStatusSysexAndMetaEvents) {
    TrackBuilder t;
    // event takes a delta in ticks and raw bytes; running status is written by leaving out the
    // status byte, and meta and sysex events go through the same call.
    t.event(0, {0xff, 0x03, 4, 'L', 'e', 'a', 'd'})   // a track name: passed over
        .event(0, {0xc2, 5})                           // program change, two bytes
        .event(0, {9})                                 // again, by running status
        .event(480, {0x90, 60, 100})                   // 0.5 s
        .event(0, {0xf0, 3, 0x7e, 0x01, 0xf7})         // system exclusive: passed over
        .event(240, {0x92, 64, 90})                    // 0.75 s
        .event(1, {67, 90})                            // running status, one tick later
        .event(0, {0xff, 0x01, 1, 'x'})                // a text event, and
        .event(0, {69, 90})                            // running status after it, as some
                                                       // sequencers write it
        .event(239, {0xb0, 7, 100})                    // a controller travels too
        .event(0, {0xe0, 0, 0x40})
        .end(480);
    // midiFile(format, division, tracks) wraps the track in header and chunk; frames run at 44100
    // a second, so 0.5 s is frame 22050 and the controller at tick 960 is frame 44100.
    const VTMidiSong song = parsed(midiFile(0, 480, {t}));
    // Tick 721 is 0.7510417 s, frame 33120.94.
    EXPECT_EQ(seen(song), (Seen{{0, 0xc2, 5},
                                {0, 0xc2, 9},
                                {22050, 0x90, 60},
                                {33075, 0x92, 64},
                                {33121, 0x92, 67},
                                {33121, 0x92, 69},
                                {44100, 0xb0, 7},
                                {44100, 0xe0, 0}}));
    EXPECT_DOUBLE_EQ(song.events[2].seconds, 0.5);
    EXPECT_DOUBLE_EQ(song.events[4].seconds, 721.0 / 960.0);
    // size is the message's own length: two bytes for a program change, three for a note.
    EXPECT_EQ(song.events[0].size, 2);
    EXPECT_EQ(song.events[2].size, 3);
    EXPECT_EQ(song.events[2].bytes[2], 100);
    // The track's end, a beat after its last message, is the song's end.
    EXPECT_DOUBLE_EQ(song.lengthSeconds, 1.5);
}

// Format 1: a conductor track halves the beat's length after 2 beats; the tracks' events merge
// in time order, those at one time in track order.
TEST(MidiFileReader, TracksMergeThroughTheTempoMap) {
    TrackBuilder conductor;
    // 500000 microseconds a beat is 120 beats a minute; the change to 250000 at tick 960 makes
    // each 480 ticks last 0.25 s from there.
    conductor.tempo(0, 500000)
        .event(960, {0x91, 50, 80})  // tick 960 = 1 s, the tempo changes at the same tick
        .tempo(0, 250000)
        .end(0);
    TrackBuilder notes;
    notes.event(480, {0x90, 60, 100})   // 0.5 s
        .event(480, {0x90, 62, 100})    // 1.0 s, with the conductor's note
        .event(480, {0x80, 62, 0})      // 1.25 s at the new tempo
        .event(960, {0x90, 64, 100})    // 1.75 s
        .end(960);                      // 2.25 s
    // Tick 1440 is 1 s + 0.25 s = 1.25 s, frame 55125; tick 2400 adds 960 ticks, 0.5 s, for 1.75
    // s, frame 77175.
    const VTMidiSong song = parsed(midiFile(1, 480, {conductor, notes}));
    // At frame 44100 the conductor's event comes before the note track's, following track order.
    EXPECT_EQ(seen(song), (Seen{{22050, 0x90, 60},
                                {44100, 0x91, 50},
                                {44100, 0x90, 62},
                                {55125, 0x80, 62},
                                {77175, 0x90, 64}}));
    EXPECT_DOUBLE_EQ(song.events[3].seconds, 1.25);
    EXPECT_DOUBLE_EQ(song.lengthSeconds, 2.25);
}

TEST(MidiFileReader, SmpteDivisionCountsTicksOfFramesAndIgnoresTempo) {
    // 25 frames a second, 40 ticks a frame: a tick is a millisecond.
    TrackBuilder t;
    // The tempo event changes nothing: tick 1500 is 1.5 s, frame 66150, and tick 1501 is 1.501 s,
    // frame 66194.1, rounded to 66194.
    t.tempo(0, 250000).event(1500, {0x90, 60, 100}).event(1, {0x80, 60, 0}).end();
    const VTMidiSong song = parsed(midiFile(0, 0xe728, {t}));
    EXPECT_EQ(seen(song), (Seen{{66150, 0x90, 60}, {66194, 0x80, 60}}));
    EXPECT_DOUBLE_EQ(song.events[1].seconds, 1.501);

    // 30000/1001 frames a second (29.97, drop frame), 2 ticks a frame: 60000 ticks take 1001 s.
    TrackBuilder u;
    u.event(60000, {0x90, 60, 100}).end();
    EXPECT_DOUBLE_EQ(parsed(midiFile(0, 0xe302, {u})).events.at(0).seconds, 1001.0);
}

TEST(MidiFileReader, ChunksOfOtherKindsArePassedOver) {
    TrackBuilder t;
    t.event(960, {0x90, 60, 100}).end();
    // midiFile with no tracks gives a bare header; byte 11 is the low byte of its track count, so
    // the file announces one track and the reader must skip the XFIH chunk to reach the MTrk after
    // it.
    Bytes file = midiFile(0, 480, {});
    file[11] = 1;  // one track, after a chunk of another kind
    append(file, chunk("XFIH", {1, 2, 3}));
    append(file, chunk("MTrk", t.bytes()));
    EXPECT_EQ(seen(parsed(file)), (Seen{{44100, 0x90, 60}}));
}

TEST(MidiFileReader, FormatTwoIsRefusedAsUnplayable) {
    TrackBuilder t;
    t.event(0, {0x90, 60, 100}).end();
    // Format 2 gets its own "cannot be played" message rather than the "is damaged" form.
    EXPECT_EQ(refusal(midiFile(2, 480, {t, t})),
              "the MIDI file \"bad.mid\" cannot be played: it is of format 2 (independent "
              "patterns, with no one time line); only format 0 and 1 files play");
}

// Each damaged file is refused with what is wrong and where, after the file's name.
TEST(MidiFileReader, DamagedFilesAreRefusedWithTheirFault) {
    TrackBuilder good;
    good.event(0, {0x90, 60, 100}).end(10);
    const Bytes header = midiFile(0, 480, {good});
    // Builds a file from a raw track body with no end-of-track event; the 14-byte header and
    // 8-byte chunk header put the body's first byte at byte 22, the origin of the offsets below.
    auto track = [](std::initializer_list<unsigned> body) {
        Bytes b;
        append(b, body);
        Bytes file = midiFile(0, 480, {});
        file[11] = 1;
        append(file, chunk("MTrk", b));
        return file;
    };
    // Copies the valid file and overwrites one header byte: 6 and 7 are the low bytes of the
    // header length, 9 the format, 11 the track count, 12 and 13 the division.
    auto withHeader = [&](std::size_t at, unsigned value) {
        Bytes file = header;
        file[at] = static_cast<std::uint8_t>(value);
        return file;
    };
    // The good track's note and end(10) take 8 bytes, so cutting 3 leaves the 5 named in "track
    // cut".
    struct Case {
        const char* what;
        Bytes file;
        std::string fault;
    } cases[] = {
        {"empty", {}, "it is not a MIDI file (it does not start with \"MThd\")"},
        {"a WAV file", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0},
         "it is not a MIDI file (it does not start with \"MThd\")"},
        {"header cut", Bytes(header.begin(), header.begin() + 10),
         "the file is cut short inside its header"},
        {"header too short", withHeader(7, 4), "its header is 4 bytes long, not 6"},
        {"header longer than the file", withHeader(6, 1), "the file is cut short inside its header"},
        {"format 3", withHeader(9, 3), "its header names format 3, which is no MIDI file format"},
        {"no track", withHeader(11, 0), "its header announces no track"},
        {"tracks missing", withHeader(11, 3),
         "its header announces 3 tracks, but the file ends after 1"},
        {"division 0", [&] { Bytes f = withHeader(12, 0); f[13] = 0; return f; }(),
         "its time division is 0 ticks a beat"},
        {"SMPTE of 23 frames", [&] { Bytes f = withHeader(12, 0xe9); f[13] = 4; return f; }(),
         "its SMPTE time division (23 frames a second, 4 ticks a frame) is not one there is"},
        {"track cut", Bytes(header.begin(), header.end() - 3),
         "track 1 is cut short: it should hold 8 bytes, the file holds 5 more"},
        {"message cut", track({0, 0x90, 60}), "track 1 (at byte 24) ends in the middle of an event"},
        {"delta cut", track({0x81}), "track 1 (at byte 23) ends in the middle of an event"},
        {"data byte first", track({0, 60, 100}),
         "track 1 (at byte 23) holds the data byte 0x3C where an event should start"},
        {"long number", track({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100}),
         "track 1 (at byte 26) holds a number longer than four bytes"},
        {"system status", track({0, 0xf4, 0}),
         "track 1 (at byte 23) holds the status byte 0xF4, which a MIDI file does not use"},
        {"status inside a message", track({0, 0x90, 60, 0x80}),
         "track 1 (at byte 25) holds the byte 0x80 inside a message, where a data byte belongs"},
        {"short tempo", track({0, 0xff, 0x51, 2, 7, 0xa1}),
         "track 1 (at byte 26) holds a tempo change of 2 bytes, not 3"},
        {"tempo 0", track({0, 0xff, 0x51, 3, 0, 0, 0}),
         "track 1 (at byte 26) sets a tempo of 0 microseconds a beat"},
        {"meta event beyond the track", track({0, 0xff, 0x01, 5, 'a', 'b'}),
         "track 1 (at byte 26) ends in the middle of an event"},
        {"sysex beyond the track", track({0, 0xf0, 0x7f, 1}),
         "track 1 (at byte 25) ends in the middle of an event"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every damage message shares the file-named prefix; only the fault after the colon
        // differs.
        EXPECT_EQ(refusal(c.file), "the MIDI file \"bad.mid\" is damaged: " + c.fault);
    }
}

// Whatever the point a download or a copy stopped at, the file is refused with a message.
TEST(MidiFileReader, EveryCutShortFileIsRefused) {
    TrackBuilder a, b;
    // The delta 0x4000 needs a three-byte variable-length number, so cuts also land inside a
    // multi-byte delta, and the tempo and sysex put cuts inside meta and sysex lengths.
    a.tempo(0, 400000).event(10, {0xf0, 2, 1, 0xf7}).end(5);
    b.event(0, {0x90, 60, 100}).event(0x4000, {62, 100}).event(3, {0xc0, 1}).end();
    const Bytes file = midiFile(1, 96, {a, b});
    // n stops short of the full size, so every prefix down to the empty file is tried; rfind at
    // position 0 checks that the message starts with the damage prefix.
    for (std::size_t n = 0; n < file.size(); ++n) {
        SCOPED_TRACE(n);
        const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(n));
        EXPECT_EQ(refusal(cut).rfind("the MIDI file \"bad.mid\" is damaged: ", 0), 0u);
    }
    // Whole, the file parses to b's three messages; the tempo and the sysex give no events.
    EXPECT_EQ(parsed(file).events.size(), 3u);
}

TEST(MidiFileReader, ReadsFilesAndNamesThoseItCannotRead) {
    namespace fs = std::filesystem;
    // The process id in the directory name keeps concurrent runs from sharing files.
    const fs::path dir = fs::temp_directory_path() / ("vantrel-smf-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    TrackBuilder t;
    t.event(96, {0x90, 60, 100}).end();
    const std::string good = (dir / "good.mid").string();
    vantrel::test::writeBytes(good, midiFile(0, 96, {t}));
    VTMidiSong song;
    std::string error;
    ASSERT_TRUE(VTMidiFileReader::read(good, song, error)) << error;
    EXPECT_EQ(seen(song), (Seen{{22050, 0x90, 60}}));

    const std::string missing = (dir / "missing.mid").string();
    EXPECT_FALSE(VTMidiFileReader::read(missing, song, error));
    // Read errors name the path exactly as it was passed.
    EXPECT_EQ(error, "cannot read the MIDI file \"" + missing + "\": no such file");
    // A directory is refused as not a file.
    EXPECT_FALSE(VTMidiFileReader::read(dir.string(), song, error));
    EXPECT_EQ(error, "cannot read the MIDI file \"" + dir.string() + "\": it is not a file");
    const std::string cut = (dir / "cut.mid").string();
    // Six bytes: the magic and only two bytes of the header length.
    vantrel::test::writeBytes(cut, Bytes{'M', 'T', 'h', 'd', 0, 0});
    EXPECT_FALSE(VTMidiFileReader::read(cut, song, error));
    EXPECT_EQ(error, "the MIDI file \"" + cut + "\" is damaged: the file is cut short inside its header");
    fs::remove_all(dir);
}

}  // namespace
