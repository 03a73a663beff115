// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "export/VTExportLengths.h"
#include "signal/SGTempo.h"

namespace {

using namespace VTExportLengths;

// At 918.75 samples per tick, one bar's 88200 frames are 96 ticks.
constexpr double kSpt120 = 918.75;  // samples per tick at 120 BPM

TEST(ExportLengths, LengthsBecomeFramesTruncated) {
    EXPECT_DOUBLE_EQ(sgSamplesPerTickFromTempo(120.0), kSpt120);
    struct Case {
        bool bars;
        double value;
        std::uint64_t frames;
    } cases[] = {
        {true, 1.0, 88200},  {true, 0.0, 0},        {true, 2.5, 220500}, {false, 0.1, 4410},
        {false, 1.0, 44100}, {false, 2.001, 88244}, {false, 0.0, 0},     {false, -1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.bars ? "bars " : "seconds ") << c.value);
        // Bars become frames as bars × 96 × samples per tick, and seconds as seconds × 44100.
        // Fractions are cut, so 2.001 s is 88244.1, giving 88244, and a negative length gives 0.
        EXPECT_EQ(c.bars ? framesForBars(c.value, kSpt120) : framesForSeconds(c.value), c.frames);
    }
    VTExportSettings seconds;
    seconds.inBars = false;
    seconds.preRoll = 0.5;
    seconds.record = 0.1;
    // framesFor converts both the pre-roll and the record length in the unit that inBars picks, so
    // 0.5 s gives 22050 frames.
    Frames f = framesFor(seconds, kSpt120);
    EXPECT_EQ(f.preRoll, 22050u);
    EXPECT_EQ(f.record, 4410u);
}

TEST(ExportLengths, LongExportsAreCountedPastThirtyTwoBits) {
    // 10000 bars at 1 BPM: far more frames than 32 bits count, so the run can refuse it.
    const std::uint64_t frames = framesForBars(10000.0, sgSamplesPerTickFromTempo(1.0));
    EXPECT_EQ(frames, 105840000000ull);
    EXPECT_GT(frames, kMaxFileFrames);
}

// A WAV or AIFF file counts its bytes in 32 bits: the limit is the bytes of the chosen sample
// width, channels and rate, not those of 16-bit stereo at 44100 Hz.
TEST(ExportLengths, TheLongestExportFollowsTheFormatsFrameSize) {
    using C = VTOutputFormat::Container;
    using S = VTOutputFormat::Sample;
    // room is what a 32-bit byte count holds after the header allowance. Each case expects room
    // divided by the bytes of one frame, less one: 24-bit stereo is 6 bytes, so room / 6 - 1. The
    // limit halves at 88200 Hz and doubles at 22050 Hz.
    const std::uint64_t room = 0xFFFFFFFFull - kHeaderAllowance;
    struct Case {
        C container;
        S sample;
        std::uint32_t rate;
        unsigned channels;
        std::uint64_t frames;
    } cases[] = {
        {C::Wav, S::Int16, 44100, 2, kMaxFileFrames},  // the default, as it always was
        {C::Wav, S::Int16, 44100, 1, room / 2 - 1},
        {C::Wav, S::Int24, 44100, 2, room / 6 - 1},
        {C::Wav, S::Float32, 44100, 2, room / 8 - 1},
        {C::Aiff, S::Int24, 44100, 2, room / 6 - 1},
        {C::Wav, S::Int16, 88200, 2, room / 4 / 2 - 1},
        {C::Wav, S::Int24, 22050, 2, room / 6 * 2 - 1},
        {C::Flac, S::Int24, 44100, 2, kMaxFlacFrames - 1},
    };
    for (const Case& c : cases) {
        VTOutputFormat f;
        f.container = c.container;
        f.sample = c.sample;
        f.rate = c.rate;
        EXPECT_EQ(maxRecordFrames(f, c.channels), c.frames)
            << VTOutputFormat::containerName(c.container) << " " << VTOutputFormat::sampleName(c.sample)
            << " " << c.rate << " Hz, " << c.channels << " channels";
    }
    // A dithered 16-bit file is written by libsndfile, with its own header.
    VTOutputFormat dithered;
    dithered.dither = VTOutputFormat::Dither::Tpdf;
    // A dithered format is otherwise the default 16-bit stereo, yet it expects room / 4 - 1 rather
    // than kMaxFileFrames.
    EXPECT_EQ(maxRecordFrames(dithered, 2), room / 4 - 1);
}

TEST(ExportLengths, PreRollIsRaisedToMoreWholeChunks) {
    struct Case {
        std::uint64_t in, out;
    } cases[] = {{0, 0},           {1, 131072},      {88200, 131072},
                 {131071, 131072}, {131072, 262144}, {131073, 262144}};
    // The pre-roll is raised to whole chunks of 131072 frames, and by one more chunk when it is
    // already whole: 131072 gives 262144, while 0 stays 0.
    for (const Case& c : cases) EXPECT_EQ(raisedPreRoll(c.in), c.out) << c.in;
}

TEST(ExportLengths, ClockStartsSoThatRecordingBeginsOnBarEighty) {
    EXPECT_DOUBLE_EQ(clockStartTicks(0, kSpt120), 0.0);
    // The 131072 pre-roll frames are 131072 / 918.75 ≈ 142.66 ticks, so the clock starts at 7680 -
    // 142.66 = 7537.34 and reaches 7680 ticks, bar 80 at 96 ticks a bar, as recording begins.
    EXPECT_NEAR(clockStartTicks(131072, kSpt120), 7537.34, 0.01);
    EXPECT_DOUBLE_EQ(clockStartTicks(131072, kSpt120) + 131072 / kSpt120, 7680.0);
}

TEST(ExportLengths, ProgressStepCountsChunksBeforeThePreRollIsRaised) {
    // The step is one over the chunk count, with the pre-roll taken as raised. A pre-roll of 88200
    // becomes 131072, one chunk, so with one recorded chunk the step is 1/2; 131072 becomes
    // 262144, making three chunks in all.
    EXPECT_FLOAT_EQ(progressStep({0, 88200}), 1.0f);
    EXPECT_FLOAT_EQ(progressStep({88200, 88200}), 0.5f);
    EXPECT_FLOAT_EQ(progressStep({131072, 131072}), 1.0f / 3.0f);
    // 88200 frames of 16-bit stereo are 88200 × 4 = 352800 bytes, to which 2048 are added.
    EXPECT_EQ(requiredDiskBytes(88200), 352800u + 2048u);
}

TEST(ExportModeRule, BarsBecomeSecondsWithOneMillisecondMoreToRecord) {
    VTExportSettings s;  // pattern, pre-roll 0, record 1, in bars
    s.preRoll = 1.0;
    // Going to TimedSegment turns bars into seconds at 2 s a bar: the 1-bar pre-roll becomes 2.000
    // s, and the 1-bar record becomes 2 s plus 0.001.
    applyModeRule(s, VTExportMode::TimedSegment, kSpt120);
    EXPECT_FALSE(s.inBars);
    EXPECT_EQ(s.mode, VTExportMode::TimedSegment);
    EXPECT_DOUBLE_EQ(s.record, 2.001);
    EXPECT_DOUBLE_EQ(s.preRoll, 2.000);

    // Between the two seconds modes nothing is converted.
    applyModeRule(s, VTExportMode::SoundInFile, kSpt120);
    EXPECT_DOUBLE_EQ(s.record, 2.001);
    EXPECT_DOUBLE_EQ(s.preRoll, 2.000);

    // Going back to Pattern takes the millisecond off before converting, so 2.001 s becomes 1.0
    // bar again.
    applyModeRule(s, VTExportMode::Pattern, kSpt120);
    EXPECT_TRUE(s.inBars);
    EXPECT_DOUBLE_EQ(s.record, 1.0);
    EXPECT_DOUBLE_EQ(s.preRoll, 1.0);
}

TEST(ExportModeRule, SameUnitLeavesTheValues) {
    VTExportSettings s;
    s.record = 3.3;
    applyModeRule(s, VTExportMode::Pattern, kSpt120);
    EXPECT_DOUBLE_EQ(s.record, 3.3);
    EXPECT_TRUE(s.inBars);
    // At 60 BPM a bar of 96 ticks lasts 4 s, twice the 2 s it lasts at 120 BPM.
    EXPECT_DOUBLE_EQ(secondsToBars(4.0, sgSamplesPerTickFromTempo(60.0)), 1.0);
    EXPECT_DOUBLE_EQ(barsToSeconds(1.0, sgSamplesPerTickFromTempo(60.0)), 4.0);
}

}  // namespace
