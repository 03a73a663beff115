// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave/VTSoundFileReader.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace {

// Frames decoded at a time.
constexpr std::uint32_t kChunkFrames = 4096;
// Every file's dither starts from the same state, so a load is the same every time.
constexpr std::uint32_t kDitherSeed = 0x9E3779B9u;

}  // namespace

std::vector<std::string> VTSoundFileReader::readableExtensions() {
    std::vector<std::string> extensions = {"wav"};
    auto add = [&extensions](const std::string& e) {
        if (!e.empty() && std::find(extensions.begin(), extensions.end(), e) == extensions.end())
            extensions.push_back(e);
    };
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int k = 0; k < count; ++k) {
        SF_FORMAT_INFO format{};
        format.format = k;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &format, sizeof format) != 0) continue;
        if (format.extension) add(format.extension);
        // The usual spellings that libsndfile's list leaves out.
        if ((format.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF) add("aif");
        if ((format.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG) {
            add("oga");
            add("opus");
        }
    }
    return extensions;
}

VTSoundFileReader::VTSoundFileReader() = default;

VTSoundFileReader::~VTSoundFileReader() {
    if (sndfile_) sf_close(sndfile_);
}

bool VTSoundFileReader::open(const std::string& fileName, VTWaveFileInfo& info) {
    if (sndfile_) sf_close(sndfile_);
    sndfile_ = nullptr;
    riff_.reset();
    if (!probeWaveFile(fileName, info)) return false;
    info_ = info;
    ditherState_ = kDitherSeed;
    if (!info.decoded) {
        auto file = std::make_unique<VTRiffFile>();
        if (!file->open(fileName, VTRiffFile::Mode::Read) || !file->seek(info.dataOffset))
            return false;
        riff_ = std::move(file);
        return true;
    }
    SF_INFO sf{};
    sndfile_ = sf_open(fileName.c_str(), SFM_READ, &sf);
    if (!sndfile_) return false;
    // The probe and this open may see different files if it changed between them.
    if (static_cast<std::uint32_t>(sf.channels) != info.fileChannels) {
        sf_close(sndfile_);
        sndfile_ = nullptr;
        return false;
    }
    const std::size_t samples = std::size_t{kChunkFrames} * info.fileChannels;
    if (info.widerThan16)
        floats_.assign(samples, 0.0f);
    else
        shorts_.assign(samples, 0);
    return true;
}

bool VTSoundFileReader::isOpen() const { return riff_ != nullptr || sndfile_ != nullptr; }

bool VTSoundFileReader::seekFrame(std::uint64_t frame) {
    frame = std::min<std::uint64_t>(frame, info_.frames);
    if (riff_) return riff_->seek(info_.dataOffset + frame * info_.channels * 2);
    if (sndfile_) return sf_seek(sndfile_, static_cast<sf_count_t>(frame), SEEK_SET) >= 0;
    return false;
}

std::uint32_t VTSoundFileReader::read(std::int16_t* into, std::uint32_t frames) {
    if (riff_) return readStored(into, frames);
    if (sndfile_) return readDecoded(into, frames);
    return 0;
}

// The stored little-endian samples, assembled whatever the host's byte order.
std::uint32_t VTSoundFileReader::readStored(std::int16_t* into, std::uint32_t frames) {
    const std::uint32_t frameBytes = info_.channels * 2;
    std::uint8_t bytes[8192];
    const std::uint32_t framesPerRead = std::max<std::uint32_t>(1, sizeof bytes / frameBytes);
    if (frameBytes > sizeof bytes) return 0;
    std::uint32_t done = 0;
    while (done < frames) {
        const std::uint32_t n = std::min(framesPerRead, frames - done);
        const std::size_t got = riff_->read(bytes, std::size_t{n} * frameBytes) / frameBytes;
        for (std::size_t k = 0; k < got * info_.channels; ++k)
            *into++ = static_cast<std::int16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
        done += static_cast<std::uint32_t>(got);
        if (got < n) break;
    }
    return done;
}

std::uint32_t VTSoundFileReader::readDecoded(std::int16_t* into, std::uint32_t frames) {
    const std::uint32_t fileChannels = info_.fileChannels;
    const std::uint32_t kept = info_.channels;
    std::uint32_t done = 0;
    while (done < frames) {
        const sf_count_t want = std::min(kChunkFrames, frames - done);
        const sf_count_t got = info_.widerThan16 ? sf_readf_float(sndfile_, floats_.data(), want)
                                                 : sf_readf_short(sndfile_, shorts_.data(), want);
        if (got <= 0) break;
        for (sf_count_t f = 0; f < got; ++f) {
            const std::size_t at = static_cast<std::size_t>(f) * fileChannels;
            for (std::uint32_t c = 0; c < kept; ++c)
                *into++ = info_.widerThan16 ? dithered(floats_[at + c]) : shorts_[at + c];
        }
        done += static_cast<std::uint32_t>(got);
        if (got < want) break;
    }
    return done;
}

// Rounds a sample of full scale ±1 to 16 bits after adding the difference of two uniform
// values of one step each, so the error of the reduction is noise rather than distortion;
// beyond full scale (a float file) it clips.
std::int16_t VTSoundFileReader::dithered(float x) {
    auto uniform = [this] {
        // xorshift32: cheap, and the same sequence on every machine.
        ditherState_ ^= ditherState_ << 13;
        ditherState_ ^= ditherState_ >> 17;
        ditherState_ ^= ditherState_ << 5;
        return double(ditherState_) * (1.0 / 4294967296.0);
    };
    const double tpdf = uniform() - uniform();
    const double v = std::floor(double(x) * 32768.0 + tpdf + 0.5);
    if (std::isnan(v)) return 0;  // plays as silence
    if (v < -32768.0) return -32768;
    return static_cast<std::int16_t>(std::min(v, 32767.0));
}
