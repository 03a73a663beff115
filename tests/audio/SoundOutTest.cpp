// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include "AudioTestFiles.h"
#include "audio/VTIOContraptionPool.h"
#include "audio/VTSoundIn.h"
#include "audio/VTSoundOut.h"
#include "signal/SGDynSigContext.h"
#include "support/AudioThreadGuard.h"
#include "wave/VTSampleConversion.h"

namespace {

using AudioTestFiles::readBytes;
using AudioTestFiles::readWav;
using AudioTestFiles::writeWav;
using VTSampleConversion::floatToSample16;

// A stereo source whose every frame differs from its neighbours: left runs up a ramp, right is
// its negative half.
class RampSource : public SGSignalProcessor {
public:
    // Two outlets: 0 carries the left ramp and 1 the right, as process fills them and the fixture
    // wires them to the output's inlets 0 and 1.
    RampSource() : SGSignalProcessor(0, 2) {}
    // frame % 1000 runs 0..999, so the value runs from -500/600 ≈ -0.833 up to 499/600 ≈ 0.832 and
    // repeats every 1000 frames, staying inside the float range that floatToSample16 takes; frame
    // 500 gives 0.
    static float left(std::uint64_t frame) { return (float(frame % 1000) - 500.0f) / 600.0f; }
    // Half the left value with the sign flipped, so a swapped or duplicated channel shows up as a
    // mismatch; frame 0 gives about 0.417.
    static float right(std::uint64_t frame) { return -0.5f * left(frame); }
    void process() override {
        // frame advances with every sample, so successive blocks continue the ramp without a seam
        // and frame always equals the number of frames produced so far.
        for (std::uint32_t i = 0; i < SGBlockSize; ++i, ++frame) {
            outletSignal(0)[i] = left(frame);
            outletSignal(1)[i] = right(frame);
        }
    }
    // The next frame to be produced; tests read it to work out which frame a take began with.
    std::uint64_t frame = 0;
};

// Each test gets a fresh scratch directory, context and pool; members are destroyed in reverse
// order, so the pool goes before the context and the scratch directory last.
class Recorder : public ::testing::Test {
protected:
    Recorder() {
        // Slot 0 of the pool, not owned by the test; tests that release the slot set out to
        // nullptr so later code does not use it.
        out = static_cast<VTSoundOut*>(pool.acquireOutput(0));
        out->setContext(&context);
        source = new RampSource;  // owned by the context
        source->setContext(&context);
        // Outlets 0 and 1 of the ramp go to inlets 0 and 1 of the output, so recorded samples can
        // be checked against expectedRamp.
        context.connect(SGDynSigContext::Locked(context), source, 0, out, 0);
        context.connect(SGDynSigContext::Locked(context), source, 1, out, 1);
    }

    // Tests read recorderState right after this, so opening takes effect here and not on the next
    // block; an empty name leaves the recorder in kNoFile.
    void choose(const std::string& file) {
        out->outputFile.setValue(file.c_str());
        out->openOutputFile();
    }
    // Each processBlock advances everything by SGBlockSize frames, which the tests' arithmetic
    // takes as 256.
    void run(int blocks) {
        for (int b = 0; b < blocks; ++b) context.processBlock();
    }
    // Runs until the recorder is idle again; gives the blocks run.
    int runUntilIdle(int limit) {
        // Counting starts at 1 so the result includes the block in which the recorder became idle;
        // -1 means limit was reached first.
        for (int b = 1; b <= limit; ++b) {
            context.processBlock();
            if (out->recorderState.value() == VTSoundOut::kIdle) return b;
        }
        return -1;
    }
    // Interleaved left, right 16-bit samples for frames from..from+frames-1, made with the same
    // floatToSample16 the recorder uses so rounding matches exactly.
    std::vector<std::int16_t> expectedRamp(std::uint64_t from, std::uint64_t frames) {
        std::vector<std::int16_t> s;
        for (std::uint64_t f = from; f < from + frames; ++f) {
            s.push_back(floatToSample16(RampSource::left(f)));
            s.push_back(floatToSample16(RampSource::right(f)));
        }
        return s;
    }

    AudioTestFiles::ScratchDir dir;
    SGDynSigContext context;
    VTIOContraptionPool pool;
    VTSoundOut* out = nullptr;
    RampSource* source = nullptr;
};

// Choosing a name with no file creates a 44.1 kHz stereo WAV at once, with an empty data chunk and
// zero duration.
TEST_F(Recorder, ANewFileIsCreatedAndUsable) {
    std::string file = dir.path("take.wav");
    choose(file);
    EXPECT_EQ(out->recorderState.value(), VTSoundOut::kIdle);
    EXPECT_EQ(out->fileDuration.value(), 0.0);
    AudioTestFiles::WavContents w = readWav(file);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.rate, 44100u);
    EXPECT_EQ(w.dataSize, 0u);
}

TEST_F(Recorder, AFileOfAnotherFormatIsRefusedAndLeftAsItIs) {
    struct Case {
        const char* name;
        std::uint32_t rate;
        std::uint16_t channels;
    } cases[] = {{"mono.wav", 44100, 1}, {"48k.wav", 48000, 2}, {"22k.wav", 22050, 2}};
    for (const Case& c : cases) {
        std::string file = dir.path(c.name);
        writeWav(file, c.rate, c.channels, 16, AudioTestFiles::patternSamples(1000, c.channels));
        auto before = readBytes(file);
        // A good file is chosen first so each refused file is shown to take an idle recorder to
        // kNoFile, not merely to leave it there.
        choose(dir.path("good.wav"));
        ASSERT_EQ(out->recorderState.value(), VTSoundOut::kIdle);
        choose(file);
        EXPECT_EQ(out->recorderState.value(), VTSoundOut::kNoFile) << c.name;
        EXPECT_EQ(out->writer(), nullptr);
        // A record request does nothing without a file.
        out->action.setValue(VTSoundOut::kRecord);
        run(3);
        EXPECT_EQ(out->recorderState.value(), VTSoundOut::kNoFile);
        // The refused file keeps every byte, even after a record request.
        EXPECT_EQ(readBytes(file), before) << c.name;
    }
    // An empty name also leaves no file.
    choose("");
    EXPECT_EQ(out->recorderState.value(), VTSoundOut::kNoFile);
}

// A file the recorder only opened or played back is never written, not even its header: here
// the RIFF size of a take whose header was never completed stays 0.
TEST_F(Recorder, AFileNotRecordedIntoIsLeftByteForByte) {
    std::string file = dir.path("unfinished.wav");
    writeWav(file, 44100, 2, 16, AudioTestFiles::patternSamples(3000, 2));
    {
        // Overwrites the 4-byte RIFF size at offset 4 with zeros, making the header look like a
        // take that was never completed.
        std::fstream patch(file, std::ios::in | std::ios::out | std::ios::binary);
        patch.seekp(4);
        patch.write("\0\0\0\0", 4);
    }
    const auto before = readBytes(file);
    choose(file);
    ASSERT_EQ(out->recorderState.value(), VTSoundOut::kIdle);
    // Playback, switching to another file, choosing it again and releasing the slot each must
    // leave the bytes as they were.
    out->action.setValue(VTSoundOut::kPlayBack);
    run(20);
    choose(dir.path("other.wav"));
    EXPECT_EQ(readBytes(file), before);
    choose(file);
    // Releasing the slot lets the output go, so out is cleared and not used afterwards.
    pool.releaseOutput(0);
    out = nullptr;
    EXPECT_EQ(readBytes(file), before);
}

// A new recording's file is made when it is chosen, so the editor shows it ready; let go
// without a take, it goes again and leaves the folder as it was.
TEST_F(Recorder, ANewFileNeverRecordedIntoIsRemovedWhenLetGo) {
    const std::string unused = dir.path("unused.wav"), taken = dir.path("taken.wav");
    choose(unused);
    ASSERT_EQ(out->recorderState.value(), VTSoundOut::kIdle);
    EXPECT_TRUE(std::filesystem::exists(unused));
    // Playing back the empty new file does not count as a take, so it is still removed below.
    out->action.setValue(VTSoundOut::kPlayBack);
    run(3);
    choose(taken);
    EXPECT_FALSE(std::filesystem::exists(unused));
    // Two blocks recorded; the stop block adds nothing, so taken ends with 2 × 256 frames × 4
    // bytes = 2048 bytes of data.
    out->action.setValue(VTSoundOut::kRecord);
    run(2);
    out->action.setValue(VTSoundOut::kStop);
    run(1);
    // unused is created again here and must be gone once the slot is released.
    choose(unused);
    pool.releaseOutput(0);
    out = nullptr;
    EXPECT_FALSE(std::filesystem::exists(unused));
    EXPECT_EQ(readWav(taken).dataSize, 2u * 256u * 4u) << "a file with a take stays";
}

TEST_F(Recorder, AManualTakeGrowsTheFileByWholeBlocksAndIsCompleteWhenItStops) {
    std::string file = dir.path("manual.wav");
    choose(file);
    out->action.setValue(VTSoundOut::kRecord);
    run(1);
    EXPECT_EQ(out->recorderState.value(), VTSoundOut::kRecording);
    // One block has run, so the ramp's frame counter minus one block is the first frame of the
    // take.
    std::uint64_t firstFrame = source->frame - SGBlockSize;
    // 100 × 256 = 25600 frames, or 102400 bytes at 4 bytes per stereo 16-bit frame.
    run(99);  // 100 blocks: 25600 frames, one staging buffer written on the way
    out->action.setValue(VTSoundOut::kStop);
    run(1);  // the stop block itself records nothing
    EXPECT_EQ(out->recorderState.value(), VTSoundOut::kIdle);
    EXPECT_EQ(out->action.value(), VTSoundOut::kStop);
    EXPECT_FALSE(out->action.isChanged()) << "the recorder's own reset is not a request";

    // On disk at once, before the file is closed.
    AudioTestFiles::WavContents w = readWav(file);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.dataSize, 100u * 256 * 4);
    // The RIFF size covers the whole file less its 8-byte RIFF header, so the header is complete.
    EXPECT_EQ(w.riffSize, w.fileSize - 8);
    EXPECT_EQ(w.samples, expectedRamp(firstFrame, 25600));
    // fileDuration is in milliseconds: 25600 / 44.1 ≈ 580.5.
    EXPECT_NEAR(out->fileDuration.value(), 25600 / 44.1, 1e-9);
    EXPECT_EQ(out->playPosition.value(), out->fileDuration.value());
}

TEST_F(Recorder, AppendAddsToTheRecordingAndOverwriteReplacesIt) {
    // 173 × 256 = 44288 frames, the fewest whole blocks that make at least 44100 frames.
    const int oneSecond = 173;  // blocks: 44288 frames
    struct Case {
        int mode;
        std::uint32_t frames;
    } cases[] = {{VTSoundOut::kAppend, 2 * oneSecond * 256},
                 {VTSoundOut::kOverwrite, oneSecond * 256}};
    for (const Case& c : cases) {
        std::string file = dir.path("mode" + std::to_string(c.mode) + ".wav");
        choose(file);
        out->action.setValue(VTSoundOut::kRecord);
        run(oneSecond);
        out->action.setValue(VTSoundOut::kStop);
        run(1);
        // The document is reopened later: the file keeps its first take.
        choose(file);
        EXPECT_NEAR(out->fileDuration.value(), oneSecond * 256 / 44.1, 1e-9);
        out->fileMode.setValue(c.mode);
        out->action.setValue(VTSoundOut::kRecord);
        // The ramp has not yet run the block in which recording starts, so its counter is the
        // second take's first frame.
        std::uint64_t secondStart = source->frame;
        run(oneSecond);
        out->action.setValue(VTSoundOut::kStop);
        run(1);
        AudioTestFiles::WavContents w = readWav(file);
        EXPECT_EQ(w.dataSize / 4, c.frames) << c.mode;
        auto tail =
            std::vector<std::int16_t>(w.samples.end() - 2 * oneSecond * 256, w.samples.end());
        EXPECT_EQ(tail, expectedRamp(secondStart, oneSecond * 256)) << c.mode;
    }
}

TEST_F(Recorder, ATimedTakeStopsAfterTheBlockThatReachesItsDuration) {
    std::string file = dir.path("timed.wav");
    choose(file);
    out->punchMode.setValue(VTSoundOut::kTimed);
    // The duration is in seconds here: 2 s is 88200 frames at 44100 Hz.
    out->recordDuration.setValue(2);
    out->action.setValue(VTSoundOut::kRecord);
    // 88200 / 256 ≈ 344.5, so block 345 is the first to reach it and is kept whole: 345 × 256 =
    // 88320 frames.
    EXPECT_EQ(runUntilIdle(1000), 345) << "88200 frames are reached in block 345";
    AudioTestFiles::WavContents w = readWav(file);
    EXPECT_EQ(w.dataSize / 4, 88320u);
    EXPECT_EQ(out->action.value(), VTSoundOut::kStop);
}

TEST_F(Recorder, PlayingBackSendsTheFileInsteadOfTheInletsUntilItsEnd) {
    // 1.5 s of a known pattern.
    std::string file = dir.path("back.wav");
    // 66150 frames at 44100 Hz is 1.5 s, shown as 1500 ms in fileDuration.
    const std::uint32_t n = 66150;
    writeWav(file, 44100, 2, 16, AudioTestFiles::patternSamples(n, 2));
    choose(file);
    ASSERT_EQ(out->recorderState.value(), VTSoundOut::kIdle);
    EXPECT_DOUBLE_EQ(out->fileDuration.value(), 1500.0);
    out->action.setValue(VTSoundOut::kPlayBack);
    std::vector<float> heardLeft, heardRight;
    int blocks = 0;
    do {
        context.processBlock();
        ++blocks;
        // What slot 0 sends this block: file samples while playing, the inlets otherwise.
        auto sent = pool.outputSignals(0);
        for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
            heardLeft.push_back((*sent.left)[i]);
            heardRight.push_back((*sent.right)[i]);
        }
        if (blocks == 10) {
            EXPECT_EQ(out->recorderState.value(), VTSoundOut::kPlaying);
        }
    } while (out->recorderState.value() != VTSoundOut::kIdle && blocks < 400);
    // 258 blocks hold 66048 frames; block 259 carries the last 102 file frames followed by 154
    // frames of silence.
    EXPECT_EQ(blocks, 259) << "66150 frames and silence up to the end of the block";
    for (std::uint32_t f = 0; f < n; ++f) {
        // Exact equality holds because each 16-bit sample divided by 32768 is what playback sends.
        ASSERT_EQ(heardLeft[f], AudioTestFiles::patternSample(f, 0) / 32768.0f) << f;
        ASSERT_EQ(heardRight[f], AudioTestFiles::patternSample(f, 1) / 32768.0f) << f;
    }
    for (std::size_t f = n; f < heardLeft.size(); ++f) ASSERT_EQ(heardLeft[f], 0.0f) << f;
    // Idle again: from the next block on the output sends its inlets.
    context.processBlock();
    auto sent = pool.outputSignals(0);
    // Idle output passes its inlet's signal on directly rather than a copy.
    EXPECT_EQ(sent.left, &out->inletSignal(0));
    EXPECT_EQ(AudioTestFiles::readWav(file).dataSize, n * 4) << "playing back changes nothing";
}

TEST_F(Recorder, ASyncedTakeFollowsTheSoundInputsFilePlayback) {
    // The sound input plays a 1-second mono file into the output, as the engine drives them.
    std::string source1 = dir.path("source.wav");
    writeWav(source1, 44100, 1, 16, AudioTestFiles::patternSamples(44100, 1));
    auto* in = static_cast<VTSoundIn*>(pool.acquireInput(0));
    in->setContext(&context);
    // The ramp is disconnected and the sound input feeds both output inlets instead.
    context.disconnect(SGDynSigContext::Locked(context), source, 0, out, 0);
    context.disconnect(SGDynSigContext::Locked(context), source, 1, out, 1);
    context.connect(SGDynSigContext::Locked(context), in, 0, out, 0);
    context.connect(SGDynSigContext::Locked(context), in, 1, out, 1);
    in->useADC.setValue(false);
    in->inputFile.setValue(source1.c_str());
    in->openInputFile();
    ASSERT_TRUE(in->fileIsGood.value());
    // Calls the input's per-block step before each block is processed, the order the test gives
    // for the engine.
    auto engineBlock = [&] {
        float pl, pr;
        in->blockInputStep(nullptr, 0, 2, pl, pr);
        context.processBlock();
    };

    std::string file = dir.path("synced.wav");
    choose(file);
    out->punchMode.setValue(VTSoundOut::kSoundInSync);
    out->action.setValue(VTSoundOut::kRecord);
    for (int b = 0; b < 20; ++b) engineBlock();
    // With the input not yet active the take waits and writes nothing.
    EXPECT_EQ(out->recorderState.value(), VTSoundOut::kWaiting);
    EXPECT_EQ(readWav(file).dataSize, 0u);

    // Activating the input starts its file playback, and with it the synced take.
    in->active.setValue(true);
    int blocks = 0;
    while (out->recorderState.value() != VTSoundOut::kIdle && blocks < 400) {
        engineBlock();
        ++blocks;
    }
    // From the block in which the file starts to the one in which it stops: 173 blocks.
    EXPECT_EQ(blocks, 173);
    AudioTestFiles::WavContents w = readWav(file);
    ASSERT_EQ(w.dataSize / 4, 173u * 256);
    for (std::uint32_t f = 0; f < 44100; ++f) {
        std::int16_t s = floatToSample16(AudioTestFiles::patternSample(f, 0) / 32768.0f);
        ASSERT_EQ(w.samples[2 * f], s) << f;
        // The mono source arrives on both channels, so each frame's two samples are equal.
        ASSERT_EQ(w.samples[2 * f + 1], s) << f;
    }
    // The frame after the source file's end is silence.
    EXPECT_EQ(w.samples[2 * 44100], 0);
    pool.releaseInput(0);
}

TEST_F(Recorder, ReleasingTheSlotMidTakeKeepsEveryRecordedFrame) {
    std::string file = dir.path("released.wav");
    choose(file);
    out->action.setValue(VTSoundOut::kRecord);
    // 70 blocks are 17920 frames; the six blocks beyond the 64 in one written staging buffer are
    // still staged when the slot is released.
    run(70);  // one staging buffer written, 6 blocks staged
    pool.releaseOutput(0);
    AudioTestFiles::WavContents w = readWav(file);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.dataSize / 4, 70u * 256) << "the header is complete and nothing staged is lost";
    EXPECT_EQ(w.riffSize, w.fileSize - 8);
    EXPECT_EQ(out->recorderState.value(), VTSoundOut::kNoFile);
}

// Choosing another file mid-take: the new file is opened before, and the take's file finished
// after, the short time the output is swapped under the lock; no frame of the take is lost.
TEST_F(Recorder, AFileChosenMidTakeIsSwappedInReadyAndTheTakeIsFinishedOutsideTheSwap) {
    std::string first = dir.path("first.wav"), second = dir.path("second.wav");
    choose(first);
    out->action.setValue(VTSoundOut::kRecord);
    run(70);  // one staging buffer written, 6 blocks staged
    // The new file is opened here, before the swap, so installOutputFile only has to exchange
    // recorders.
    VTSoundOut::Recorder prepared = VTSoundOut::prepareOutputFile(second.c_str());
    ASSERT_TRUE(prepared.isOpen());
    {
        // Holds the replaced recorder so it is finished when destroyed at the end of this scope,
        // after the guard's checks.
        std::optional<VTSoundOut::Recorder> replaced;
        out->outputFile.setValue(second.c_str());
        {
            // While the guard lives it counts file opens, file reads and allocations; the swap
            // must make none.
            vantrel::test::AudioThreadGuard guard;
            replaced.emplace(out->installOutputFile(std::move(prepared)));
            EXPECT_EQ(guard.fileOpens(), 0);
            EXPECT_EQ(guard.fileReads(), 0);
            EXPECT_EQ(guard.allocations(), 0);
        }
        EXPECT_EQ(out->recorderState.value(), VTSoundOut::kIdle);
    }
    AudioTestFiles::WavContents w = readWav(first);
    // The first file has all 70 blocks and a complete header once the replaced recorder has been
    // destroyed.
    EXPECT_EQ(w.dataSize / 4, 70u * 256) << "written once the replaced recorder is let go";
    EXPECT_EQ(w.riffSize, w.fileSize - 8);
    out->action.setValue(VTSoundOut::kRecord);
    run(3);
    out->action.setValue(VTSoundOut::kStop);
    run(1);
    // The new file starts empty, so only the three blocks just recorded are in it.
    EXPECT_EQ(readWav(second).dataSize / 4, 3u * 256) << "the new file records from nothing";

    // A name that gives no file still hands the old file back to be finished outside.
    VTSoundOut::Recorder none = VTSoundOut::prepareOutputFile(dir.path("no/such/dir.wav").c_str());
    EXPECT_FALSE(none.isOpen());
    out->action.setValue(VTSoundOut::kRecord);
    run(2);
    { VTSoundOut::Recorder replaced = out->installOutputFile(std::move(none)); }
    // Installing a recorder that is not open leaves the output without a file.
    EXPECT_EQ(out->recorderState.value(), VTSoundOut::kNoFile);
    EXPECT_EQ(readWav(second).dataSize / 4, 5u * 256);
}

TEST_F(Recorder, PlayBackAskedForWhileRecordingWritesTheTakeOutFirst) {
    std::string file = dir.path("switch.wav");
    choose(file);
    out->action.setValue(VTSoundOut::kRecord);
    run(10);
    out->action.setValue(VTSoundOut::kPlayBack);
    // Asking for playback mid-take switches within one block, after the take is written out.
    run(1);
    EXPECT_EQ(out->recorderState.value(), VTSoundOut::kPlaying);
    EXPECT_EQ(out->writer()->length(), 10u * 256);
    // The 10 recorded blocks are 2560 frames; nine more blocks after the switch reach idle.
    EXPECT_EQ(runUntilIdle(100), 9) << "the ten blocks just recorded play back";
    EXPECT_EQ(readWav(file).dataSize, 10u * 256 * 4) << "the header was completed";
}

TEST_F(Recorder, ADocumentEntryOpensItsFileIdle) {
    std::string file = dir.path("doc.wav");
    // The values after the name are read in order; the test checks only fileMode 1 and
    // recordDuration 60.
    std::istringstream entry("{ \"" + file + "\", 2, 1, 2, 60 }");
    out->readProperties(entry);
    EXPECT_EQ(out->recorderState.value(), VTSoundOut::kIdle);
    EXPECT_EQ(out->fileMode.value(), 1);
    EXPECT_EQ(out->recordDuration.value(), 60);
    run(5);
    // Run blocks after reading must not begin recording.
    EXPECT_EQ(out->recorderState.value(), VTSoundOut::kIdle)
        << "a record request stored with the document does not start a take by itself";
}

TEST_F(Recorder, RecordingAndPlayingBackAllocateNothing) {
    std::string file = dir.path("alloc.wav");
    choose(file);
    // Append keeps the take growing across the blocks below.
    out->fileMode.setValue(VTSoundOut::kAppend);
    out->action.setValue(VTSoundOut::kRecord);
    // Past two staging buffers, then the stop that writes the rest and the header.
    EXPECT_NO_AUDIO_ALLOCATION(run(150));
    out->action.setValue(VTSoundOut::kStop);
    EXPECT_NO_AUDIO_ALLOCATION(run(1));
    out->action.setValue(VTSoundOut::kPlayBack);
    // 160 blocks are more than the 150 recorded, so playback reaches the end and the recorder is
    // idle.
    EXPECT_NO_AUDIO_ALLOCATION(run(160));
    EXPECT_EQ(out->recorderState.value(), VTSoundOut::kIdle);
}

}  // namespace
