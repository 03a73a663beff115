// SPDX-License-Identifier: GPL-3.0-or-later
// The WAV probe and loader: any bytes as a sound file. A good probe of a 16-bit PCM WAV must
// describe sample data that lies inside the file, and the loaded table must hold samples within full scale (twice
// the stereo mix gain, for a stereo file whose channels are both at full scale).
#include <cmath>
#include <string>
#include <vector>

#include "VTFuzzHarness.h"
#include "wave/VTSampleConversion.h"
#include "wave/VTWaveFileInfo.h"
#include "wave/VTWaveTableLoader.h"

namespace {

constexpr std::uint32_t kTableSize = 4096;

void checkInfo(const VTWaveFileInfo& info, std::size_t fileSize) {
    const std::uint64_t end =
        std::uint64_t(info.dataOffset) + std::uint64_t(info.frames) * info.channels * 2;
    // A decoded file's frames are libsndfile's count, in whatever coding the file has; only
    // 16-bit PCM, read as stored, must lie where the probe says.
    if (!info.decoded && end > fileSize)
        VTFuzzHarness::fail("the probe's sample data ends at byte " + std::to_string(end) +
                            " of a file of " + std::to_string(fileSize));
    if (!(info.sampleRate > 0.0) || !std::isfinite(info.sampleRate) || info.channels == 0)
        VTFuzzHarness::fail("a good probe with rate " + std::to_string(info.sampleRate) +
                            " and " + std::to_string(info.channels) + " channels");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VTFuzzHarness::prepareProgram();
    static const std::string path = VTFuzzHarness::scratchFile("in.wav");
    VTFuzzHarness::writeFile(path, data, size);

    VTWaveFileInfo info;
    if (probeWaveFile(path, info) != info.isGood)
        VTFuzzHarness::fail("the probe's result and isGood differ");
    if (info.isGood) checkInfo(info, size);

    std::vector<float> table(kTableSize + 1, 0.5f);
    VTWaveFileInfo loaded;
    if (!loadWaveIntoTable(table.data(), kTableSize, path, loaded)) return 0;
    if (!loaded.isGood) VTFuzzHarness::fail("a table was loaded from a file that is not good");
    const float fullScale = loaded.channels == 2 ? 2.0f * VTSampleConversion::kStereoMixGain : 1.0f;
    for (std::uint32_t i = 0; i <= kTableSize; ++i)
        if (!(std::fabs(table[i]) <= fullScale))
            VTFuzzHarness::fail("table entry " + std::to_string(i) + " is " +
                                std::to_string(table[i]));
    return 0;
}
