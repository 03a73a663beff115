// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "library/ClockedGraph.h"
#include "library/sequencers/VTDrums.h"
#include "makers/VTMakerTable.h"
#include "params/SGPropertyUnits.h"
#include "support/AudioThreadGuard.h"
#include "wave/VTSharedSoundFilePaths.h"

namespace {

// Checks a five-row drum sequencer driven through a clocked test graph. It covers the property
// table, maker registration, how clock state moves voices, trigger timing at many tempos including
// ticks on block boundaries, choking between rows 0 and 1, fades on retrigger, mutes taken over at
// bar starts, file loading, bad files, allocation and unusable clocks. A pattern is 32 steps of 6
// ticks, 192 ticks in all, and bit s of a row's gate word is step s. LoadedDrums gives rows a
// constant-valued file at full volume, and triggerOnsets recovers each restart's sample from the
// voice's read position. kSpt120 is 918.75 samples per tick.
constexpr double kSpt120 = 918.75;  // 120 beats per minute

using Graph = ClockedGraph<VTDrums>;

// A graph whose row 0 holds a one-second sample of constant 0.5 at full volume.
struct LoadedDrums : Graph {
    // Scratch folder for the wave files, held for as long as the graph that loads them.
    ScratchFolder folder;
    LoadedDrums() {
        // Master volume 1, so a trigger's amplitude is 1 * 1 * 0.75 and the constant 0.5 sample
        // plays as 0.375.
        processor->volume.setValue(1.0);
        for (int r = 0; r < VTDrums::kRows; ++r) {
            processor->volumes[r].setValue(1.0);
            // Every row, not only row 0, gets its own constant file of 44100 frames; a file is
            // loaded on the next processed block.
            processor->files[r].setValue(
                folder.constantWave("row" + std::to_string(r) + ".wav", 16384, 44100).c_str());
        }
    }
};

TEST(Drums, DeclaresItsPropertiesInTableOrder) {
    VTDrums drums;
    SGPropertyTable& table = drums.propertyTable();
    // Three global properties, then five rows each of file, volume, gate word and mute, 23 in all.
    // File_0 is therefore index 3 and Mutes_4 is index 22.
    std::vector<std::string> names = {"Volume", "Mute", "Gate0And1"};
    for (const char* stem : {"File_", "Volume_", "Gates_", "Mutes_"})
        for (int r = 0; r < 5; ++r) names.push_back(stem + std::to_string(r));
    ASSERT_EQ(table.count(), static_cast<int>(names.size()));
    for (int i = 0; i < table.count(); ++i) {
        EXPECT_EQ(table.info(i).name, names[i]);
        const bool isVolume = names[i].rfind("Volume", 0) == 0;
        EXPECT_EQ(table.info(i).units,
                  isVolume ? static_cast<const SGPropertyUnits*>(SGGainUnits::instance())
                           : SGAbstractUnits::instance())
            << names[i];
        // Only volumes report a maximum of 1; files, gate words, mutes and the two flags report 0.
        EXPECT_EQ(table.info(i).maximum, isVolume ? 1.0 : 0.0) << names[i];
    }
    EXPECT_EQ(&table.property(3), &drums.files[0]);
    EXPECT_EQ(&table.property(22), &drums.mutes[4]);
    std::ostringstream text;
    drums.writeProperties(text);
    // Text form as built: three zero globals, five empty file names and fifteen zero row values,
    // so master and row volumes start at 0.
    EXPECT_EQ(text.str(),
              "{ 0, 0, 0, \"\", \"\", \"\", \"\", \"\", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
              "0, 0 }");
    EXPECT_EQ(drums.inletCount(), 0);
    EXPECT_EQ(drums.outletCount(), 1);
}

TEST(Drums, MakerIsRegisteredAfterTheTestGenerator) {
    // Makers must be registered before the factory can find either name.
    registerAllMakers();
    VTContraptionFactory& factory = VTContraptionFactory::instance();
    VTContraptionMaker* drums = factory.findMaker("Drums");
    VTContraptionMaker* testGen = factory.findMaker("TestGen");
    ASSERT_NE(drums, nullptr);
    EXPECT_GT(drums->index(), testGen->index());
    EXPECT_EQ(drums->category(), "Signal Generators");
    EXPECT_EQ(drums->helpContext(), 1004);
    EXPECT_FALSE(drums->unnumbered());
    EXPECT_TRUE(drums->hasEditor());
    auto made = factory.createContraption("Drums", {});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "Drums_1");
    EXPECT_NE(dynamic_cast<VTDrums*>(&made->processor()), nullptr);
}

TEST(Drums, WithTheClockStoppedTheOutletIsSilentAndNothingTriggers) {
    LoadedDrums g;
    for (int r = 0; r < 5; ++r) g.processor->gates[r].setValue(-1);  // every step
    // The clock is placed at 0 but never started, so even with every gate bit set nothing may
    // trigger.
    g.context.setClockPosition(0.0);
    std::vector<float> out;
    g.run(200, out);
    for (float s : out) ASSERT_EQ(s, 0.0f);
    for (int r = 0; r < 5; ++r) EXPECT_FALSE(g.processor->voice(r).sounding());
    // A stopped clock does not advance across the 200 blocks.
    EXPECT_EQ(g.context.clockPosition(), 0.0);
}

TEST(Drums, StoppingTheClockFreezesTheVoicesAndStartingResumesThem) {
    LoadedDrums g;
    g.processor->gates[0].setValue(1);
    g.start(0.0, kSpt120);
    std::vector<float> out;
    g.run(4, out);
    // One trigger at tick 0 and four blocks played, so the read position is exactly four blocks of
    // samples.
    const double position = g.processor->voice(0).position;
    EXPECT_EQ(position, 4.0 * SGBlockSize);
    g.context.stopClock();
    g.run(10, out);
    // Ten blocks with the clock stopped leave the position untouched.
    EXPECT_EQ(g.processor->voice(0).position, position);
    g.context.startClock();
    g.run(1, out);
    EXPECT_EQ(g.processor->voice(0).position, position + SGBlockSize);
    // Restarting plays one more block; its last sample is the constant 0.5 times 0.75 at full
    // volumes.
    EXPECT_EQ(out.back(), 0.5f * 0.75f);
}

TEST(Drums, AStepTriggersWithTheRowVolumeTimesTheMasterVolumeTimesThreeQuarters) {
    LoadedDrums g;
    g.processor->volume.setValue(0.5);
    g.processor->volumes[2].setValue(0.25);
    g.processor->gates[2].setValue(1);
    g.start(0.0, kSpt120);
    std::vector<float> out;
    g.run(1, out);
    // 0.25 row volume times 0.5 master times 0.75 is 0.09375, computed in double and then cast to
    // float as the voice stores it.
    EXPECT_EQ(g.processor->voice(2).amplitude, static_cast<float>(0.25 * 0.5 * 0.75));
    // The first output sample already carries that amplitude, so the trigger at tick 0 sounds from
    // sample 0.
    EXPECT_EQ(out[0], 0.5f * static_cast<float>(0.25 * 0.5 * 0.75));
}

// Runs `bars` bars with every step of row 0 set and gives the sample index at which each
// trigger restarted the voice, worked out from the voice's read position after each block.
std::vector<long> triggerOnsets(double startTicks, double samplesPerTick, int bars,
                                std::uint32_t gates = 0xffffffffu) {
    LoadedDrums g;
    // The 32-bit gate word passes through the signed property, so 0xffffffff becomes -1 and sets
    // every step.
    g.processor->gates[0].setValue(static_cast<std::int32_t>(gates));
    g.start(startTicks, samplesPerTick);
    // Up to the last whole block before the end of the last bar.
    const long blocks = static_cast<long>(bars * 96.0 * samplesPerTick / SGBlockSize);
    std::vector<long> onsets;
    double last = 0.0;
    bool sounding = false;
    for (long b = 0; b < blocks; ++b) {
        g.context.processBlock();
        const VTDrums::Voice& v = g.processor->voice(0);
        // A trigger shows either as the voice starting to sound or as its position falling short
        // of last plus one block, the value it would hold had it played on uninterrupted.
        if (v.sounding() && (!sounding || v.position < last + SGBlockSize))
            onsets.push_back((b + 1) * long{SGBlockSize} - static_cast<long>(v.position));
        sounding = v.sounding();
        last = v.position;
    }
    return onsets;
}

// Ticks at many tempos, including ones whose ticks land exactly on block boundaries while the
// clock's per-block step (256 / samplesPerTick) is not exact in binary. samplesPerTick is
// numerator / denominator, so the test knows exactly where each tick falls.
struct TempoCase {
    const char* name;
    long numerator, denominator;
    // True when some step other than the first lands exactly on a block boundary within the 12
    // bars tested.
    bool hasBoundaryTicks;
    // Exact ratio of two integers. For example, 3675 / 4 = 918.75 is 120 beats per minute, and
    // 1280 / 3 puts step n at 6n * 1280 / 3 = 2560n samples, a multiple of the 256-sample block.
    double samplesPerTick() const { return double(numerator) / double(denominator); }
    // Prints the ratio in failure messages instead of the struct's raw bytes.
    friend void PrintTo(const TempoCase& c, std::ostream* os) {
        *os << c.numerator << "/" << c.denominator << " samples per tick";
    }
};
class DrumsAtTempo : public ::testing::TestWithParam<TempoCase> {};

TEST_P(DrumsAtTempo, EveryStepTriggersOnceAtItsTickAndBoundaryTicksInTheLaterBlock) {
    const TempoCase& c = GetParam();
    const int bars = 12;
    std::vector<long> onsets = triggerOnsets(0.0, c.samplesPerTick(), bars);
    // Every step is set, so 12 bars of 16 steps give exactly 192 onsets.
    ASSERT_EQ(onsets.size(), std::size_t(16 * bars));
    int onBoundary = 0;
    for (std::size_t n = 0; n < onsets.size(); ++n) {
        const long ticks = 6 * static_cast<long>(n);
        // Step n is at tick 6n, and its onset is that tick's sample truncated, within one sample.
        EXPECT_NEAR(onsets[n], std::floor(ticks * c.samplesPerTick()), 1.0) << "step " << n;
        if (n == 0) continue;  // the start itself is no boundary between blocks
        // Only a tick that falls on a whole sample, where tick * numerator divides by denominator,
        // can sit on a block boundary.
        if ((ticks * c.numerator) % c.denominator != 0) continue;
        const long exact = ticks * c.numerator / c.denominator;
        // That whole sample must also be a multiple of the block size.
        if (exact % long{SGBlockSize} != 0) continue;
        ++onBoundary;
        EXPECT_EQ(onsets[n], exact)
            << "step " << n << " lies on a block boundary: sample 0 of the later block";
    }
    // Confirms that each case does, or does not, exercise the boundary rule its label claims.
    EXPECT_EQ(onBoundary > 0, c.hasBoundaryTicks);
}

// At 918.75 samples per tick, step n lies at 5512.5n samples, which is whole only for even n = 2m,
// giving 11025m. Since 11025 is odd, a boundary needs m to be a multiple of 256, beyond the 96
// even steps tested. The other two tempos without boundaries likewise have none, while the six
// others do.
INSTANTIATE_TEST_SUITE_P(
    Tempos, DrumsAtTempo,
    ::testing::Values(TempoCase{"bpm120", 3675, 4, false}, TempoCase{"bpm240", 3675, 8, false},
                      TempoCase{"bpm97", 2646000, 2328, false}, TempoCase{"spt256", 256, 1, true},
                      TempoCase{"spt512", 512, 1, true}, TempoCase{"spt640", 640, 1, true},
                      TempoCase{"spt1280over3", 1280, 3, true},
                      TempoCase{"spt3200over7", 3200, 7, true},
                      TempoCase{"spt1536", 1536, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Drums, APatternOfStepZeroOnlyTriggersOnceEvery176400SamplesAt120Bpm) {
    // Only step 0 is set. A pattern is 192 ticks, so 12 bars of 96 ticks hold 6 patterns, with
    // onsets 192 * 918.75 = 176400 samples apart.
    std::vector<long> onsets = triggerOnsets(0.0, kSpt120, 12, 1u);
    ASSERT_EQ(onsets.size(), 6u);
    for (std::size_t n = 0; n < onsets.size(); ++n) EXPECT_NEAR(onsets[n], 176400.0 * n, 1.0) << n;
}

TEST(Drums, ABarStartAtAFractionalOffsetTriggersAtTheTruncatedSample) {
    // From 95.9 the tick 96 (step 16) lies 0.1 * 918.75 = 91.875 samples in: sample 91.
    std::vector<long> onsets = triggerOnsets(95.9, kSpt120, 1, 1u << 16);
    ASSERT_FALSE(onsets.empty());
    EXPECT_EQ(onsets[0], 91);
}

TEST(Drums, PositionsBeforeZeroFindTheirStepsToo) {
    // A pre-roll from -96: tick -96 is step 16 of the pattern, tick -90 step 17.
    std::vector<long> onsets = triggerOnsets(-96.0, 512.0, 1, (1u << 16) | (1u << 17));
    ASSERT_EQ(onsets.size(), 2u);
    EXPECT_EQ(onsets[0], 0);
    EXPECT_EQ(onsets[1], 6 * 512);
}

TEST(Drums, TheLastStepIsBit31) {
    // Two bars are exactly one pattern, so bit 31 fires once, at tick 31 * 6 = 186.
    std::vector<long> onsets = triggerOnsets(0.0, 512.0, 2, 1u << 31);
    ASSERT_EQ(onsets.size(), 1u);
    EXPECT_EQ(onsets[0], 186 * 512);
}

TEST(Drums, WithGate0And1TheFirstRowWinsWhenBothTriggerOnOneStep) {
    struct Case {
        bool choke;
        bool row0, row1;
    } cases[] = {{true, true, false}, {false, true, true}};
    for (const Case& c : cases) {
        LoadedDrums g;
        g.processor->gate0And1.setValue(c.choke);
        // Step 4 is tick 24 for both rows.
        g.processor->gates[0].setValue(1 << 4);
        g.processor->gates[1].setValue(1 << 4);
        g.start(0.0, 512.0);
        std::vector<float> out;
        g.run(4 * 6 * 2 + 1, out);  // tick 24 is the first sample of block 48
        EXPECT_EQ(g.processor->voice(0).sounding(), c.row0) << c.choke;
        EXPECT_EQ(g.processor->voice(1).sounding(), c.row1) << c.choke;
        EXPECT_EQ(out[24 * 512], (c.row1 ? 2.0f : 1.0f) * 0.375f) << c.choke;
    }
}

TEST(Drums, AChokedRowIsSilencedWhenItsPartnerTriggersLater) {
    LoadedDrums g;
    g.processor->gate0And1.setValue(true);
    // Row 1 triggers at step 0 (tick 0) and row 0 at step 2 (tick 12), and the choke then ends row
    // 1.
    g.processor->gates[1].setValue(1 << 0);
    g.processor->gates[0].setValue(1 << 2);
    g.start(0.0, 512.0);
    std::vector<float> out;
    // Twenty-five blocks play past tick 12, which at 512 samples per tick is sample 6144.
    g.run(6 * 2 * 2 + 1, out);
    EXPECT_TRUE(g.processor->voice(0).sounding());
    EXPECT_FALSE(g.processor->voice(1).sounding());
    EXPECT_EQ(out[11 * 512], 0.375f) << "row 1 fades out over the tick before";
    // By the tick's last sample, row 1 has fallen below 1/256 of its level.
    EXPECT_LT(out[12 * 512 - 1], 0.375f / 256);
    EXPECT_EQ(out[12 * 512], 0.375f) << "only row 0 from step 2";
}

TEST(Drums, ARetriggeredRowFadesToZeroOverTheLastTickOfTheStepBefore) {
    LoadedDrums g;
    // Steps 4 and 5 are ticks 24 and 30, so the fade must fall within tick 29, samples 14848 to
    // 15359.
    g.processor->gates[2].setValue((1 << 4) | (1 << 5));
    g.start(0.0, 512.0);
    std::vector<float> out;
    g.run(64, out);
    const long tick29 = 29 * 512, tick30 = 30 * 512;
    EXPECT_EQ(out[tick29 - 1], 0.375f);
    EXPECT_EQ(out[tick29], 0.375f) << "the fade starts after the tick's first sample";
    // The output must fall strictly on every sample of the fade.
    for (long i = tick29 + 1; i < tick30; ++i) ASSERT_LT(out[i], out[i - 1]) << i;
    EXPECT_LT(out[tick30 - 1], 0.375f / 256);
    EXPECT_EQ(out[tick30], 0.375f) << "restarted at full amplitude";
    EXPECT_EQ(g.processor->voice(2).fade, 0.0f);
}

TEST(Drums, RowMutesAreTakenOverAtBarStarts) {
    LoadedDrums g;
    VTDrums& d = *g.processor;
    // Row 3 plays steps 0, 8, 12, 16 and 20.
    d.gates[3].setValue((1 << 8) | (1 << 12) | (1 << 16) | (1 << 20) | (1 << 0));
    g.start(0.0, 512.0);
    std::vector<float> out;
    // Plays whole blocks until the clock reaches the tick, so it stops less than one block past
    // it.
    auto runToTick = [&](int tick) {
        while (g.context.clockPosition() < tick) g.run(1, out);
    };
    runToTick(6 * 6);  // inside step 6 of the first bar
    // Muting in the middle of the first bar must not act until tick 96, the start of the next bar.
    d.mutes[3].setValue(true);
    runToTick(12 * 6 + 1);
    EXPECT_FALSE(d.rowMuteLatch(3));
    EXPECT_TRUE(d.voice(3).sounding()) << "steps 8 and 12 still trigger";
    // Tick 73 is one tick past step 12's tick 72, which at 512 samples per tick is 512 samples of
    // play.
    EXPECT_EQ(d.voice(3).position, 512.0) << "restarted at step 12";
    runToTick(16 * 6 + 1);
    EXPECT_TRUE(d.rowMuteLatch(3));
    EXPECT_FALSE(d.voice(3).sounding()) << "from step 16 a trigger silences the row";
    runToTick(17 * 6);  // every tick of step 16 takes the mutes over; step 17 does not
    d.mutes[3].setValue(false);
    runToTick(20 * 6 + 1);
    EXPECT_FALSE(d.voice(3).sounding()) << "unmuting waits for the next bar too";
    // Tick 192 begins the next pattern, also a bar start, where the unmute is taken over.
    runToTick(192 + 1);
    EXPECT_FALSE(d.rowMuteLatch(3));
    EXPECT_TRUE(d.voice(3).sounding()) << "step 0 of the next pattern plays again";
}

TEST(Drums, TheMasterMuteStopsTriggersFromTheNextBarWhileSoundingVoicesPlayOn) {
    LoadedDrums g;
    VTDrums& d = *g.processor;
    // Row 0 plays steps 0, 12 and 16, and row 1 plays step 15, one step before the second bar.
    d.gates[0].setValue((1 << 0) | (1 << 12) | (1 << 16));
    d.gates[1].setValue(1 << 15);
    g.start(0.0, 512.0);
    std::vector<float> out;
    auto runToTick = [&](int tick) {
        while (g.context.clockPosition() < tick) g.run(1, out);
    };
    runToTick(10 * 6);
    // The master mute set at tick 60 is not taken over until tick 96.
    d.mute.setValue(true);
    runToTick(15 * 6 + 1);
    EXPECT_FALSE(d.muteLatch());
    EXPECT_TRUE(d.voice(1).sounding()) << "step 15 still triggers";
    const double before = d.voice(0).position;
    runToTick(16 * 6 + 1);
    EXPECT_TRUE(d.muteLatch());
    // Row 0's position keeps growing past step 16, so no restart happened there.
    EXPECT_GT(d.voice(0).position, before) << "step 16 does not restart row 0";
    EXPECT_TRUE(d.voice(1).sounding()) << "the sounding voice plays on";
    d.mute.setValue(false);
    runToTick(192 + 1);
    EXPECT_FALSE(d.muteLatch());
    // Step 0 of the next pattern, at tick 192, restarts row 0; one tick later it has played 512
    // samples.
    EXPECT_EQ(d.voice(0).position, 512.0) << "restarted at step 0 of the next pattern";
}

TEST(Drums, ResetSilencesEveryVoice) {
    LoadedDrums g;
    for (int r = 0; r < 5; ++r) g.processor->gates[r].setValue(1);
    g.start(0.0, 512.0);
    std::vector<float> out;
    g.run(2, out);
    for (int r = 0; r < 5; ++r) EXPECT_TRUE(g.processor->voice(r).sounding());
    // resetAll silences every voice at once, without waiting for a block.
    g.context.resetAll();
    for (int r = 0; r < 5; ++r) EXPECT_FALSE(g.processor->voice(r).sounding());
    g.run(1, out);
    for (std::size_t i = out.size() - SGBlockSize; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f);
}

TEST(Drums, SamplesLoadWhenTheFileChangesAndPlayForTheirLengthAtTheSystemRate) {
    ScratchFolder folder;
    struct Case {
        const char* name;
        std::uint32_t rate;
        std::uint16_t channels;
        std::uint32_t frames;
        // playable is the voice's length in samples at the system rate: frames times 44100 / rate,
        // capped at 44100. So 1000 frames at 88200 give 500, and 30000 frames at 22050 would give
        // 60000 but stop at 44100. Channel count does not change it.
        std::uint32_t playable;
    } cases[] = {
        {"short-mono", 44100, 1, 1000, 1000},
        {"stereo", 44100, 2, 3000, 3000},
        {"longer-than-a-second", 44100, 1, 50000, 44100},
        // At half the rate every frame fills two entries: all of it plays.
        {"half-rate", 22050, 1, 1000, 2000},
        {"double-rate", 88200, 1, 1000, 500},
        {"half-rate-long", 22050, 1, 30000, 44100},
    };
    for (const Case& c : cases) {
        // A fresh graph per case, loading only row 1, so no earlier load can leave its length
        // behind.
        Graph g;
        const std::string file =
            folder.wave(std::string(c.name) + ".wav",
                        std::vector<std::int16_t>(std::size_t{c.frames} * c.channels, 8192), c.rate,
                        c.channels);
        g.processor->files[1].setValue(file.c_str());
        // The file set on the property is loaded during this processed block.
        g.context.processBlock();
        EXPECT_EQ(g.processor->voice(1).end, c.playable) << c.name;
        EXPECT_FALSE(g.processor->voice(1).sounding()) << c.name << " waits for a trigger";
    }
}

TEST(Drums, AStoredShortNameIsFoundAlongTheSoundFileSearchPaths) {
    ScratchFolder folder;
    folder.constantWave("kick.wav", 16384, 1234);
    VTSoundFilePaths& paths = sharedSoundFilePaths();
    const std::vector<std::string> saved = paths.searchPaths();
    // The search paths are a single shared object, so they are saved here and put back afterwards.
    // The first entry does not exist and must be passed over.
    paths.setSearchPaths({"/nonexistent-vantrel-dir", folder.path("")});
    Graph g;
    g.processor->files[4].setValue("kick.wav");
    g.context.processBlock();
    // Restored before the check, so a failed expectation cannot leave the scratch path in place
    // for other tests.
    paths.setSearchPaths(saved);
    // The 1234-frame file is found under the second path.
    EXPECT_EQ(g.processor->voice(4).end, 1234u);
}

TEST(Drums, AFileThatCannotBeLoadedLeavesTheRowSilentWithoutCrashing) {
    ScratchFolder folder;
    const std::string good = folder.constantWave("good.wav", 16384, 2000);
    const std::string damaged = folder.path("damaged.wav");
    {
        std::ofstream f(damaged, std::ios::binary);
        const char bytes[] = "RIFF\x10\0\0\0WAVEfmt garbage";
        f.write(bytes, sizeof bytes - 1);
    }
    const std::string unknown = folder.path("unknown-encoding.wav");
    {
        // A well-formed file, but in a WAV encoding (0x1234) nothing reads.
        std::ofstream f(unknown, std::ios::binary);
        const unsigned char header[] = {'R',  'I',  'F', 'F', 40,   0,    0, 0, 'W', 'A', 'V', 'E',
                                        'f',  'm',  't', ' ', 16,   0,    0, 0, 0x34, 0x12, 1, 0,
                                        0x44, 0xac, 0,   0,   0x44, 0xac, 0, 0, 1,   0,   8,   0,
                                        'd',  'a',  't', 'a', 4,    0,    0, 0, 1,   2,   3,   4};
        f.write(reinterpret_cast<const char*>(header), sizeof header);
    }
    // Starts from a good 2000-frame file on row 0, so that each failed load can be shown to leave
    // the loaded data untouched.
    LoadedDrums g;
    g.processor->files[0].setValue(good.c_str());
    g.processor->gates[0].setValue(-1);
    g.context.processBlock();
    ASSERT_EQ(g.processor->voice(0).end, 2000u);
    // Snapshot of the first 44101 table entries, compared after each failed load.
    std::vector<float> before(g.processor->voice(0).table.data(),
                              g.processor->voice(0).table.data() + 44101);
    // A missing file, the two bad files, the folder itself and a path through missing directories.
    for (const std::string& bad : {folder.path("missing.wav"), damaged, unknown, folder.path(""),
                                   std::string("no/such/dir/x.wav")}) {
        g.processor->files[0].setValue(bad.c_str());
        g.start(0.0, 512.0);
        std::vector<float> out;
        g.run(30, out);
        // Each failure sets the length to 0, so the row plays nothing even with every step set.
        EXPECT_EQ(g.processor->voice(0).end, 0u) << bad;
        for (float s : out) ASSERT_EQ(s, 0.0f) << bad;
        EXPECT_EQ(0, std::memcmp(before.data(), g.processor->voice(0).table.data(),
                                 before.size() * sizeof(float)))
            << bad << ": the table keeps what it held";
    }
}

TEST(Drums, SteadyPlayAllocatesNothing) {
    LoadedDrums g;
    for (int r = 0; r < 5; ++r) g.processor->gates[r].setValue(-1);
    g.processor->gate0And1.setValue(true);
    g.start(0.0, kSpt120);
    g.context.processBlock();  // loads the samples
    // Two thousand blocks with every step of every row set and rows 0 and 1 choking each other.
    EXPECT_NO_AUDIO_ALLOCATION(for (int b = 0; b < 2000; ++b) g.context.processBlock());
    EXPECT_TRUE(g.processor->voice(0).sounding());
}

TEST(Drums, AClockThatIsNotUsableGivesNoTicksInsteadOfHanging) {
    // Zero, negative, vanishingly small, NaN and infinite samples per tick must all produce no
    // ticks.
    for (double spt : {0.0, -5.0, 1e-300, std::nan(""), double(INFINITY)}) {
        LoadedDrums g;
        g.processor->gates[0].setValue(-1);
        g.start(0.0, spt);
        // process() is called directly, twice, and must return both times.
        g.processor->process();
        g.processor->process();
        EXPECT_FALSE(g.processor->voice(0).sounding()) << spt;
    }
    // NaN and infinite positions, and 1e300, where adding a block's worth of ticks leaves the
    // double unchanged, must likewise trigger nothing.
    for (double position : {std::nan(""), double(INFINITY), -double(INFINITY), 1e300}) {
        LoadedDrums g;
        g.processor->gates[0].setValue(-1);
        g.start(position, 512.0);
        g.processor->process();
        EXPECT_FALSE(g.processor->voice(0).sounding()) << position;
    }
}

}  // namespace
