// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "library/ClockedGraph.h"
#include "library/granulators/VTBubbleBlower.h"
#include "library/sequencers/VTDrums.h"
#include "library/sequencers/VTLoopPlayer.h"
#include "signal/SGDynSigContext.h"
#include "support/TestSoundFiles.h"

// Every player kind given a sound in another format plays what it plays of the 16-bit WAV file
// of the same sound: the same level, the same pitch and length, the same first two channels.

namespace {

// Every test sound has 12000 frames, whatever its format or rate.
constexpr int kFrames = 12000;
// Each player runs 60 blocks, so all cases for one player produce vectors of the same length.
constexpr int kBlocks = 60;
constexpr int kB = static_cast<int>(SGBlockSize);

void writeSound(const std::string& file, int format, int channels, int rate) {
    vantrel::test::writeTestSound(file, format, channels, rate, kFrames);
}

// Both outlets (one for Drums) of a player of `file`, block after block.
using Player = std::function<std::vector<float>(const std::string& file)>;

std::vector<float> loopPlayer(const std::string& file) {
    SGDynSigContext context;
    VTLoopPlayer p;
    p.setContext(&context);
    // This gives 120 beats per minute at 24 ticks per beat; at 44100 samples per second it is
    // 918.75, the figure the drums graph is started with.
    context.setSamplesPerTick(SGSampleRate * 60.0 / (120.0 * 24.0));
    context.startClock();
    p.file.setValue(file.c_str());
    std::vector<float> out;
    for (int b = 0; b < kBlocks; ++b) {
        p.process();
        // The output is laid out block by block: one block of outlet 0, then one block of outlet
        // 1.
        for (int o = 0; o < 2; ++o)
            out.insert(out.end(), p.outletSignal(o).samples(), p.outletSignal(o).samples() + kB);
        // Nothing else drives this context, so the clock is advanced by one block's worth of ticks
        // after each block.
        context.setClockPosition(context.clockPosition() + kB / context.samplesPerTick());
    }
    // The player's pointer to the local context is cleared before both are destroyed.
    p.setContext(nullptr);
    return out;
}

std::vector<float> drums(const std::string& file) {
    ClockedGraph<VTDrums> g;
    g.processor->volume.setValue(1.0);
    g.processor->volumes[0].setValue(1.0);
    g.processor->gates[0].setValue(-1);  // every step
    g.processor->files[0].setValue(file.c_str());
    g.start(0.0, 918.75);
    std::vector<float> out;
    g.run(kBlocks, out);
    return out;
}

std::vector<float> bubbleBlower(const std::string& file) {
    VTBubbleBlower g;
    // The same grains for every file.
    std::int32_t s = 12345;
    auto& gen = g.generators();
    for (SGNoise* n : {&gen.amplitude, &gen.pan, &gen.pitch, &gen.inskip, &gen.onset,
                       &gen.duration, &gen.attDec, &gen.skew})
        n->seed = s += 104729;
    g.file.setValue(file.c_str());
    g.density.setValue(200.0);
    g.grainDuration.setValue(20.0f, 60.0f);
    std::vector<float> out;
    for (int b = 0; b < kBlocks; ++b) {
        g.process();
        for (int o = 0; o < 2; ++o)
            out.insert(out.end(), g.outletSignal(o).samples(), g.outletSignal(o).samples() + kB);
    }
    return out;
}

// `errorBound` 0.0 marks formats that must play exactly like the reference.
struct Format {
    const char* name;
    const char* extension;
    int format;
    double errorBound;  // largest error energy, relative to the sound's
};

struct Case {
    const char* player;
    Player play;
    Format format;
    int channels;
    int rate;
};

const Format kFormats[] = {
    {"wav_u8", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1e-3},
    {"wav_24", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1e-6},
    {"wav_float", "wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1e-6},
    {"wavex_16", "wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 0.0},
    {"aiff_24", "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1e-6},
    {"flac_16", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.0},
    {"flac_24", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1e-6},
    {"ogg_vorbis", "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1e-2},
};

// 3 players times 8 formats times 3 channel counts times 3 rates gives 216 cases.
std::vector<Case> allCases() {
    const std::pair<const char*, Player> players[] = {
        {"LoopPlayer", loopPlayer}, {"Drums", drums}, {"BubbleBlower", bubbleBlower}};
    std::vector<Case> cases;
    for (const auto& [name, play] : players)
        for (const Format& f : kFormats)
            for (int channels : {1, 2, 4})
                for (int rate : {22050, 44100, 48000})
                    cases.push_back({name, play, f, channels, rate});
    return cases;
}

class PlayerFormats : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(PlayerFormats, PlaysAsTheSixteenBitWavOfTheSameSound) {
    const Case& c = GetParam();
    ScratchFolder folder;
    const std::string file = folder.path(std::string("sound.") + c.format.extension);
    const std::string reference = folder.path("reference.wav");
    writeSound(file, c.format.format, c.channels, c.rate);
    // The reference has at most two channels because only the first two are compared; for example,
    // a 4-channel file is checked against a stereo WAV.
    writeSound(reference, SF_FORMAT_WAV | SF_FORMAT_PCM_16, std::min(c.channels, 2), c.rate);

    const std::vector<float> got = c.play(file);
    const std::vector<float> want = c.play(reference);
    // Equal sizes are required first, since the loop below indexes both vectors by the same k.
    ASSERT_EQ(got.size(), want.size());
    // Sums are kept in double so that rounding over many samples does not hide small errors.
    double energy = 0.0, gotEnergy = 0.0, error = 0.0;
    for (std::size_t k = 0; k < got.size(); ++k) {
        energy += double(want[k]) * want[k];
        gotEnergy += double(got[k]) * got[k];
        error += (double(got[k]) - want[k]) * (double(got[k]) - want[k]);
    }
    // A reference with almost no energy would let any output pass, so it must be audibly loud.
    ASSERT_GT(energy, 1.0) << "the reference plays";
    if (c.format.errorBound == 0.0) {
        EXPECT_EQ(got, want) << "16 bits in another container play exactly";
        return;
    }
    // The level check compares energies in dB: a ratio of 1.047 would be about 0.2 dB.
    EXPECT_NEAR(10 * std::log10(gotEnergy / energy), 0.0, 0.2) << "level";
    // The error energy relative to the reference must stay below the format's bound, for example
    // 1% for Ogg Vorbis.
    EXPECT_LT(error / energy, c.format.errorBound) << "waveform, so pitch and channels";
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerFormats, ::testing::ValuesIn(allCases()),
                         [](const auto& info) {
                             // Case names come out like "LoopPlayer_wav_u8_1ch_22050", so a
                             // failing combination can be read from the test name.
                             return std::string(info.param.player) + "_" +
                                    info.param.format.name + "_" +
                                    std::to_string(info.param.channels) + "ch_" +
                                    std::to_string(info.param.rate);
                         });
