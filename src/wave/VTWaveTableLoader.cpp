// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave/VTWaveTableLoader.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "signal/SGConstants.h"
#include "wave/VTSoundFileReader.h"
#include "wave/VTSampleConversion.h"

namespace {

// Maps a 16-bit sample onto [-1, 1): -32768 becomes -1.0 and 32767 just under 1.0.
constexpr double kScale = 1.0 / 32768.0;

// Reads the first `frames` frames of interleaved 16-bit samples; what the file does not hold
// reads as zero.
std::vector<std::int16_t> readFrames(const std::string& fileName, std::uint64_t frames,
                                     std::uint32_t channels) {
    // Zeroed up front, so a file that fails to open, has another channel count or holds fewer
    // frames leaves silence in the missing part.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * channels), 0);
    VTSoundFileReader reader;
    VTWaveFileInfo info;
    if (reader.open(fileName, info) && info.channels == channels)
        reader.read(samples.data(), static_cast<std::uint32_t>(frames));
    return samples;
}

void loadResampled(float* table, std::uint32_t size, const std::string& fileName,
                   const VTWaveFileInfo& info, double r) {
    // Frames to read: enough to span `size` entries at step r, plus two for the last interpolation
    // partner. For example, size 1000 and r 0.5 give 500 + 2 = 502, then capped at the file's
    // length.
    std::uint64_t c = static_cast<std::uint64_t>(std::trunc(double(size) * r)) + 2;
    c = std::min<std::uint64_t>(c, info.frames);
    std::vector<std::int16_t> s = readFrames(fileName, c, info.channels);
    // Entries filled are as many as the c frames span at step r, at most `size`. With c 502 and r
    // 0.5 that is 1004, so 1000.
    std::uint64_t m =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(std::trunc(double(c) / r)), size);
    bool stereo = info.channels == 2;
    double t = 0.0;
    for (std::uint64_t j = 0; j < m; ++j, t += r) {
        // The sum of many steps may drift past the last frame read; it is its own partner.
        std::uint64_t i = std::min<std::uint64_t>(static_cast<std::uint64_t>(t), c - 1);
        std::uint64_t i1 = std::min<std::uint64_t>(i + 1, c - 1);
        // When i was clamped, i1 equals i, so the size of f no longer matters.
        double f = t - double(i);
        if (stereo) {
            double l0 = s[2 * i], l1 = s[2 * i1], r0 = s[2 * i + 1], r1 = s[2 * i1 + 1];
            // Each side is interpolated on its own, then the two are summed and scaled by the
            // stereo mix gain.
            table[j] = static_cast<float>((l0 + (l1 - l0) * f + r0 + (r1 - r0) * f) * kScale *
                                          double(VTSampleConversion::kStereoMixGain));
        } else {
            double s0 = s[i], s1 = s[i1];
            table[j] = static_cast<float>((s0 + (s1 - s0) * f) * kScale);
        }
    }
    // Runs through table[size], the guard entry, hence size + 1.
    std::fill(table + m, table + size + 1, 0.0f);
}

void loadAtSystemRate(float* table, std::uint32_t size, const std::string& fileName,
                      const VTWaveFileInfo& info) {
    // At equal rates, frames are copied one to one, at most `size` of them.
    std::uint32_t m = std::min(info.frames, size);
    std::vector<std::int16_t> s = readFrames(fileName, m, info.channels);
    using VTSampleConversion::sample16ToFloat;
    if (info.channels == 2) {
        for (std::uint32_t j = 0; j < m; ++j)
            table[j] = (sample16ToFloat(s[2 * j]) + sample16ToFloat(s[2 * j + 1])) *
                       VTSampleConversion::kStereoMixGain;
    } else {
        for (std::uint32_t j = 0; j < m; ++j) table[j] = sample16ToFloat(s[j]);
    }
    std::fill(table + m, table + size + 1, 0.0f);
}

}  // namespace

bool loadWaveIntoTable(float* table, std::uint32_t size, const std::string& fileName,
                       VTWaveFileInfo& info) {
    if (!probeWaveFile(fileName, info)) return false;
    // With no mix defined, the whole table, guard included, is zeroed, yet the load still reports
    // success.
    if (info.channels != 1 && info.channels != 2) {
        std::fill(table, table + size + 1, 0.0f);
        return true;
    }
    // r is file frames per table entry; exactly 1.0 takes the direct copy without interpolation.
    double r = info.sampleRate / SGSampleRate;
    if (r != 1.0)
        loadResampled(table, size, fileName, info, r);
    else
        loadAtSystemRate(table, size, fileName, info);
    return true;
}
