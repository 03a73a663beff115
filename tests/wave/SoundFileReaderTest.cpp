// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

#include "WaveTestFiles.h"
#include "support/TestSoundFiles.h"
#include "wave/VTSoundFileReader.h"
#include "wave/VTWaveFileInfo.h"

using namespace WaveTestFiles;

namespace {

constexpr int kFrames = 3000;

void writeSound(const std::string& file, int format, int channels, int rate) {
    vantrel::test::writeTestSound(file, format, channels, rate, kFrames);
}

std::vector<std::int16_t> readAll(const std::string& file, VTWaveFileInfo& info) {
    VTSoundFileReader reader;
    if (!reader.open(file, info)) return {};
    std::vector<std::int16_t> s(std::size_t(info.frames) * info.channels + 7, 0x5555);
    const std::uint32_t got = reader.read(s.data(), info.frames + 1);
    EXPECT_EQ(got, info.frames);
    EXPECT_EQ(s[std::size_t(info.frames) * info.channels], 0x5555) << "wrote past the frames";
    s.resize(std::size_t(got) * info.channels);
    return s;
}

struct FormatCase {
    const char* name;
    const char* extension;
    int format;
    int tolerance;     // largest difference from the 16-bit WAV, in 16-bit steps; 0: lossy
};

struct Case {
    FormatCase format;
    int channels;
    int rate;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.format.name; }

class SoundFileReaderFormats : public ::testing::TestWithParam<Case> {};

const FormatCase kFormats[] = {
    {"wav_u8", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 257},
    {"wav_24", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 3},
    {"wav_32", "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 3},
    {"wav_float", "wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3},
    {"wavex_16", "wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 1},
    {"wavex_24", "wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 3},
    {"aiff_16", "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1},
    {"aiff_24", "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 3},
    {"flac_16", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1},
    {"flac_24", "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 3},
    {"ogg_vorbis", "ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0},
};

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const FormatCase& f : kFormats)
        for (int channels : {1, 2, 4})
            for (int rate : {22050, 44100, 48000}) cases.push_back({f, channels, rate});
    return cases;
}

}  // namespace

// Every format is read as the 16-bit WAV of the same sound reads: the same rate and length (so
// the same pitch), its first two channels, and each sample within what the format's width and
// the dither allow; a lossy file keeps its level and its waveform.
TEST_P(SoundFileReaderFormats, ReadsAsTheSixteenBitWavOfTheSameSound) {
    const Case& c = GetParam();
    ScratchDir dir;
    const std::string file = dir.path(std::string("sound.") + c.format.extension);
    const std::string reference = dir.path("reference.wav");
    const int kept = std::min(c.channels, 2);
    writeSound(file, c.format.format, c.channels, c.rate);
    writeSound(reference, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kept, c.rate);

    VTWaveFileInfo info, refInfo;
    const std::vector<std::int16_t> got = readAll(file, info);
    const std::vector<std::int16_t> want = readAll(reference, refInfo);
    ASSERT_TRUE(info.isGood) << describeWaveProblem(info);
    ASSERT_TRUE(refInfo.isGood);
    EXPECT_FALSE(refInfo.decoded);
    EXPECT_TRUE(info.decoded);
    EXPECT_EQ(info.sampleRate, c.rate);
    EXPECT_EQ(info.fileChannels, std::uint32_t(c.channels));
    ASSERT_EQ(info.channels, std::uint32_t(kept));
    ASSERT_EQ(info.frames, std::uint32_t(kFrames));
    ASSERT_EQ(got.size(), want.size());

    if (c.format.tolerance > 0) {
        int worst = 0;
        for (std::size_t k = 0; k < got.size(); ++k)
            worst = std::max(worst, std::abs(int(got[k]) - int(want[k])));
        EXPECT_LE(worst, c.format.tolerance);
        return;
    }
    // Lossy: the same level and the same waveform, after the codec's start-up.
    for (int ch = 0; ch < kept; ++ch) {
        double energyGot = 0, energyWant = 0, error = 0;
        for (int f = 500; f < kFrames - 500; ++f) {
            const double a = got[std::size_t(f) * kept + ch], b = want[std::size_t(f) * kept + ch];
            energyGot += a * a;
            energyWant += b * b;
            error += (a - b) * (a - b);
        }
        EXPECT_NEAR(10 * std::log10(energyGot / energyWant), 0.0, 0.5) << "channel " << ch;
        EXPECT_LT(error / energyWant, 0.01) << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SoundFileReaderFormats, ::testing::ValuesIn(allCases()),
                         [](const auto& info) {
                             return std::string(info.param.format.name) + "_" +
                                    std::to_string(info.param.channels) + "ch_" +
                                    std::to_string(info.param.rate);
                         });

// A 16-bit PCM WAV file is read exactly as it is stored, every channel of it.
TEST(SoundFileReaderTest, SixteenBitWavIsReadAsStored) {
    ScratchDir dir;
    const std::string file = dir.path("plain.wav");
    writeSound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 44100);
    VTWaveFileInfo info;
    const std::vector<std::int16_t> got = readAll(file, info);
    ASSERT_TRUE(info.isGood);
    EXPECT_FALSE(info.decoded);
    EXPECT_EQ(info.channels, 3u);
    EXPECT_EQ(got, samplesAt(file, info.dataOffset, std::size_t(kFrames) * 3));
}

// Seeking then reading gives the same samples as reading through, in both kinds of file (the
// sound input seeks on every loop and every "Location" change).
TEST(SoundFileReaderTest, SeekingLandsOnTheFrameAsked) {
    ScratchDir dir;
    for (int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_FLAC | SF_FORMAT_PCM_16}) {
        const std::string file = dir.path(format & SF_FORMAT_FLAC ? "s.flac" : "s.wav");
        writeSound(file, format, 2, 44100);
        VTWaveFileInfo info;
        const std::vector<std::int16_t> all = readAll(file, info);
        VTSoundFileReader reader;
        ASSERT_TRUE(reader.open(file, info));
        ASSERT_TRUE(reader.seekFrame(1234));
        std::vector<std::int16_t> part(200);
        ASSERT_EQ(reader.read(part.data(), 100), 100u);
        EXPECT_TRUE(std::equal(part.begin(), part.end(), all.begin() + 2468)) << file;
    }
}

// Beyond full scale a float file clips at the 16-bit limits, and a float file's silence stays
// silent through the dither's rounding.
TEST(SoundFileReaderTest, FloatBeyondFullScaleClipsAndSilenceStaysSilent) {
    ScratchDir dir;
    const std::string file = dir.path("loud.wav");
    SF_INFO sfi{};
    sfi.samplerate = 44100;
    sfi.channels = 1;
    sfi.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &sfi);
    ASSERT_NE(sf, nullptr);
    const float samples[] = {2.0f, -2.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    sf_writef_float(sf, samples, 6);
    sf_close(sf);
    VTWaveFileInfo info;
    const std::vector<std::int16_t> got = readAll(file, info);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0], 32767);
    EXPECT_EQ(got[1], -32768);
    for (int k = 2; k < 6; ++k) EXPECT_LE(std::abs(got[std::size_t(k)]), 1);
}

// What neither the WAV reading nor libsndfile reads is refused with the WAV reading's reason.
TEST(SoundFileReaderTest, UnreadableFilesAreRefusedWithAReason) {
    ScratchDir dir;
    const std::string text = dir.path("notes.flac");
    writeFile(text, Bytes{'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '\n'});
    const std::string empty = dir.path("empty.ogg");
    writeFile(empty, Bytes{});
    // A FLAC file's first bytes and nothing more.
    const std::string cut = dir.path("cut.flac");
    writeSound(cut, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 44100);
    Bytes bytes = readFile(cut);
    bytes.resize(20);
    writeFile(cut, bytes);
    for (const std::string& file : {text, empty, cut}) {
        VTWaveFileInfo info;
        VTSoundFileReader reader;
        EXPECT_FALSE(reader.open(file, info)) << file;
        EXPECT_FALSE(info.isGood);
        EXPECT_EQ(describeWaveProblem(info),
                  "it is not a sound file that can be read (WAV, AIFF, FLAC, Ogg and the other "
                  "formats of libsndfile)")
            << file;
    }
}
