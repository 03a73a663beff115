// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class VTSoundFileReader;

// A sound file's 16-bit samples held in memory (interleaved when stereo), for the players that
// read them sample by sample. A file longer than the longest sound a player takes is cut.
//
// The buffer is made by the first load that needs it, sized to that file, and kept for later
// loads that fit: a player without a file holds none (a patch of many players opens quickly
// and small), and the audio thread only ever swaps in sounds the loader thread has read.
//
// Mono and stereo files keep their channels; a 16-bit WAV file with more channels plays its
// first channel as a mono sound, any other file its first two (VTSoundFileReader).
class VTSample16 {
public:
    static constexpr std::uint32_t kMaxFrames = 661500;
    // Samples kept after the last frame, for the players' interpolation guards.
    static constexpr std::uint32_t kGuardSamples = 4;

    VTSample16() = default;
    VTSample16(const VTSample16&) = delete;
    VTSample16& operator=(const VTSample16&) = delete;

    // Discards the present sound and reads the file at `path` (already resolved). A file that
    // cannot be probed or read leaves no sound (frames 0) and gives false. The guard samples
    // after the last frame read as 0 until a player sets them.
    bool load(const std::string& path);
    void clear();
    // Exchanges the two sounds without copying or allocating (a loaded sound swapped into play).
    void swap(VTSample16& other) noexcept;

    // Null until a file has been read.
    const std::int16_t* data() const { return data_.get(); }
    std::int16_t* data() { return data_.get(); }
    std::uint32_t frames() const { return frames_; }
    bool isStereo() const { return stereo_; }
    std::uint32_t channels() const { return stereo_ ? 2 : 1; }
    // File sample rate / system sample rate.
    double rateFactor() const { return rateFactor_; }

private:
    bool readFrames(VTSoundFileReader& reader, std::uint32_t fileChannels, std::uint32_t frames);

    std::unique_ptr<std::int16_t[]> data_;
    std::size_t capacity_ = 0;  // samples in data_, guard samples included
    std::uint32_t frames_ = 0;
    bool stereo_ = false;
    double rateFactor_ = 1.0;
};
