// SPDX-License-Identifier: GPL-3.0-or-later
// A sound file at another rate than the graph's, played by the sound input into an export of
// the "SoundIn file" mode, is heard at its own pitch and for its own length: the same sound as
// the 44100 Hz file of it, frame for frame, within what the rate conversion and the rounding
// to 16 bits leave. A 16-bit 44100 Hz file is exported exactly as it is stored.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AudioTestFiles.h"
#include "ExportTestSupport.h"
#include "audio/VTIOContraptionPool.h"
#include "audio/VTSoundIn.h"
#include "audio/VTSoundOut.h"
#include "export/VTWaveExport.h"
#include "signal/SGDynSigContext.h"
#include "signal/SGTempo.h"
#include "support/RecordingMessageBox.h"
#include "support/TestSoundFiles.h"
#include "wave/VTSampleConversion.h"

namespace {

using vantrel::test::writeTestSound;

constexpr double kSeconds = 1.5;   // three stereo half-buffers, so refills are crossed
constexpr double kExported = 2.0;  // and the silence after the end is heard too
constexpr std::uint32_t kFrames44 = 66150;
constexpr std::uint32_t kExportedFrames = 88200;

// The sound input wired to the main output, exporting in the "SoundIn file" mode.
class SoundInExport {
public:
    SoundInExport() {
        context.setSamplesPerTick(sgSamplesPerTickFromTempo(120.0));
        out = static_cast<VTSoundOut*>(pool.acquireOutput(0));
        out->setContext(&context);
        in = static_cast<VTSoundIn*>(pool.acquireInput(0));
        in->setContext(&context);
        context.connect(SGDynSigContext::Locked(context), in, 0, out, 0);
        context.connect(SGDynSigContext::Locked(context), in, 1, out, 1);
        in->useADC.setValue(false);
    }

    // The interleaved stereo samples of the export of `input`, and the input's "Duration".
    std::vector<std::int16_t> exportOf(const std::string& input, const std::string& output) {
        in->inputFile.setValue(input.c_str());
        in->openInputFile();
        EXPECT_TRUE(in->fileIsGood.value()) << input;
        duration = in->duration.value();
        VTExportSettings s;
        s.mode = VTExportMode::SoundInFile;
        s.inBars = false;
        s.preRoll = 0.0;
        s.record = kExported;
        VTWaveExport exporter(context, pool, {});
        vantrel::test::RecordingProgress progress;
        EXPECT_EQ(exporter.run(s, output, progress), VTWaveExport::Result::Completed);
        return AudioTestFiles::readWav(output).samples;
    }

    SGDynSigContext context;
    VTIOContraptionPool pool;
    VTSoundOut* out = nullptr;
    VTSoundIn* in = nullptr;
    double duration = 0.0;
    vantrel::test::RecordingMessageBox messages;
};

struct RateCase {
    const char* name;
    int rate;
    int channels;
    int format;
};

class SoundInRateExport : public ::testing::TestWithParam<RateCase> {
protected:
    AudioTestFiles::ScratchDir dir;
};

// The last frame, of both channels, louder than one step.
std::uint32_t soundingFrames(const std::vector<std::int16_t>& stereo) {
    std::uint32_t end = 0;
    for (std::uint32_t k = 0; k < stereo.size(); ++k)
        if (std::abs(int(stereo[k])) > 1) end = k / 2 + 1;
    return end;
}

}  // namespace

TEST_P(SoundInRateExport, PlaysAtItsOwnPitchAndLength) {
    const RateCase& c = GetParam();
    const std::string file =
        dir.path(std::string("sound.") + (c.format & SF_FORMAT_FLAC ? "flac" : "wav"));
    const std::string reference = dir.path("reference.wav");
    writeTestSound(file, c.format, c.channels, c.rate, int(std::lround(kSeconds * c.rate)));
    writeTestSound(reference, SF_FORMAT_WAV | SF_FORMAT_PCM_16, c.channels, 44100, int(kFrames44));

    SoundInExport wanted, got;
    const std::vector<std::int16_t> want = wanted.exportOf(reference, dir.path("want.wav"));
    const std::vector<std::int16_t> have = got.exportOf(file, dir.path("got.wav"));
    ASSERT_EQ(want.size(), 2u * kExportedFrames);
    ASSERT_EQ(have.size(), want.size());

    // Length: the same "Duration", and the file heard for as long, then silence to the end.
    EXPECT_DOUBLE_EQ(got.duration, wanted.duration);
    EXPECT_DOUBLE_EQ(got.duration, kSeconds * 1000.0);
    EXPECT_EQ(soundingFrames(want), kFrames44);
    EXPECT_NEAR(double(soundingFrames(have)), double(kFrames44), 2.0);
    for (std::size_t k = 2 * std::size_t(kFrames44); k < have.size(); ++k)
        ASSERT_EQ(have[k], 0) << "after the end, frame " << k / 2;

    // Pitch and place: frame for frame the reference's samples. A frame late, or 1 % fast,
    // would be thousands of steps off at 1323 Hz; away from the file's two cut ends the
    // conversion and the rounding leave a few.
    int worst = 0;
    double energy = 0.0, error = 0.0;
    for (std::size_t k = 0; k < have.size(); ++k) {
        const double d = double(have[k]) - want[k];
        energy += double(want[k]) * want[k];
        error += d * d;
        const std::size_t frame = k / 2;
        if (frame > 300 && frame + 300 < kFrames44) worst = std::max(worst, int(std::fabs(d)));
    }
    EXPECT_LE(worst, 4);
    EXPECT_LT(error / energy, 1e-6);
    // A mono file plays on both sides alike; a stereo file keeps its channels, the right one
    // at its own, lower level.
    double left = 0.0, right = 0.0;
    for (std::size_t f = 0; f < kFrames44; ++f) {
        left += double(have[2 * f]) * have[2 * f];
        right += double(have[2 * f + 1]) * have[2 * f + 1];
    }
    const double level = c.channels == 1 ? 1.0 : (0.55 / 0.7) * (0.55 / 0.7);
    EXPECT_NEAR(right / left, level, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SoundInRateExport,
    ::testing::Values(RateCase{"wav16_48000_mono", 48000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                      RateCase{"wav16_48000_stereo", 48000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                      RateCase{"wav16_22050_mono", 22050, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                      RateCase{"wav16_22050_stereo", 22050, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                      RateCase{"flac24_96000_stereo", 96000, 2, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
                      RateCase{"wav16_32000_mono", 32000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16}),
    [](const auto& info) { return std::string(info.param.name); });

// The file the program has always played: exported sample for sample as stored.
TEST(SoundInRateExport44100, ASixteenBitFileAtTheGraphsRateIsExportedAsStored) {
    AudioTestFiles::ScratchDir dir;
    const std::string file = dir.path("plain.wav");
    writeTestSound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, int(kFrames44));
    std::vector<std::int16_t> stored(2 * std::size_t(kFrames44));
    SF_INFO info{};
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    ASSERT_NE(sf, nullptr);
    ASSERT_EQ(sf_readf_short(sf, stored.data(), kFrames44), sf_count_t(kFrames44));
    sf_close(sf);

    SoundInExport exporter;
    const std::vector<std::int16_t> have = exporter.exportOf(file, dir.path("out.wav"));
    ASSERT_EQ(have.size(), 2u * kExportedFrames);
    for (std::size_t k = 0; k < have.size(); ++k) {
        // Through the graph as floats and back, the way it always went.
        const std::int16_t want = k < stored.size()
                                      ? VTSampleConversion::floatToSample16(
                                            VTSampleConversion::sample16ToFloat(stored[k]))
                                      : 0;
        ASSERT_EQ(have[k], want) << k;
    }
}
