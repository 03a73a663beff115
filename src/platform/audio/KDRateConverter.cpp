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
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ | SOXR_MINIMUM_PHASE, 0);
    // One thread: the audio thread must not hand work to a pool.
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t err = nullptr;
    soxr_ = soxr_create(inputRate, outputRate, static_cast<unsigned>(channels_), &err, &io,
                        &quality, &runtime);
    if (err) {
        error_ = err;
        if (soxr_) soxr_delete(soxr_);
        soxr_ = nullptr;
        return;
    }
    // libsoxr sizes its filters and queues on first use; a few silent chunks of the largest
    // size now keep that off the audio thread. The silence they leave behind only fills the
    // filter's delay line, which it would hold anyway.
    std::vector<float> in(static_cast<std::size_t>(maxInput_) * channels_, 0.0f);
    std::vector<float> out(static_cast<std::size_t>(maxOutput_) * channels_ * 4, 0.0f);
    for (int k = 0; k < 4; ++k) {
        std::size_t used = 0, made = 0;
        soxr_process(soxr_, in.data(), static_cast<std::size_t>(maxInput_), &used, out.data(),
                     static_cast<std::size_t>(maxOutput_) * 4, &made);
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
