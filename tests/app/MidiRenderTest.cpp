// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/cli/VTRenderCommand.h"
#include "contraptions/VTContraptionFactory.h"
#include "control/VTMidiIn.h"
#include "control/VTMidiSongPlayback.h"
#include "document/KDMessageDocumentDialogs.h"
#include "document/VTDocAppData.h"
#include "document/VTDocument.h"
#include "export/VTExportLengths.h"
#include "support/MidiFileBuilder.h"
#include "support/NoteKinds.h"

// `--render PATCH OUT --midi SONG.mid`, in this process, so that what the patch's note inputs
// heard can be looked at: each message of the file at frame round(t x 44100) of the recording,
// through the pre-roll, the chunks and the last part of the render.
namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

// An instrument's stand-in that logs every event it hears with its frame from the start of the
// render (pre-roll included), in storage made beforehand. The render makes and destroys the
// document itself, so the log outlives it.
class NoteLog : public SGSignalProcessor {
public:
    using Entry = std::tuple<std::int64_t, int, int>;  // frame, status, note
    static constexpr int kCapacity = 64;

    NoteLog() : SGSignalProcessor(0, 0, 1, 0), serial_(made()++) {}
    void reset() override { blocks_ = 0; }
    void process() override {
        for (const SGNoteEvent& e : noteInletEvents(0))
            if (count_ < kCapacity)
                entries_[std::size_t(count_++)] = {blocks_ * SGBlockSize + e.frame, e.bytes[0], e.bytes[1]};
        ++blocks_;
    }
    std::vector<Entry> entries() const { return {entries_.begin(), entries_.begin() + count_}; }

    // What every log destroyed since heard().clear() heard, in the order the logs were made.
    static std::map<int, std::vector<Entry>>& heard() {
        static std::map<int, std::vector<Entry>> all;
        return all;
    }
    static int& made() {
        static int count = 0;
        return count;
    }

protected:
    int serial_;

private:
    std::array<Entry, kCapacity> entries_{};
    int count_ = 0;
    std::int64_t blocks_ = 0;
};

// Keeps what the logs heard when the render destroys them.
class KeptNoteLog : public NoteLog {
public:
    ~KeptNoteLog() override { heard()[serial_] = entries(); }
};

using Heard = std::vector<NoteLog::Entry>;

// What the logs heard, in the order they were made.
std::vector<Heard> heard() {
    std::vector<Heard> all;
    for (const auto& [serial, entries] : NoteLog::heard()) all.push_back(entries);
    return all;
}

class MidiRender : public ::testing::Test {
protected:
    void SetUp() override {
        VTRenderCommand::prepareProgram("");
        static NoteKindMaker<KeptNoteLog> maker("NoteLog");
        static const bool registered = [] {
            VTContraptionFactory::instance().registerMaker(maker);
            return true;
        }();
        (void)registered;
        std::string pattern = (fs::temp_directory_path() / "vantrel-midi-render-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        NoteLog::heard().clear();
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string file(const std::string& name) const { return (dir / name).string(); }

    // A patch of a SoundOut and what `build` adds, written to PATCH.vtx.
    template <class Build>
    std::string patch(Build&& build) {
        auto doc = VTDocument::Create(std::make_unique<VTDocAppData>(),
                                      std::make_unique<KDMessageDocumentDialogs>());
        EXPECT_NE(doc, nullptr);
        auto add = [&](const char* kind) {
            return doc->AddContraption(VTContraptionFactory::instance().findMaker(kind)->index());
        };
        add("SoundOut");
        build(*doc, add);
        const std::string path = file("patch.vtx");
        EXPECT_TRUE(doc->WriteFile(path));
        doc.reset();
        NoteLog::heard().clear();
        return path;
    }

    // Renders with these settings and --midi `song`; the status, and the frames written.
    std::pair<int, std::string> render(const std::string& patchPath, const std::string& song,
                                       VTCommandRequest request) {
        request.action = VTCommandRequest::Action::Render;
        request.patch = patchPath;
        request.output = file("out.wav");
        request.midiFile = song;
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        VTRenderCommand command(request, {out, err, false});
        const int status = command.run();
        std::string said;
        for (std::FILE* f : {out, err}) {
            std::rewind(f);
            char line[512];
            while (std::fgets(line, sizeof line, f)) said += line;
            std::fclose(f);
        }
        return {status, said};
    }

    fs::path dir;
};

// Two tracks, a tempo change mid-file: 120 beats a minute for the first second, then 240.
// Channel 2's notes at 0.5 s, 1.0208333 s and 3.0 s (beyond the first chunk); one of
// channel 1 between; the tracks end at 3.25 s.
Bytes twoTrackSong() {
    TrackBuilder conductor;
    conductor.tempo(0, 500000).tempo(960, 250000).end();
    TrackBuilder notes;
    notes.event(480, {0x91, 60, 100})   // 0.5 s
        .event(120, {0x90, 50, 100})    // 0.625 s, channel 1
        .event(400, {0x91, 62, 100})    // tick 1000: 1 + 40/1920 s
        .event(3800, {0x81, 60, 0})     // tick 4800: 3.0 s
        .end(480);                      // tick 5280: 3.25 s
    return midiFile(1, 480, {conductor, notes});
}

TEST_F(MidiRender, EachMessageLandsAtItsFrameOfTheRecording) {
    const std::string song = file("song.mid");
    writeBytes(song, twoTrackSong());
    const std::string path = patch([](VTDocument& doc, auto add) {
        VTContraption* in = add("MidiIn");
        static_cast<VTMidiIn&>(in->processor()).channel.setValue(2);
        VTContraption* log = add("NoteLog");
        ASSERT_TRUE(doc.ConnectNotes(in, 0, log, 0));
        add("NoteLog");  // a free note input: the MIDI In has the song, not it
    });

    VTCommandRequest request;
    request.settings.mode = VTExportMode::TimedSegment;
    request.settings.inBars = false;
    request.settings.preRoll = 0.5;  // raised to one whole chunk
    const auto [status, said] = render(path, song, request);
    ASSERT_EQ(status, VTRenderCommand::kSucceeded) << said;
    const std::int64_t recording = VTExportLengths::raisedPreRoll(22050);
    ASSERT_EQ(heard().size(), 2u);
    EXPECT_EQ(heard()[0], (Heard{{recording + 22050, 0x91, 60},
                                          {recording + 45019, 0x91, 62},  // 45018.75
                                          {recording + 132300, 0x81, 60}}));
    EXPECT_TRUE(heard()[1].empty());
    // Without --length: the song's 3.25 s and 2 s more.
    EXPECT_NE(said.find("Wrote 231525 frames"), std::string::npos) << said;
    EXPECT_FALSE(VTMidiSongPlayback::instance().hasSong()) << "the song ends with the render";
}

// A patch without "MIDI In": the song goes to every note input without a cable, on every
// channel; --length cuts it.
TEST_F(MidiRender, WithoutMidiInTheFreeNoteInputsPlayIt) {
    const std::string song = file("song.mid");
    writeBytes(song, twoTrackSong());
    const std::string path = patch([](VTDocument&, auto add) {
        add("NoteLog");
        add("NoteLog");
    });
    VTCommandRequest request;
    request.settings.mode = VTExportMode::TimedSegment;
    request.settings.inBars = false;
    request.settings.record = 1.0;
    request.lengthGiven = true;
    const auto [status, said] = render(path, song, request);
    ASSERT_EQ(status, VTRenderCommand::kSucceeded) << said;
    // No pre-roll; the note at 1.02 s is after the recording's end.
    const Heard expected{{22050, 0x91, 60}, {27563, 0x90, 50}};  // 27562.5, away from zero
    ASSERT_EQ(heard().size(), 2u);
    EXPECT_EQ(heard()[0], expected);
    EXPECT_EQ(heard()[1], expected);
    EXPECT_NE(said.find("Wrote 44100 frames"), std::string::npos) << said;

    // The patch as saved is untouched by the render's cables: without --midi it hears nothing.
    NoteLog::heard().clear();
    const auto [plain, plainSaid] = render(path, "", request);
    ASSERT_EQ(plain, VTRenderCommand::kSucceeded) << plainSaid;
    ASSERT_EQ(heard().size(), 2u);
    EXPECT_TRUE(heard()[0].empty());
    EXPECT_TRUE(heard()[1].empty());
}

// The export dialog's defaults, pattern mode, without --length: the whole bars of the patch's
// tempo (120, 2 s a bar) that hold the song's 3.25 s and 2 s more: 3 bars.
TEST_F(MidiRender, PatternModeRendersTheWholeBarsThatHoldTheSong) {
    const std::string song = file("song.mid");
    writeBytes(song, twoTrackSong());
    const std::string path = patch([](VTDocument&, auto add) { add("NoteLog"); });
    std::ifstream written(path);
    std::string line, tempo;
    while (std::getline(written, line) && line != "tempo:") {}
    std::getline(written, tempo);
    ASSERT_EQ(tempo, "\t120");
    const auto [status, said] = render(path, song, VTCommandRequest());
    ASSERT_EQ(status, VTRenderCommand::kSucceeded) << said;
    EXPECT_NE(said.find("Wrote 264600 frames"), std::string::npos) << said;
    ASSERT_EQ(heard().size(), 1u);
    EXPECT_EQ(heard()[0].size(), 4u) << "every message of the song, on every channel";
}

// Pattern mode without --length: whole bars that hold the song and its 2 s more.
TEST(MidiRenderLength, SongLengthsInSecondsOrWholeBars) {
    VTExportSettings seconds;
    seconds.inBars = false;
    EXPECT_DOUBLE_EQ(VTRenderCommand::songRecordLength(3.25, seconds, 0.0), 5.25);
    EXPECT_DOUBLE_EQ(VTRenderCommand::songRecordLength(0.0, seconds, 0.0), 2.0);
    EXPECT_DOUBLE_EQ(VTRenderCommand::songRecordLength(20000.0, seconds, 0.0), 10000.0);
    VTExportSettings bars;  // 120 beats a minute: 2 s a bar, 44100 / 48 samples a tick
    const double spt = 44100.0 / 48.0;
    EXPECT_DOUBLE_EQ(VTRenderCommand::songRecordLength(0.75, bars, spt), 2.0);
    EXPECT_DOUBLE_EQ(VTRenderCommand::songRecordLength(2.0, bars, spt), 2.0);
    EXPECT_DOUBLE_EQ(VTRenderCommand::songRecordLength(2.01, bars, spt), 3.0);
}

}  // namespace
}  // namespace vantrel::test
