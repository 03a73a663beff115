// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "AudioTestFiles.h"
#include "ExportTestSupport.h"
#include "audio/VTAuxIn.h"
#include "audio/VTIOContraptionPool.h"
#include "audio/VTSoundIn.h"
#include "audio/VTSoundOut.h"
#include "export/VTExportRenderer.h"
#include "export/VTWaveExport.h"
#include "signal/SGDynSigContext.h"
#include "signal/SGTempo.h"
#include "support/AudioThreadGuard.h"
#include "support/RecordingMessageBox.h"
#include "support/TestProcessors.h"
#include "wave/VTSampleConversion.h"

namespace {

namespace fs = std::filesystem;
using AudioTestFiles::readWav;
using vantrel::test::ClockProbe;
using vantrel::test::ConstantSource;
using vantrel::test::RecordingMessageBox;
using vantrel::test::RecordingProgress;
using VTSampleConversion::floatToSample16;
using Result = VTWaveExport::Result;

// Frames in one render chunk; the expected probe frame counts below are whole multiples of it plus
// 256-frame blocks, and a pre-roll is run as whole chunks of it.
constexpr std::uint64_t kChunk = 131072;

// Creates or truncates the file; the tests plant an earlier export this way and then check that a
// failed or cancelled run leaves it untouched.
void writeText(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Reads the whole file byte for byte, so the planted text can be compared exactly; a file that
// cannot be opened gives an empty string.
std::string readText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every name in the folder, sorted so the result can be compared with a fixed list; any leftover
// file beside export.wav makes that comparison fail.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A patch of a clock probe wired to the main output, at 120 BPM, over a pool of its own. The
// context is declared first so that the pool, and what it still lends, goes before it.
class WaveExport : public ::testing::Test {
protected:
    // Each connect and disconnect in these tests takes a Locked guard built on the context for
    // that one call; here the probe's outlets 0 and 1 feed the output's inlets 0 and 1, which
    // become the file's left and right samples.
    WaveExport() {
        // At this rate the probe's clock advances one tick per 918.75 frames, so the 88200 frames
        // of a bar span 96 ticks.
        context.setSamplesPerTick(sgSamplesPerTickFromTempo(120.0));
        out = static_cast<VTSoundOut*>(pool.acquireOutput(0));
        out->setContext(&context);
        probe = new ClockProbe;  // owned by the context
        probe->setContext(&context);
        context.connect(SGDynSigContext::Locked(context), probe, 0, out, 0);
        context.connect(SGDynSigContext::Locked(context), probe, 1, out, 1);
    }

    // Lengths in bars, keeping the mode and unit of a default VTExportSettings; bars(0, 1) gives
    // the 88200 frames of one bar at 120 BPM.
    static VTExportSettings bars(double preRoll, double record) {
        VTExportSettings s;
        s.preRoll = preRoll;
        s.record = record;
        return s;
    }
    // Lengths in seconds at 44100 Hz: 0.1 seconds is 4410 frames, with any fraction of a frame
    // dropped, which the tests that add half a frame rely on.
    static VTExportSettings seconds(double preRoll, double record,
                                    VTExportMode mode = VTExportMode::TimedSegment) {
        VTExportSettings s;
        s.mode = mode;
        s.inBars = false;
        s.preRoll = preRoll;
        s.record = record;
        return s;
    }
    // A fresh exporter on each call, so nothing carries between runs within one test;
    // framesWritten is copied out whatever the result, letting tests check that it stays 0 after a
    // cancel or a failure.
    Result run(const VTExportSettings& s, VTFreeSpaceQuery space = {}) {
        VTWaveExport exporter(context, pool, std::move(space));
        Result r = exporter.run(s, file, progress);
        written = exporter.framesWritten();
        return r;
    }
    // The pre-roll chunks the probe ran through before recording began.
    std::size_t blocksBeforeRecording(std::uint64_t preRollFrames) const {
        return preRollFrames / SGBlockSize;
    }

    SGDynSigContext context;
    VTIOContraptionPool pool;
    VTSoundOut* out = nullptr;
    ClockProbe* probe = nullptr;
    // Declared before file, whose initializer calls dir.path, so dir is built first.
    AudioTestFiles::ScratchDir dir;
    // The output path; a test that needs a missing folder replaces it before calling run.
    std::string file = dir.path("export.wav");
    // Records the captions, lines, end calls and progress of a run; tests that run more than once
    // reset it by assignment.
    RecordingProgress progress;
    RecordingMessageBox messages;
    std::uint64_t written = 0;
};

TEST_F(WaveExport, OneBarAt120BpmIs88200Frames) {
    ASSERT_EQ(run(bars(0, 1)), Result::Completed);
    auto wav = readWav(file);
    ASSERT_TRUE(wav.ok);
    // 88200 frames × 2 channels × 2 bytes per 16-bit sample = 352800 bytes of data.
    EXPECT_EQ(wav.dataSize, 352800u);
    EXPECT_EQ(wav.rate, 44100u);
    EXPECT_EQ(wav.channels, 2u);
    EXPECT_EQ(written, 88200u);
    // The blocks that hold 88200 frames rendered (345, a part of a chunk), starting at tick 0.
    EXPECT_EQ(probe->resets, 1);
    EXPECT_EQ(probe->frame, 345u * 256u);
    EXPECT_DOUBLE_EQ(probe->positions.at(0), 0.0);
    EXPECT_EQ(progress.captions, std::vector<std::string>{"Exporting Wave File..."});
    // Two lines in order: the pre-roll notice, then the target path after the separator; even a
    // zero pre-roll shows the pre-roll line first.
    EXPECT_EQ(progress.lines,
              (std::vector<std::string>{"Pre-rolling...|", "Exporting to:|" + file}));
    EXPECT_EQ(progress.ends, 1);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(WaveExport, WritesWhatTheMainOutputReceives) {
    ASSERT_EQ(run(bars(1, 1)), Result::Completed);
    auto wav = readWav(file);
    ASSERT_EQ(wav.samples.size(), 2u * 88200u);
    // The pre-roll of one bar is raised to one chunk; recording begins with the probe's next frame.
    for (std::uint64_t f = 0; f < 88200; ++f) {
        // File frame f is probe frame kChunk + f taken through floatToSample16; left and right
        // interleave at even and odd indices.
        ASSERT_EQ(wav.samples[2 * f], floatToSample16(ClockProbe::left(kChunk + f))) << f;
        ASSERT_EQ(wav.samples[2 * f + 1], floatToSample16(ClockProbe::right(kChunk + f))) << f;
    }
}

TEST_F(WaveExport, ConstantSourceGivesItsSampleEverywhere) {
    auto* constant = new ConstantSource(0.25f, 2);
    constant->setContext(&context);
    // The probe's wires come off first; left on, its signal would be summed with the constant on
    // the same inlets.
    context.disconnect(SGDynSigContext::Locked(context), probe, 0, out, 0);
    context.disconnect(SGDynSigContext::Locked(context), probe, 1, out, 1);
    context.connect(SGDynSigContext::Locked(context), constant, 0, out, 0);
    context.connect(SGDynSigContext::Locked(context), constant, 1, out, 1);
    ASSERT_EQ(run(seconds(0, 0.1)), Result::Completed);
    auto wav = readWav(file);
    // 0.1 seconds is 4410 frames at 4 bytes per stereo 16-bit frame.
    ASSERT_EQ(wav.dataSize, 4410u * 4u) << "0.1 seconds";
    // Each sample, including those of the last, part-filled block, carries the constant.
    for (std::int16_t s : wav.samples) ASSERT_EQ(s, 8191);
}

TEST_F(WaveExport, PreRollPlacesTheClockSoRecordingStartsAtTick7680) {
    ASSERT_EQ(run(bars(1, 1)), Result::Completed);
    // More than 512 positions are needed: the probe records one per block, and 512 blocks of 256
    // frames make the one-chunk pre-roll.
    ASSERT_GT(probe->positions.size(), 512u);
    // The clock is set back by the pre-roll's length in ticks, 131072 / 918.75 ≈ 142.67, so that
    // it reaches 7680 just as recording begins.
    EXPECT_NEAR(probe->positions[0], 7680.0 - 131072.0 / 918.75, 1e-9);
    EXPECT_NEAR(probe->positions[512], 7680.0, 1e-6) << "the first recorded block";
    // The chunk of pre-roll plus the 345 blocks of the recorded bar.
    EXPECT_EQ(probe->frame, kChunk + 345u * 256u);
}

TEST_F(WaveExport, PreRollOfExactlyOneChunkRunsTwo) {
    // Half a frame more than a chunk, so the truncation lands on exactly 131072.
    ASSERT_EQ(run(seconds(131072.5 / 44100.0, 0.1)), Result::Completed);
    EXPECT_EQ(probe->frame, 2 * kChunk + 18u * 256u) << "then the 18 blocks that hold 4410 frames";
    // Two chunks of pre-roll put the start 262144 / 918.75 ticks before 7680: a pre-roll already
    // equal to one chunk is raised to the next.
    EXPECT_NEAR(probe->positions[0], 7680.0 - 262144.0 / 918.75, 1e-9);
}

TEST_F(WaveExport, LongRecordingWritesWholeChunksThenTheRest) {
    // Two chunks plus 1000 frames, with half a frame added so the conversion to frames truncates
    // to exactly 263144.
    const double record = (2.0 * kChunk + 1000.0) / 44100.0 + 0.5 / 44100.0;
    ASSERT_EQ(run(seconds(0, record)), Result::Completed);
    EXPECT_EQ(written, 2 * kChunk + 1000);
    auto wav = readWav(file);
    EXPECT_EQ(wav.dataSize, (2 * kChunk + 1000) * 4);
    // With no pre-roll the file's frame n is the probe's frame n, so the last sample is the right
    // channel of frame 263143, from the part chunk written after the whole ones.
    EXPECT_EQ(wav.samples.back(), floatToSample16(ClockProbe::right(2 * kChunk + 999)));
    // After the remainder is written the progress stands at exactly 1.
    EXPECT_FLOAT_EQ(progress.progress(), 1.0f);
}

TEST_F(WaveExport, CancelledExportsLeaveNoFile) {
    struct Case {
        const char* name;
        VTExportSettings settings;
        int cancelAtEvent;  // 1 is the one right after the window shows
        // Whether the cancel comes once frames are being recorded, which decides the progress
        // lines expected.
        bool reachedRecording;
    } cases[] = {
        {"before the first pre-roll chunk", bars(2, 1), 1, false},
        {"during the pre-roll", bars(2, 1), 2, false},
        {"during recording", seconds(0, 8.0), 2, true},
    };
    // Each case runs twice, first with no file at the path, then over an earlier file.
    for (const Case& c : cases)
        for (bool over : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (over ? ", over an old file" : ""));
            const std::string old = "an earlier export";
            if (over) writeText(file, old);
            progress = RecordingProgress();
            // The predicate is asked with each progress event's number; from cancelAtEvent on it
            // asks to cancel.
            progress.cancelWhen = [&](int event) { return event >= c.cancelAtEvent; };
            EXPECT_EQ(run(c.settings), Result::Cancelled);
            if (over) {
                // A cancel leaves the earlier file byte for byte as it was.
                EXPECT_EQ(readText(file), old);
            } else {
                EXPECT_FALSE(fs::exists(file));
            }
            // Only the planted file, or nothing, is in the folder, so no partial file is left
            // under another name.
            EXPECT_EQ(filesIn(dir.path("")),
                      over ? std::vector<std::string>{"export.wav"} : std::vector<std::string>{});
            // Removed so the next round starts in the state its own flag calls for.
            fs::remove(file);
            // Even a cancel during recording reports 0 frames written.
            EXPECT_EQ(written, 0u);
            if (c.reachedRecording) {
                // A cancel during recording ends on the cancelling line with the bar full.
                EXPECT_EQ(progress.lines.back(), "Cancelling...|");
                EXPECT_FLOAT_EQ(progress.progress(), 1.0f);
            } else {
                // A cancel before recording leaves only the pre-roll line; the export path never
                // appears.
                EXPECT_EQ(progress.lines, std::vector<std::string>{"Pre-rolling...|"});
            }
            // The progress window is ended once in each case of the table.
            EXPECT_EQ(progress.ends, 1);
        }
}

// What a signal handler does to the command line's progress: the flag rises between two blocks
// in the middle of a chunk. The render stops at the next block, and nothing of the chunk is
// written.
TEST_F(WaveExport, CancelRequestStopsTheRenderWithinABlock) {
    // Cancel is raised from the probe's own frame count, so the flag turns true at an exact block
    // boundary in the middle of a chunk, not at a progress event.
    struct SignalledProgress : RecordingProgress {
        const ClockProbe* probe = nullptr;
        std::uint64_t atFrame = 0;
        bool cancelRequested() const override { return probe->frame >= atFrame; }
    } signalled;
    signalled.probe = probe;
    // 100 blocks into the second chunk of an 8-second recording with no pre-roll, so the first
    // chunk is complete by then.
    signalled.atFrame = kChunk + 100 * SGBlockSize;
    const std::string old = "an earlier export";
    writeText(file, old);
    // Built here rather than through run, which would pass the fixture's progress instead of this
    // one.
    VTWaveExport exporter(context, pool, {});
    EXPECT_EQ(exporter.run(seconds(0, 8.0), file, signalled), Result::Cancelled);
    // The probe stopped exactly at the frame where the flag rose, so no block ran once the flag
    // was up.
    EXPECT_EQ(probe->frame, kChunk + 100 * SGBlockSize);
    EXPECT_EQ(signalled.lines.back(), "Cancelling...|");
    // The first chunk, already rendered, never reached the planted file.
    EXPECT_EQ(readText(file), old);
    EXPECT_EQ(filesIn(dir.path("")), std::vector<std::string>{"export.wav"});
}

TEST_F(WaveExport, ClockEndsAsItWas) {
    struct Case {
        bool running;
        double position;
        bool runningAfter;
        double positionAfter;
    } cases[] = {
        {true, 100.7, true, 100.0},
        {true, 0.0, true, 0.0},
        {false, 55.5, false, 0.0},
        {false, 0.0, false, 0.0},
    };
    // Each row sets the clock, runs a one-bar export and checks the state the export restored.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.running << " at " << c.position);
        // The ternary is used as a statement, starting or stopping the clock for the row.
        c.running ? context.startClock() : context.stopClock();
        context.setClockPosition(c.position);
        ASSERT_EQ(run(bars(1, 1)), Result::Completed);
        // A running clock comes back running at its position with the fraction dropped (100.7
        // becomes 100.0); a stopped one comes back stopped at 0, whatever its position was.
        EXPECT_EQ(context.isClockRunning(), c.runningAfter);
        EXPECT_DOUBLE_EQ(context.clockPosition(), c.positionAfter);
    }
}

TEST_F(WaveExport, RefusesWhenTheDiskIsTooFull) {
    // A position that the refusal must leave as it is.
    context.setClockPosition(33.0);
    int asked = 0;
    std::string askedFor;
    // Builds a free-space query that reports the given bytes and counts how often it is asked, and
    // for which path.
    auto space = [&](std::uint64_t bytes) {
        return [&, bytes](const std::string& f) -> std::optional<std::uint64_t> {
            ++asked;
            askedFor = f;
            return bytes;
        };
    };
    // A bar needs 352800 bytes of data plus 2048 more; 2047 more falls one byte short.
    EXPECT_EQ(run(bars(0, 1), space(352800 + 2047)), Result::NotEnoughDiskSpace);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(askedFor, file);
    // The check comes before the file, the progress window and the render: nothing is made, shown
    // or reset, and the clock keeps 33.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(progress.captions.empty()) << "nothing shown, nothing run";
    EXPECT_EQ(probe->resets, 0);
    EXPECT_DOUBLE_EQ(context.clockPosition(), 33.0);
    ASSERT_EQ(messages.messages.size(), 1u);
    const auto& m = messages.messages[0];
    EXPECT_EQ(m.caption, "Not enough disk space");
    EXPECT_EQ(m.text,
              "There is not enough space on the specified drive to export\rthe file. Reduce the "
              "export duration or select another drive.");
    EXPECT_EQ(m.icon, VTMessageIcon::Stop);
    EXPECT_EQ(m.buttons, VTMessageButtons::Ok);

    // Free space equal to the need passes, so the comparison admits equality.
    EXPECT_EQ(run(bars(0, 1), space(352800 + 2048)), Result::Completed) << "exactly enough";
    // Removed so the next run creates the file afresh.
    fs::remove(file);
    // A query that cannot tell the free space lets the export go ahead.
    EXPECT_EQ(run(bars(0, 1), [](const std::string&) { return std::optional<std::uint64_t>(); }),
              Result::Completed)
        << "unknown free space";
    // Neither later run added a message.
    EXPECT_EQ(messages.messages.size(), 1u);
}

// The room asked for follows the chosen format: twice the bytes at 88200 Hz, and again half as
// much for 24 bits.
TEST_F(WaveExport, TheRoomAskedForFollowsTheFormat) {
    auto space = [](std::uint64_t bytes) {
        return [bytes](const std::string&) -> std::optional<std::uint64_t> { return bytes; };
    };
    VTExportSettings s = bars(0, 1);
    s.format.rate = 88200;
    s.format.sample = VTOutputFormat::Sample::Int24;
    // One bar is 88200 frames at 44100 Hz: 352800 bytes of 16-bit stereo, ×2 for the rate and
    // ×1.5 for the width, beside the room kept for the header.
    EXPECT_EQ(run(s, space(1058400 + 2047)), Result::NotEnoughDiskSpace);
    EXPECT_EQ(run(s, space(1058400 + 2048)), Result::Completed);
    EXPECT_EQ(written, 88200u) << "frames at the patch's rate";
}

TEST(DiskSpace, KnowsTheFreeSpaceOfAFolderForANewFile) {
    AudioTestFiles::ScratchDir dir;
    // The file need not exist; the free space comes from its folder.
    auto free = vtFreeSpaceForFile(dir.path("not-yet.wav"));
    ASSERT_TRUE(free.has_value());
    EXPECT_GT(*free, 0u);
    // A path whose folder is missing gives no value rather than an error.
    EXPECT_FALSE(vtFreeSpaceForFile("/no/such/folder/x.wav").has_value());
}

TEST_F(WaveExport, FileThatCannotBeCreatedIsReportedAndTheClockRestored) {
    // A folder that does not exist inside the scratch folder, so the file cannot be created.
    file = dir.path("missing-folder/export.wav");
    context.startClock();
    context.setClockPosition(12.25);
    EXPECT_EQ(run(bars(1, 1)), Result::CannotCreateFile);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              "An error occurred while saving the file.\n" + file + ": No such file or directory");
    EXPECT_EQ(messages.messages[0].caption, "Vantrel");
    EXPECT_EQ(messages.messages[0].buttons, VTMessageButtons::Ok);
    EXPECT_TRUE(context.isClockRunning());
    // The running clock is restored from 12.25 with the fraction dropped, as in ClockEndsAsItWas.
    EXPECT_DOUBLE_EQ(context.clockPosition(), 12.0);
    EXPECT_FALSE(fs::exists(file));
    // The progress window is ended once even on this failure.
    EXPECT_EQ(progress.ends, 1);
}

TEST_F(WaveExport, FileTheDiskRefusesHalfwayIsRemovedAndReported) {
    const std::string earlier = "an earlier export";
    writeText(file, earlier);
    // The kernel refuses writes past this size, as a full disk would.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that writing past the limit fails with an error instead of ending the
    // test process.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 600000 bytes is far below the 1411200 data bytes of 8 seconds of 16-bit stereo, so the limit
    // is hit part way through.
    small.rlim_cur = 600000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Result r = run(seconds(0, 8.0));
    // The limit and the handler are put back before any expectation, so a failure below cannot
    // leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(r, Result::WriteFailed);
    EXPECT_EQ(readText(file), earlier) << "the file it was to replace is kept";
    // No partial file is left beside the kept one.
    EXPECT_EQ(filesIn(dir.path("")), std::vector<std::string>{"export.wav"});
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              "An error occurred while saving the file.\n" + file + ": File too large");
}

TEST_F(WaveExport, ExportLongerThanAWaveFileIsRefused) {
    // At 1 BPM a bar is 120 times its 88200 frames at 120 BPM, so 10000 bars come to about 1.06e11
    // frames.
    context.setSamplesPerTick(sgSamplesPerTickFromTempo(1.0));
    EXPECT_EQ(run(bars(0, 10000)), Result::TooLong);
    EXPECT_FALSE(fs::exists(file));
    // Refused before the probe is reset or a file is made.
    EXPECT_EQ(probe->resets, 0);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, "Vantrel");
}

// Five hours fit a 16-bit stereo WAV file (about 3.2 GB) but not a 24-bit one (4.8 GB): the
// 24-bit export is refused before anything is rendered, while FLAC, which counts no bytes,
// goes on to the disk-space check.
TEST_F(WaveExport, TheLengthLimitIsThatOfTheChosenFormat) {
    VTExportSettings s = seconds(0, 5 * 3600.0);
    s.format.sample = VTOutputFormat::Sample::Int24;
    // Zero free space, so any run that passes the length check stops at the disk check instead of
    // rendering five hours.
    auto noSpace = [](const std::string&) { return std::optional<std::uint64_t>(0); };
    // 18000 s × 44100 Hz = 793,800,000 frames; 6 bytes a frame gives 4,762,800,000 bytes, 4 bytes
    // gives 3,175,200,000.
    EXPECT_EQ(run(s, noSpace), Result::TooLong);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, VTWaveExport::kTooLongText);
    EXPECT_EQ(probe->resets, 0);

    s.format.sample = VTOutputFormat::Sample::Int16;
    EXPECT_EQ(run(s, noSpace), Result::NotEnoughDiskSpace) << "16-bit fits";
    s.format.sample = VTOutputFormat::Sample::Int24;
    s.format.container = VTOutputFormat::Container::Flac;
    // FLAC at 24 bits passes the length check and reaches the disk check.
    EXPECT_EQ(run(s, noSpace), Result::NotEnoughDiskSpace) << "FLAC fits";
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(probe->resets, 0);
}

TEST_F(WaveExport, ExportShorterThanAFrameIsRefused) {
    // A bar at a billion beats per minute is less than a sample long.
    context.setSamplesPerTick(sgSamplesPerTickFromTempo(1.0e9));
    // Refused with no file made and no reset of the probe.
    EXPECT_EQ(run(bars(1, 1)), Result::Empty);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(probe->resets, 0);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, VTWaveExport::kEmptyText);
}

TEST_F(WaveExport, NothingToExportWithoutTheMainOutput) {
    // With output 0 handed back to the pool the exporter finds no main output and refuses before
    // showing any progress.
    pool.releaseOutput(0);
    EXPECT_EQ(run(bars(0, 1)), Result::NoSoundOut);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(progress.captions.empty());
}

TEST_F(WaveExport, AuxiliaryInputsAreSilentOffLine) {
    auto* aux = static_cast<VTAuxIn*>(pool.acquireInput(3));
    aux->setContext(&context);
    context.disconnect(SGDynSigContext::Locked(context), probe, 0, out, 0);
    context.disconnect(SGDynSigContext::Locked(context), probe, 1, out, 1);
    context.connect(SGDynSigContext::Locked(context), aux, 0, out, 0);
    context.connect(SGDynSigContext::Locked(context), aux, 1, out, 1);
    aux->outletSignal(0).fill(0.5f);  // what a device left there
    aux->outletSignal(1).fill(0.5f);
    ASSERT_EQ(run(seconds(0, 0.1)), Result::Completed);
    // Every sample is 0: the 0.5 left in the auxiliary outlets never reaches the file.
    for (std::int16_t s : readWav(file).samples) ASSERT_EQ(s, 0);
}

TEST_F(WaveExport, RenderingAChunkAllocatesNothing) {
    // A sound input, an auxiliary input through a Through contraption, and two sources on one
    // inlet, so the chunk runs through each of those paths.
    auto* in = static_cast<VTSoundIn*>(pool.acquireInput(0));
    in->setContext(&context);
    auto* aux = pool.acquireInput(1);
    aux->setContext(&context);
    auto* mix = new vantrel::test::Through(1, 2);
    mix->setContext(&context);
    context.connect(SGDynSigContext::Locked(context), aux, 0, mix, 0);
    context.connect(SGDynSigContext::Locked(context), in, 0, out,
                    0);  // two sources on one inlet: a summing block
    context.connect(SGDynSigContext::Locked(context), mix, 1, out, 1);
    context.startClock();
    VTExportRenderer renderer(context, pool);
    // The first chunk runs outside the check, so work done once on first use is not counted; only
    // the second must allocate nothing.
    renderer.renderChunk();
    EXPECT_NO_AUDIO_ALLOCATION(renderer.renderChunk());
}

// The sound input plays a file whose every frame differs; the export rewinds it.
class SoundInFileExport : public WaveExport {
protected:
    SoundInFileExport() {
        // 88200 frames at 44100 Hz, the 2.00 seconds the duration text reports, each frame
        // distinct so any offset shows.
        AudioTestFiles::writeWav(input, 44100, 2, 16, AudioTestFiles::patternSamples(88200, 2));
        in = static_cast<VTSoundIn*>(pool.acquireInput(0));
        in->setContext(&context);
        context.disconnect(SGDynSigContext::Locked(context), probe, 0, out, 0);
        context.disconnect(SGDynSigContext::Locked(context), probe, 1, out, 1);
        context.connect(SGDynSigContext::Locked(context), in, 0, out, 0);
        context.connect(SGDynSigContext::Locked(context), in, 1, out, 1);
        // The input reads its file, not the device.
        in->useADC.setValue(false);
        in->inputFile.setValue(input.c_str());
        // Opened now, so the tests find fileIsGood already set.
        in->openInputFile();
    }
    std::string input = dir.path("input.wav");
    VTSoundIn* in = nullptr;
};

TEST_F(SoundInFileExport, FileIsRewoundAndPlaysFromTheFirstRecordedFrame) {
    ASSERT_TRUE(in->fileIsGood.value());
    ASSERT_TRUE(VTWaveExport::soundInFileAvailable(pool));
    EXPECT_EQ(VTWaveExport::soundInDurationText(pool), "SoundIn file duration is 2.00 seconds");
    // Played for a while live, then paused part way in.
    in->active.setValue(true);
    // 100 blocks of live play move the file's location off 0; blockInputStep feeds the input and
    // processBlock runs the graph.
    for (int b = 0; b < 100; ++b) {
        float l, r;
        in->blockInputStep(nullptr, 0, 2, l, r);
        context.processBlock();
    }
    in->active.setValue(false);
    const double location = in->location.value();
    ASSERT_GT(location, 0.0);

    // Half a second of pre-roll, then one second recorded.
    ASSERT_EQ(run(seconds(0.5, 1.0, VTExportMode::SoundInFile)), Result::Completed);
    auto wav = readWav(file);
    ASSERT_EQ(wav.samples.size(), 2u * 44100u);
    // Through the graph as floats and back, the way the device output would hear it.
    auto heard = [](std::uint32_t f, std::uint32_t c) {
        return floatToSample16(
            VTSampleConversion::sample16ToFloat(AudioTestFiles::patternSample(f, c)));
    };
    // File frame f is input frame f: the file is rewound so its first frame lands on the first
    // recorded frame, neither played during the pre-roll nor resumed from the paused location.
    for (std::uint32_t f = 0; f < 44100; ++f) {
        ASSERT_EQ(wav.samples[2 * f], heard(f, 0)) << f;
        ASSERT_EQ(wav.samples[2 * f + 1], heard(f, 1)) << f;
    }
    // After the export the input is back at its paused location and still inactive.
    EXPECT_DOUBLE_EQ(in->location.value(), location);
    EXPECT_FALSE(in->active.value());
}

TEST_F(SoundInFileExport, ActiveInputIsActiveAgainAfterwards) {
    in->active.setValue(true);
    ASSERT_EQ(run(seconds(0, 0.5, VTExportMode::SoundInFile)), Result::Completed);
    // An input that was active before the export is active after it, and its location is back
    // where it was, here 0.
    EXPECT_TRUE(in->active.value());
    EXPECT_DOUBLE_EQ(in->location.value(), 0.0);
}

TEST_F(SoundInFileExport, FileModeIsOfferedOnlyForAGoodFileInTheGraph) {
    // Reading from the device rules out file mode, and the duration text is then empty.
    in->useADC.setValue(true);
    EXPECT_FALSE(VTWaveExport::soundInFileAvailable(pool)) << "takes the device";
    EXPECT_EQ(VTWaveExport::soundInDurationText(pool), "");
    in->useADC.setValue(false);
    // Disconnected from the output, the input no longer counts, though its file is still good.
    context.disconnect(SGDynSigContext::Locked(context), in, 0, out, 0);
    context.disconnect(SGDynSigContext::Locked(context), in, 1, out, 1);
    EXPECT_FALSE(VTWaveExport::soundInFileAvailable(pool)) << "not in the update list";
    // Handed back to the pool, there is no sound input at all.
    pool.releaseInput(0);
    EXPECT_FALSE(VTWaveExport::soundInFileAvailable(pool)) << "no sound input";
}

}  // namespace
