// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "AudioTestFiles.h"
#include "audio/VTSoundIn.h"
#include "signal/SGConstants.h"
#include "support/TestSoundFiles.h"

// The sound input's file playback streams any file libsndfile reads as it streams the 16-bit
// WAV file of the same sound: the same samples within the format's width, the same length and
// the first two channels.

namespace {

constexpr int kFrames = 30000;  // more than a half-buffer, so refills are crossed
constexpr int kBlocks = 250;  // a 22050 Hz file plays for twice as many frames

void writeSound(const std::string& file, int format, int channels, int rate) {
    vantrel::test::writeTestSound(file, format, channels, rate, kFrames);
}

struct Played {
    std::vector<float> samples;  // left and right, block after block
    int stoppedInBlock = -1;
    double duration = 0.0;
};

// Plays `file` for `blocks` blocks; `prepare` sets the input up before it starts.
template <typename Prepare>
Played play(const std::string& file, int blocks, Prepare&& prepare) {
    VTSoundIn in;
    in.useADC.setValue(false);
    in.inputFile.setValue(file.c_str());
    in.openInputFile();
    Played p;
    p.duration = in.duration.value();
    prepare(in);
    in.active.setValue(true);
    for (int b = 0; b < blocks; ++b) {
        float pl = 0.0f, pr = 0.0f;
        in.blockInputStep(nullptr, 0, 2, pl, pr);
        for (int o = 0; o < 2; ++o)
            p.samples.insert(p.samples.end(), in.outletSignal(o).samples(),
                             in.outletSignal(o).samples() + SGBlockSize);
        if (!in.active.value() && p.stoppedInBlock < 0) p.stoppedInBlock = b;
    }
    return p;
}

Played play(const std::string& file) {
    return play(file, kBlocks, [](VTSoundIn&) {});
}

// The largest difference between two plays, in 16-bit steps, over the frames played from
// `from` up to `to`.
float worstStep(const Played& a, const Played& b, std::size_t from, std::size_t to) {
    float worst = 0.0f;
    for (std::size_t k = 0; k < std::min(a.samples.size(), b.samples.size()); ++k) {
        // Each block holds its left samples, then its right ones.
        const std::size_t frame = k / (2 * SGBlockSize) * SGBlockSize + k % SGBlockSize;
        if (frame >= from && frame < to)
            worst = std::max(worst, std::fabs(a.samples[k] - b.samples[k]) * 32768.0f);
    }
    return worst;
}

struct Case {
    const char* name;
    const char* extension;
    int format;
    float tolerance;  // largest difference, in 16-bit steps; 0 for a lossy codec
    int channels;
    int rate;
};

std::vector<Case> allCases() {
    const Case formats[] = {
        {"wav_u8", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 257, 0, 0},
        {"wav_24", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 3, 0, 0},
        {"wav_32", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 3, 0, 0},
        {"wav_float", "wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3, 0, 0},
        {"wavex_16", "wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 0.5, 0, 0},
        {"aiff_16", "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0.5, 0, 0},
        {"flac_24", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 3, 0, 0},
        {"ogg_vorbis", "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0, 0, 0},
    };
    std::vector<Case> cases;
    for (Case c : formats)
        for (int channels : {1, 2, 4})
            for (int rate : {22050, 44100, 48000}) {
                c.channels = channels;
                c.rate = rate;
                cases.push_back(c);
            }
    return cases;
}

class SoundInFormats : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(SoundInFormats, PlaysAsTheSixteenBitWavOfTheSameSound) {
    const Case& c = GetParam();
    AudioTestFiles::ScratchDir dir;
    const std::string file = dir.path(std::string("sound.") + c.extension);
    const std::string reference = dir.path("reference.wav");
    writeSound(file, c.format, c.channels, c.rate);
    writeSound(reference, SF_FORMAT_WAV | SF_FORMAT_PCM_16, std::min(c.channels, 2), c.rate);

    const Played got = play(file);
    const Played want = play(reference);
    EXPECT_EQ(got.duration, want.duration);
    EXPECT_EQ(got.stoppedInBlock, want.stoppedInBlock) << "the same length";
    ASSERT_GE(want.stoppedInBlock, 0);
    ASSERT_EQ(got.samples.size(), want.samples.size());
    if (c.tolerance > 0) {
        // A rate conversion filters each format's rounding error as well, and the filtered
        // error may peak up to a quarter higher.
        const float tolerance = c.rate == 44100 ? c.tolerance : c.tolerance * 1.25f;
        EXPECT_LE(worstStep(got, want, 0, SIZE_MAX), tolerance);
        return;
    }
    double energy = 0.0, error = 0.0;
    for (std::size_t k = 0; k < got.samples.size(); ++k) {
        energy += double(want.samples[k]) * want.samples[k];
        error += (double(got.samples[k]) - want.samples[k]) * (got.samples[k] - want.samples[k]);
    }
    EXPECT_LT(error / energy, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Table, SoundInFormats, ::testing::ValuesIn(allCases()),
                         [](const auto& info) {
                             return std::string(info.param.name) + "_" +
                                    std::to_string(info.param.channels) + "ch_" +
                                    std::to_string(info.param.rate);
                         });

// A seek ("Location") into a file at another rate starts where the same seek into the 44100 Hz
// file starts, and plays the same sound from there: the converter is started a little earlier
// and has settled by the frame asked for.
TEST(SoundInRates, ASeekLandsWhereItDoesInThe44100HzFile) {
    AudioTestFiles::ScratchDir dir;
    const std::string file = dir.path("seek.wav");
    const std::string reference = dir.path("reference.wav");
    vantrel::test::writeTestSound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000, 3 * 48000);
    vantrel::test::writeTestSound(reference, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 3 * 44100);
    for (double ms : {0.0, 1.0, 1234.5, 2900.0}) {
        auto seek = [ms](VTSoundIn& in) { in.location.setValue(ms); };
        const Played got = play(file, 60, seek);
        const Played want = play(reference, 60, seek);
        // Frame for frame, but for the converter's ringing at the file's two cut ends.
        const auto first = static_cast<std::size_t>(std::floor(ms * 44.1));
        const std::size_t edge = 300;
        const std::size_t from = first < edge ? edge - first : 0;
        const std::size_t to = 3 * 44100 - edge - first;
        EXPECT_LE(worstStep(got, want, from, to), 4.0f) << ms << " ms";
        EXPECT_EQ(got.stoppedInBlock, want.stoppedInBlock) << ms << " ms";
    }
}

// Every pass of a looping file at another rate is converted from the file's start again, so
// each is the first one over, sample for sample.
TEST(SoundInRates, EveryLoopPassOfAConvertedFileIsTheSame) {
    AudioTestFiles::ScratchDir dir;
    const std::string file = dir.path("loop.flac");
    vantrel::test::writeTestSound(file, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, 22050, 11025);
    const Played p = play(file, 3 * 44100 / 256 + 2, [](VTSoundIn& in) { in.loop.setValue(true); });
    EXPECT_EQ(p.stoppedInBlock, -1);
    EXPECT_DOUBLE_EQ(p.duration, 500.0);
    // Left then right, block after block: the left samples in the order they were heard.
    std::vector<float> left;
    for (std::size_t b = 0; b + SGBlockSize <= p.samples.size(); b += 2 * SGBlockSize)
        left.insert(left.end(), p.samples.begin() + b, p.samples.begin() + b + SGBlockSize);
    const std::size_t pass = 22050;
    ASSERT_GE(left.size(), 3 * pass);
    for (std::size_t f = 0; f < pass; ++f) {
        ASSERT_EQ(left[pass + f], left[f]) << f;
        ASSERT_EQ(left[2 * pass + f], left[f]) << f;
    }
}
