// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

struct soxr;

// Converts interleaved float frames from one sample rate to another, as a stream, at the
// boundary between the graph's 44100 Hz and a device or sound server that runs at another rate.
// libsoxr's low-latency recipe: 16-bit clean, with a delay of about half a millisecond going up
// and at most about 5 ms going down. Everything it needs is reserved when it is made; Process
// then neither allocates nor locks (the audio thread calls it).
class KDRateConverter {
public:
    // maxInputFrames: the most frames one Process call is given.
    KDRateConverter(double inputRate, double outputRate, int channels, int maxInputFrames);
    ~KDRateConverter();
    KDRateConverter(const KDRateConverter&) = delete;
    KDRateConverter& operator=(const KDRateConverter&) = delete;

    // False, with libsoxr's words in error(), when the converter could not be made.
    bool ok() const { return soxr_ != nullptr; }
    const std::string& error() const { return error_; }

    double inputRate() const { return inputRate_; }
    double outputRate() const { return outputRate_; }
    int channels() const { return channels_; }
    // The most frames one Process call of maxInputFrames can give.
    int maxOutputFrames() const { return maxOutput_; }

    // Audio thread. Converts `frames` frames (at most maxInputFrames) and returns how many output
    // frames were written to `out`, which has room for maxOutputFrames().
    int Process(const float* in, int frames, float* out);
    // Audio thread: the frames, at the output rate, that went in but have not come out yet.
    double DelayFrames() const;

private:
    void WarmUp();

    soxr* soxr_ = nullptr;
    std::string error_;
    double inputRate_;
    double outputRate_;
    int channels_;
    int maxInput_;
    int maxOutput_;
};
