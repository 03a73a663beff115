// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave/VTSoundFileWriter.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>

#include "signal/SGConstants.h"

namespace {

int sndfileFormat(const VTOutputFormat& f) {
    // WAV is the container unless FLAC or AIFF is chosen; the result joins the container and
    // sample codes.
    int major = SF_FORMAT_WAV;
    if (f.container == VTOutputFormat::Container::Flac) major = SF_FORMAT_FLAC;
    if (f.container == VTOutputFormat::Container::Aiff) major = SF_FORMAT_AIFF;
    switch (f.sample) {
        case VTOutputFormat::Sample::Int16: return major | SF_FORMAT_PCM_16;
        case VTOutputFormat::Sample::Int24: return major | SF_FORMAT_PCM_24;
        case VTOutputFormat::Sample::Float32: return major | SF_FORMAT_FLOAT;
    }
    // Reached only for a value outside the enumeration, which then writes 16-bit samples.
    return major | SF_FORMAT_PCM_16;
}

}  // namespace

VTSoundFileWriter::VTSoundFileWriter(const std::string& fileName, const VTOutputFormat& format,
                                     int channels, std::uint32_t ditherSeed)
    : format_(format), channels_(channels), ditherState_(ditherSeed ? ditherSeed : 1u) {
    // A refused format is reported before any file is created.
    if (!format.problem().empty()) {
        fail(format.problem());
        return;
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(format.rate);
    info.channels = channels;
    info.format = sndfileFormat(format);
    file_ = sf_open(fileName.c_str(), SFM_WRITE, &info);
    if (!file_) {
        // With a null handle sf_strerror describes why the last open failed.
        fail(sf_strerror(nullptr));
        return;
    }
    // Samples arrive at SGSampleRate; another output rate goes through a soxr converter from that
    // rate to format.rate, interleaved 32-bit floats in and out.
    if (format.rate != static_cast<std::uint32_t>(SGSampleRate)) {
        soxr_error_t why = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        soxr_ = soxr_create(SGSampleRate, format.rate, static_cast<unsigned>(channels), &why, &io,
                            &quality, nullptr);
        if (!soxr_) {
            fail(why ? why : "the rate converter could not be made");
            // With file_ null, write and finish then return false.
            sf_close(file_);
            file_ = nullptr;
        }
    }
}

VTSoundFileWriter::~VTSoundFileWriter() {
    if (soxr_) soxr_delete(soxr_);
    if (file_) sf_close(file_);
}

bool VTSoundFileWriter::fail(const std::string& why) {
    // Only the first error is kept, so the message names the first failure.
    if (error_.empty()) error_ = why;
    return false;
}

bool VTSoundFileWriter::write(const float* frames, std::uint32_t count) {
    if (!file_) return false;
    if (!soxr_) return put(frames, count);
    // The converter gives out at most 8192 frames per call.
    const std::size_t room = 8192;
    converted_.resize(room * std::size_t(channels_));
    std::size_t used = 0;
    // The converter takes what it has room to give out for; the rest goes in on the next turn.
    while (used < count) {
        std::size_t taken = 0, done = 0;
        if (soxr_error_t why = soxr_process(soxr_, frames + used * std::size_t(channels_),
                                            count - used, &taken, converted_.data(), room, &done))
            return fail(why);
        if (!put(converted_.data(), done)) return false;
        // A turn that neither takes nor gives would loop for ever, so it is reported as a failure.
        if (taken == 0 && done == 0) return fail("the rate converter stalled");
        used += taken;
    }
    return true;
}

bool VTSoundFileWriter::finish() {
    if (!file_) return false;
    bool ok = true;
    if (soxr_) {
        // An empty input tells the converter the stream has ended; it then gives its tail.
        converted_.resize(std::size_t(4096) * std::size_t(channels_));
        for (;;) {
            std::size_t done = 0;
            if (soxr_error_t why =
                    soxr_process(soxr_, nullptr, 0, nullptr, converted_.data(), 4096, &done)) {
                ok = fail(why);
                break;
            }
            // No more frames means the converter's tail has been written in full.
            if (done == 0) break;
            if (!put(converted_.data(), done)) {
                ok = false;
                break;
            }
        }
    }
    // Any write error so far is then read from sf_error.
    sf_write_sync(file_);
    if (sf_error(file_) != SF_ERR_NO_ERROR) ok = fail(sf_strerror(file_));
    // sf_close gives 0 on success.
    if (sf_close(file_) != 0) ok = fail("the file could not be closed");
    file_ = nullptr;
    return ok;
}

bool VTSoundFileWriter::put(const float* frames, std::size_t count) {
    // Nothing to write: no call to libsndfile and no buffer resize.
    if (count == 0) return true;
    const std::size_t samples = count * std::size_t(channels_);
    sf_count_t written = 0;
    if (format_.isFloat()) {
        written = sf_writef_float(file_, frames, static_cast<sf_count_t>(count));
    } else {
        ints_.resize(samples);
        // Samples are quantised in stream order, so the dither sequence follows the seed from the
        // first sample.
        for (std::size_t k = 0; k < samples; ++k) ints_[k] = quantised(frames[k]);
        written = sf_writef_int(file_, ints_.data(), static_cast<sf_count_t>(count));
    }
    if (written != static_cast<sf_count_t>(count)) return fail(sf_strerror(file_));
    return true;
}

// A sample as libsndfile's 32-bit integers carry it: the 16 or 24 bits in the top of the word.
// Without dither the value is cut toward zero and kept within ±(full scale − 1 step), as the
// 16-bit renders always were; with it, a triangular dither of one step is added and the sum
// rounded.
std::int32_t VTSoundFileWriter::quantised(float x) {
    const bool sixteen = format_.sample == VTOutputFormat::Sample::Int16;
    // Scale is full scale minus one step at 16 or 24 bits; the shift puts those bits at the top of
    // the word: 0.5 at 16 bits gives 16383.5, cut to 16383, written as 16383 × 65536.
    const double scale = sixteen ? 32767.0 : 8388607.0;
    const int shift = sixteen ? 16 : 8;
    double v = double(x) * scale;
    if (format_.dither == VTOutputFormat::Dither::Tpdf) {
        auto uniform = [this] {
            ditherState_ ^= ditherState_ << 13;
            ditherState_ ^= ditherState_ >> 17;
            ditherState_ ^= ditherState_ << 5;
            // A xorshift32 step, divided by 2^32 so the value lies in [0, 1).
            return double(ditherState_) * (1.0 / 4294967296.0);
        };
        // The difference of two uniform values is triangular over (-1, 1); adding 0.5 and flooring
        // rounds the sum to the nearest step.
        v = std::floor(v + uniform() - uniform() + 0.5);
    } else {
        v = std::trunc(v);
    }
    // A NaN input survives floor and trunc, so it is turned into silence before the clamp.
    if (std::isnan(v)) v = 0.0;
    // The clamp to ±scale means -32768 is never written at 16 bits.
    v = std::clamp(v, -scale, scale);
    // Multiplying instead of shifting keeps a negative value well defined; 32767 × 65536 and
    // 8388607 × 256 both fit in 32 bits.
    return static_cast<std::int32_t>(v) * (1 << shift);
}
