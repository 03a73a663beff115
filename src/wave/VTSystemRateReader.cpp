// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave/VTSystemRateReader.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "signal/SGConstants.h"

namespace {

// Frames decoded, and converted, at a time.
constexpr std::uint32_t kChunkFrames = 4096;
// How far before a seek the converter starts, at the graph's rate: more than the high-quality
// filter's reach, so it has settled by the frame asked for.
constexpr std::uint64_t kSeekLeadFrames = 4096;
// Rates whose common step is longer than this many file frames (a rate like 44101 Hz) start a
// seek on the nearest file frame instead, within half a frame of the place asked for.
constexpr std::uint64_t kMaxSeekStep = 65536;

}  // namespace

VTSystemRateReader::~VTSystemRateReader() {
    if (soxr_) soxr_delete(soxr_);
}

bool VTSystemRateReader::open(const std::string& fileName, VTWaveFileInfo& info) {
    if (soxr_) soxr_delete(soxr_);
    soxr_ = nullptr;
    if (!file_.open(fileName, info)) return false;
    fileRate_ = info.sampleRate;
    channels_ = info.channels;
    length_ = info.frames;
    position_ = 0;
    if (info.sampleRate == SGSampleRate || info.channels == 0) return true;
    if (!makeConverter(info)) return false;
    // The length in seconds kept, counted in frames of the graph's rate.
    const double converted = std::round(double(info.frames) * SGSampleRate / info.sampleRate);
    length_ = static_cast<std::uint64_t>(std::min(converted, double(UINT32_MAX)));
    info.frames = static_cast<std::uint32_t>(length_);
    info.sampleRate = SGSampleRate;
    return restartAt(0);
}

bool VTSystemRateReader::makeConverter(const VTWaveFileInfo& fileInfo) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    // One thread: the reading thread is the one that asked.
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t why = nullptr;
    soxr_ = soxr_create(fileInfo.sampleRate, SGSampleRate, fileInfo.channels, &why, &io, &quality,
                        &runtime);
    if (why || !soxr_) {
        if (soxr_) soxr_delete(soxr_);
        soxr_ = nullptr;
        return false;
    }
    in_.assign(std::size_t{kChunkFrames} * channels_, 0.0f);
    out_.assign(std::size_t{kChunkFrames} * channels_, 0.0f);
    findSeekSteps();
    return true;
}

void VTSystemRateReader::findSeekSteps() {
    stepIn_ = stepOut_ = 0;
    const double rate = std::floor(fileRate_);
    const auto system = static_cast<std::uint64_t>(SGSampleRate);
    if (rate != fileRate_ || rate < 1.0 || rate > 1.0e9) return;
    const auto whole = static_cast<std::uint64_t>(rate);
    const std::uint64_t common = std::gcd(whole, system);
    if (whole / common > kMaxSeekStep) return;
    stepIn_ = whole / common;
    stepOut_ = system / common;
}

bool VTSystemRateReader::seekFrame(std::uint64_t frame) {
    if (!soxr_) {
        position_ = std::min(frame, length_);
        return file_.seekFrame(frame);
    }
    return restartAt(frame);
}

bool VTSystemRateReader::restartAt(std::uint64_t frame) {
    position_ = std::min(frame, length_);
    soxr_clear(soxr_);
    inCount_ = inAt_ = 0;
    inputEnded_ = false;
    // A seek gives the same samples whatever was read before it.
    dither_.restart();
    const std::uint64_t lead = position_ > kSeekLeadFrames ? position_ - kSeekLeadFrames : 0;
    std::uint64_t fileStart = 0;
    double outStart = 0.0;
    if (stepIn_ != 0) {
        const std::uint64_t steps = lead / stepOut_;
        fileStart = steps * stepIn_;
        outStart = double(steps * stepOut_);
    } else {
        fileStart = static_cast<std::uint64_t>(std::floor(double(lead) * fileRate_ / SGSampleRate));
        outStart = double(fileStart) * SGSampleRate / fileRate_;
    }
    skip_ = static_cast<std::uint64_t>(std::max(0.0, std::round(double(position_) - outStart)));
    return file_.seekFrame(fileStart);
}

std::uint32_t VTSystemRateReader::read(std::int16_t* into, std::uint32_t frames) {
    if (!soxr_) {
        const std::uint32_t got = file_.read(into, frames);
        position_ += got;
        return got;
    }
    if (!skipAhead()) return 0;
    const auto wanted =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, length_ - position_));
    std::uint32_t done = 0;
    while (done < wanted) {
        const std::uint32_t n = std::min(kChunkFrames, wanted - done);
        const std::uint32_t got = convert(out_.data(), n);
        for (std::size_t k = 0; k < std::size_t{got} * channels_; ++k)
            *into++ = dither_.toSixteen(out_[k]);
        done += got;
        if (got < n) break;
    }
    position_ += done;
    return done;
}

// Drops the converted frames before the place a seek asked for; false when the file ended first.
bool VTSystemRateReader::skipAhead() {
    while (skip_ > 0) {
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(skip_, kChunkFrames));
        const std::uint32_t got = convert(out_.data(), n);
        skip_ -= got;
        if (got < n) return false;
    }
    return true;
}

// Converts up to `frames` frames into `out`, decoding as the converter asks; at the end of the
// file the converter gives out what it still holds. Fewer frames only at the end.
std::uint32_t VTSystemRateReader::convert(float* out, std::uint32_t frames) {
    std::uint32_t made = 0;
    int idle = 0;
    while (made < frames) {
        if (inAt_ == inCount_ && !inputEnded_) {
            inCount_ = file_.readFloat(in_.data(), kChunkFrames);
            inAt_ = 0;
            inputEnded_ = inCount_ == 0;
        }
        // No input (a null pointer) tells the converter the stream has ended.
        const float* in = inputEnded_ ? nullptr : in_.data() + std::size_t{inAt_} * channels_;
        std::size_t used = 0, done = 0;
        if (soxr_process(soxr_, in, inCount_ - inAt_, &used, out + std::size_t{made} * channels_,
                         frames - made, &done))
            break;
        inAt_ += static_cast<std::uint32_t>(used);
        made += static_cast<std::uint32_t>(done);
        // A converter that takes and gives nothing more has given all it had.
        idle = used == 0 && done == 0 ? idle + 1 : 0;
        if (idle > (inputEnded_ ? 0 : 2)) break;
    }
    return made;
}
