// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave/VTSoundFileReader.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "wave/VTSampleConversion.h"

namespace {

// Frames decoded at a time.
constexpr std::uint32_t kChunkFrames = 4096;

}  // namespace

std::vector<std::string> VTSoundFileReader::readableExtensions() {
    // "wav" is listed first, and add keeps each extension once however many formats name it.
    std::vector<std::string> extensions = {"wav"};
    auto add = [&extensions](const std::string& e) {
        if (!e.empty() && std::find(extensions.begin(), extensions.end(), e) == extensions.end())
            extensions.push_back(e);
    };
    int count = 0;
    // On failure count stays 0, so the loop does not run and the list is only "wav".
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int k = 0; k < count; ++k) {
        SF_FORMAT_INFO format{};
        format.format = k;
        // The index goes in format.format; libsndfile replaces it with the format's code, which
        // the checks below mask with SF_FORMAT_TYPEMASK.
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &format, sizeof format) != 0) continue;
        if (format.extension) add(format.extension);
        // The usual spellings that libsndfile's list leaves out.
        if ((format.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF) add("aif");
        if ((format.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG) {
            add("ogg");
            add("oga");
            add("opus");
        }
        if ((format.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) add("mp3");
    }
    return extensions;
}

VTSoundFileReader::VTSoundFileReader() = default;

VTSoundFileReader::~VTSoundFileReader() {
    if (sndfile_) sf_close(sndfile_);
}

bool VTSoundFileReader::open(const std::string& fileName, VTWaveFileInfo& info) {
    // Any earlier file is closed first, so a failed open leaves the reader closed and isOpen
    // false.
    if (sndfile_) sf_close(sndfile_);
    sndfile_ = nullptr;
    riff_.reset();
    if (!probeWaveFile(fileName, info)) return false;
    info_ = info;
    // Every file's dither starts from the same state, so a load is the same every time.
    dither_.restart();
    // A file the probe marks as not decoded is read raw from its data offset through VTRiffFile;
    // every other file goes through libsndfile.
    if (!info.decoded) {
        auto file = std::make_unique<VTRiffFile>();
        // When the open or the seek fails, riff_ stays null, so isOpen is false.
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
    // One chunk of every channel in the file: 4096 frames of 6 channels need 24576 samples, though
    // only the kept channels are copied out.
    const std::size_t samples = std::size_t{kChunkFrames} * info.fileChannels;
    // Floats for finer samples, and for a reader that converts the rate before rounding.
    floats_.assign(samples, 0.0f);
    // floats_ is always allocated, since readDecodedFloat reads floats whatever the width.
    if (!info.widerThan16) shorts_.assign(samples, 0);
    return true;
}

bool VTSoundFileReader::isOpen() const { return riff_ != nullptr || sndfile_ != nullptr; }

bool VTSoundFileReader::seekFrame(std::uint64_t frame) {
    // A frame past the end moves to the end, where a read then gives 0 frames.
    frame = std::min<std::uint64_t>(frame, info_.frames);
    // Each stored frame is info_.channels samples of 2 bytes: frame 100 of a stereo file lies at
    // dataOffset + 400.
    if (riff_) return riff_->seek(info_.dataOffset + frame * info_.channels * 2);
    // sf_seek gives -1 on failure.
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
    // A stereo frame is 4 bytes, so up to 2048 frames go through the buffer at a time.
    const std::uint32_t framesPerRead = std::max<std::uint32_t>(1, sizeof bytes / frameBytes);
    if (frameBytes > sizeof bytes) return 0;
    std::uint32_t done = 0;
    while (done < frames) {
        const std::uint32_t n = std::min(framesPerRead, frames - done);
        // The integer division drops a trailing part of a frame, so only whole frames are written
        // out.
        const std::size_t got = riff_->read(bytes, std::size_t{n} * frameBytes) / frameBytes;
        for (std::size_t k = 0; k < got * info_.channels; ++k)
            *into++ = static_cast<std::int16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
        done += static_cast<std::uint32_t>(got);
        // A short read is the end of the file.
        if (got < n) break;
    }
    return done;
}

std::uint32_t VTSoundFileReader::readDecoded(std::int16_t* into, std::uint32_t frames) {
    const std::uint32_t fileChannels = info_.fileChannels;
    const std::uint32_t kept = info_.channels;
    std::uint32_t done = 0;
    while (done < frames) {
        // At most one chunk is asked for, so floats_ and shorts_ are big enough.
        const sf_count_t want = std::min(kChunkFrames, frames - done);
        const sf_count_t got = info_.widerThan16 ? sf_readf_float(sndfile_, floats_.data(), want)
                                                 : sf_readf_short(sndfile_, shorts_.data(), want);
        if (got <= 0) break;
        for (sf_count_t f = 0; f < got; ++f) {
            const std::size_t at = static_cast<std::size_t>(f) * fileChannels;
            // Only the first `kept` channels of each file frame are copied, stepping fileChannels
            // apart: with 6 file channels and 2 kept, samples 0 and 1, then 6 and 7.
            for (std::uint32_t c = 0; c < kept; ++c)
                *into++ = info_.widerThan16 ? dither_.toSixteen(floats_[at + c]) : shorts_[at + c];
        }
        done += static_cast<std::uint32_t>(got);
        // Fewer frames than asked means the file has ended.
        if (got < want) break;
    }
    return done;
}

std::uint32_t VTSoundFileReader::readFloat(float* into, std::uint32_t frames) {
    // Decoded files go straight out as floats and are never rounded to 16 bits.
    if (sndfile_) return readDecodedFloat(into, frames);
    if (!riff_) return 0;
    std::int16_t samples[4096];
    if (info_.channels > std::size(samples)) return 0;
    // A stereo file takes up to 2048 frames per pass through the 4096-sample buffer.
    const std::uint32_t framesPerRead =
        static_cast<std::uint32_t>(std::size(samples)) / info_.channels;
    std::uint32_t done = 0;
    while (done < frames) {
        const std::uint32_t n = std::min(framesPerRead, frames - done);
        const std::uint32_t got = readStored(samples, n);
        for (std::uint32_t k = 0; k < got * info_.channels; ++k)
            *into++ = VTSampleConversion::sample16ToFloat(samples[k]);
        done += got;
        if (got < n) break;
    }
    return done;
}

std::uint32_t VTSoundFileReader::readDecodedFloat(float* into, std::uint32_t frames) {
    const std::uint32_t fileChannels = info_.fileChannels;
    const std::uint32_t kept = info_.channels;
    std::uint32_t done = 0;
    while (done < frames) {
        const sf_count_t want = std::min(kChunkFrames, frames - done);
        // Floats are read even from 16-bit decoded files, so floats_ is the only buffer used here.
        const sf_count_t got = sf_readf_float(sndfile_, floats_.data(), want);
        if (got <= 0) break;
        for (sf_count_t f = 0; f < got; ++f)
            for (std::uint32_t c = 0; c < kept; ++c)
                *into++ = floats_[static_cast<std::size_t>(f) * fileChannels + c];
        done += static_cast<std::uint32_t>(got);
        if (got < want) break;
    }
    return done;
}
