// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

#include "AudioTestFiles.h"
#include "audio/VTSoundIn.h"
#include "signal/SGConstants.h"

// The sound input's file playback streams any file libsndfile reads as it streams the 16-bit
// WAV file of the same sound: the same samples within the format's width, the same length and
// the first two channels.

namespace {

constexpr int kFrames = 30000;  // more than a half-buffer, so refills are crossed
constexpr int kBlocks = 130;

double sound(int f, int c, int rate) {
    const double t = double(f) / rate;
    return (0.7 - 0.15 * c) *
           (0.6 * std::sin(2 * M_PI * 441.0 * t) + 0.3 * std::sin(2 * M_PI * 1323.0 * t));
}

void writeSound(const std::string& file, int format, int channels, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
    std::vector<double> frames(std::size_t(kFrames) * channels);
    for (int f = 0; f < kFrames; ++f)
        for (int c = 0; c < channels; ++c)
            frames[std::size_t(f) * channels + c] = sound(f, c, rate);
    ASSERT_EQ(sf_writef_double(sf, frames.data(), kFrames), kFrames);
    sf_close(sf);
}

struct Played {
    std::vector<float> samples;  // left and right, block after block
    int stoppedInBlock = -1;
    double duration = 0.0;
};

Played play(const std::string& file) {
    VTSoundIn in;
    in.useADC.setValue(false);
    in.inputFile.setValue(file.c_str());
    in.openInputFile();
    Played p;
    p.duration = in.duration.value();
    in.active.setValue(true);
    for (int b = 0; b < kBlocks; ++b) {
        float pl = 0.0f, pr = 0.0f;
        in.blockInputStep(nullptr, 0, 2, pl, pr);
        for (int o = 0; o < 2; ++o)
            p.samples.insert(p.samples.end(), in.outletSignal(o).samples(),
                             in.outletSignal(o).samples() + SGBlockSize);
        if (!in.active.value() && p.stoppedInBlock < 0) p.stoppedInBlock = b;
    }
    return p;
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
        float worst = 0.0f;
        for (std::size_t k = 0; k < got.samples.size(); ++k)
            worst = std::max(worst, std::fabs(got.samples[k] - want.samples[k]) * 32768.0f);
        EXPECT_LE(worst, c.tolerance);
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
