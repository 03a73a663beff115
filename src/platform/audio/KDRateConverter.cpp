// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/KDRateConverter.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>

KDRateConverter::KDRateConverter(double inputRate, double outputRate, int channels,
                                 int maxInputFrames)
    : inputRate_(inputRate),
      outputRate_(outputRate),
      channels_(std::max(channels, 1)),
      maxInput_(std::max(maxInputFrames, 1)),
      // What a chunk gives plus what the filter may still hold back from the chunk before.
      maxOutput_(static_cast<int>(std::ceil(maxInput_ * outputRate / inputRate)) + 64) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_LQ, 0);
    // The low-quality recipe is 16-bit clean with a wider roll-off, and it withholds only about
    // half a millisecond when converting up; the medium one withholds nearly 20 ms, too much to
    // play live. Smaller transforms than libsoxr's default halve what a conversion down holds
    // back at its worst (about 5 ms instead of 10). One thread: the audio thread must not hand
    // work to a pool.
    soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    runtime.log2_min_dft_size = 8;
    soxr_error_t err = nullptr;
    soxr_ = soxr_create(inputRate, outputRate, static_cast<unsigned>(channels_), &err, &io,
                        &quality, &runtime);
    if (err) {
        error_ = err;
        if (soxr_) soxr_delete(soxr_);
        soxr_ = nullptr;
        return;
    }
    WarmUp();
}

void KDRateConverter::WarmUp() {
    // libsoxr sizes its filters on first use and grows its queues to the most they ever held.
    // Chunks of every size from the largest down, each size long enough for the queues to reach
    // their peak, keep that off the audio thread. The silence left behind only fills the delay
    // line, which it would hold anyway.
    std::vector<float> in(static_cast<std::size_t>(maxInput_) * channels_, 0.0f);
    std::vector<float> out(static_cast<std::size_t>(maxOutput_) * channels_, 0.0f);
    for (int size = maxInput_; size >= 1; size /= 2) {
        const int calls = 4 * maxInput_ / size + 64;
        for (int k = 0; k < calls; ++k) Process(in.data(), std::max(size - k % 3, 1), out.data());
        if (size < 16) break;
    }
}

KDRateConverter::~KDRateConverter() {
    if (soxr_) soxr_delete(soxr_);
}

int KDRateConverter::Process(const float* in, int frames, float* out) {
    if (!soxr_) return 0;
    std::size_t used = 0, made = 0;
    soxr_process(soxr_, in, static_cast<std::size_t>(std::min(frames, maxInput_)), &used, out,
                 static_cast<std::size_t>(maxOutput_), &made);
    return static_cast<int>(made);
}

double KDRateConverter::DelayFrames() const { return soxr_ ? soxr_delay(soxr_) : 0.0; }
