// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wave/VTOutputFormat.h"

struct sf_private_tag;
struct soxr;

// Writes a render's interleaved float frames at the graph's 44100 Hz into a file of any
// VTOutputFormat through libsndfile, on the render's thread (never the audio thread). Another
// rate is made by libsoxr's high-quality recipe as the last step, before the samples are
// reduced to 16 or 24 bits (cut toward zero, or with TPDF dither) or kept as 32-bit float,
// values beyond full scale included.
class VTSoundFileWriter {
public:
    // `ditherSeed`: where the dither's generator starts, so that a seeded render repeats.
    VTSoundFileWriter(const std::string& fileName, const VTOutputFormat& format, int channels,
                      std::uint32_t ditherSeed);
    ~VTSoundFileWriter();
    VTSoundFileWriter(const VTSoundFileWriter&) = delete;
    VTSoundFileWriter& operator=(const VTSoundFileWriter&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // libsndfile's or libsoxr's words when something failed.
    const std::string& error() const { return error_; }

    // `frames` frames at 44100 Hz; false when the file refused them.
    bool write(const float* frames, std::uint32_t count);
    // Sends what the rate converter still holds and closes the file; false when that failed.
    bool finish();

private:
    bool put(const float* frames, std::size_t count);
    std::int32_t quantised(float x);
    bool fail(const std::string& why);

    VTOutputFormat format_;
    int channels_;
    sf_private_tag* file_ = nullptr;
    soxr* soxr_ = nullptr;
    std::vector<float> converted_;
    std::vector<std::int32_t> ints_;
    std::uint32_t ditherState_;
    std::string error_;
};
