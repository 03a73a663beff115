// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

// Sound files for the tests of the players and readers, written through libsndfile in any
// format it writes, so a file of one format can be compared with the 16-bit WAV of the same
// sound.
namespace vantrel::test {

// Channel c at frame f of a file at `rate`: two tones (441 and 1323 Hz), each channel at its own
// level so that a mix-up shows. Counted in seconds, so files at different rates hold the same
// sound.
inline double testSound(int frame, int channel, int rate) {
    const double t = double(frame) / rate;
    return (0.7 - 0.15 * channel) *
           (0.6 * std::sin(2 * M_PI * 441.0 * t) + 0.3 * std::sin(2 * M_PI * 1323.0 * t));
}

// Writes `frames` frames of testSound in `format` (SF_FORMAT_...).
inline void writeTestSound(const std::string& file, int format, int channels, int rate,
                           int frames) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr) << " for " << file;
    std::vector<double> samples(std::size_t(frames) * channels);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[std::size_t(f) * channels + c] = testSound(f, c, rate);
    ASSERT_EQ(sf_writef_double(sf, samples.data(), frames), frames);
    sf_close(sf);
}

}  // namespace vantrel::test
