// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/samples/VTSample16.h"

#include <algorithm>
#include <utility>

#include "signal/SGConstants.h"
#include "wave/VTSoundFileReader.h"
#include "wave/VTWaveFileInfo.h"

// Only the frame count and format are reset; the buffer and its capacity stay, so a later load
// that fits reuses them without allocating.
void VTSample16::clear() {
    frames_ = 0;
    stereo_ = false;
    rateFactor_ = 1.0;
}

// Capacity travels with the buffer, so each object's capacity_ keeps describing its own data_.
void VTSample16::swap(VTSample16& other) noexcept {
    data_.swap(other.data_);
    std::swap(capacity_, other.capacity_);
    std::swap(frames_, other.frames_);
    std::swap(stereo_, other.stereo_);
    std::swap(rateFactor_, other.rateFactor_);
}

bool VTSample16::load(const std::string& path) {
    clear();
    if (path.empty()) return false;
    VTWaveFileInfo info;
    VTSoundFileReader reader;
    if (!reader.open(path, info) || info.channels == 0) return false;
    // A file of 1,000,000 frames keeps its first 661500.
    const std::uint32_t frames = std::min(info.frames, kMaxFrames);
    // Files with more than two channels keep one, so a 6-channel file of 1000 frames uses 1000
    // samples.
    const std::size_t used = std::size_t{frames} * (info.channels == 2 ? 2 : 1);
    if (capacity_ < used + kGuardSamples) {
        data_ = std::make_unique<std::int16_t[]>(used + kGuardSamples);  // zeroed
        capacity_ = used + kGuardSamples;
    } else {
        // A reused buffer may hold guard samples written after an earlier load, so they are zeroed
        // again here.
        std::fill_n(data_.get() + used, kGuardSamples, std::int16_t{0});
    }
    // On a failed read, frames_ stays 0 from clear(), which leaves no sound.
    if (!readFrames(reader, info.channels, frames)) return false;
    stereo_ = info.channels == 2;
    rateFactor_ = info.sampleRate / SGSampleRate;
    frames_ = frames;
    return true;
}

bool VTSample16::readFrames(VTSoundFileReader& reader, std::uint32_t fileChannels,
                            std::uint32_t frames) {
    // Read through a small buffer of whole frames, keeping one channel of files that have more
    // than two.
    const std::uint32_t kept = fileChannels == 2 ? 2 : 1;
    std::int16_t samples[4096];
    // With more channels than the buffer holds, framesPerRead would be 0 and the loop below would
    // never advance.
    if (fileChannels > sizeof samples / sizeof samples[0]) return false;
    // For stereo this gives 2048 frames per read; for 6 channels, 682 frames (4092 samples).
    const std::uint32_t framesPerRead =
        static_cast<std::uint32_t>(sizeof samples / sizeof samples[0]) / fileChannels;
    std::int16_t* d = data_.get();
    std::uint32_t done = 0;
    while (done < frames) {
        const std::uint32_t n = std::min(framesPerRead, frames - done);
        if (reader.read(samples, n) != n) return false;
        for (std::uint32_t k = 0; k < n; ++k)
            for (std::uint32_t c = 0; c < kept; ++c) *d++ = samples[k * fileChannels + c];
        done += n;
    }
    return true;
}
