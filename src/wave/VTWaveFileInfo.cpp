// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave/VTWaveFileInfo.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <system_error>
#include <filesystem>

#include <sndfile.h>

#include "wave/VTRiffFile.h"

namespace {

// Any other tag is refused as NotPcm, which probeWaveFile then offers to libsndfile.
constexpr std::uint16_t kFormatPcm = 1;

using Problem = VTWaveFileInfo::Problem;

// Records the reason and returns false, so a refusal is one statement; fields already filled stay
// as they are.
bool refuse(VTWaveFileInfo& info, Problem problem) {
    info.problem = problem;
    return false;
}

// Why the file could not be opened: the system's reason, or that it is no plain file.
bool refuseOpen(VTWaveFileInfo& info, const std::string& fileName, int error) {
    // The error_code form does not throw. A name that exists but is a folder, device or pipe is
    // NotAFile; otherwise the status call's own error, else the errno from the open, is kept.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(fileName, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return refuse(info, Problem::NotAFile);
    info.systemError = ec ? ec.value() : error;
    return refuse(info, Problem::CannotOpen);
}

bool probeRiffWave(const std::string& fileName, VTWaveFileInfo& info) {

    VTRiffFile file;
    // Cleared so that a stale errno from an earlier call is not reported when the open fails
    // without setting one.
    errno = 0;
    if (!file.open(fileName, VTRiffFile::Mode::Read)) return refuseOpen(info, fileName, errno);

    VTRiffChunk riff, fmt, data;
    // NotWave rather than Damaged: probeWaveFile offers such a file to libsndfile.
    if (!file.descend(riff, nullptr, VTRiffFile::Find::Riff, VTFourCC("WAVE")))
        return refuse(info, Problem::NotWave);
    if (!file.descend(fmt, &riff, VTRiffFile::Find::Chunk, VTFourCC("fmt ")))
        return refuse(info, Problem::Damaged);

    // Format tag, channels, sample rate, bytes per second, block alignment; then the bits.
    std::uint16_t formatTag = 0, channels = 0, blockAlign = 0, bits = 0;
    std::uint32_t sampleRate = 0, bytesPerSecond = 0;
    // The size is checked before reading, so a short chunk is Damaged; bytes past the first 16 are
    // left unread.
    if (fmt.size < 16 || !file.readU16(formatTag) || !file.readU16(channels) ||
        !file.readU32(sampleRate) || !file.readU32(bytesPerSecond) || !file.readU16(blockAlign) ||
        !file.readU16(bits))
        return refuse(info, Problem::Damaged);
    // Both are stored before the checks, so describeWaveProblem can name them for NotPcm and
    // NotSixteenBit.
    info.formatTag = formatTag;
    info.bitsPerSample = bits;
    if (formatTag != kFormatPcm) return refuse(info, Problem::NotPcm);
    if (bits != 16) return refuse(info, Problem::NotSixteenBit);
    // Without a channel or a rate there is no frame size and no resampling ratio.
    if (channels == 0 || sampleRate == 0) return refuse(info, Problem::NoChannels);

    // Ascending first moves past the whole format chunk, extra bytes included, before the data
    // chunk is searched for inside the RIFF chunk.
    if (!file.ascend(fmt) || !file.descend(data, &riff, VTRiffFile::Find::Chunk, VTFourCC("data")))
        return refuse(info, Problem::Damaged);

    std::uint64_t fileSize = file.fileSize();
    // This counts only the bytes the file really holds after the data offset. For example, a chunk
    // claiming 1,000,000 bytes in a file with 400 bytes after offset 44 gives 400 bytes, which is
    // 100 stereo frames.
    std::uint64_t present = fileSize > data.dataOffset ? fileSize - data.dataOffset : 0;
    std::uint64_t bytes = std::min<std::uint64_t>(data.size, present);
    // The offset has to fit the 32-bit dataOffset field.
    if (data.dataOffset > UINT32_MAX) return refuse(info, Problem::Damaged);

    info.sampleRate = sampleRate;
    info.channels = channels;
    // A frame is two bytes per channel, and channels is non-zero here; a partial frame at the end
    // is dropped by the division.
    info.frames = static_cast<std::uint32_t>(bytes / (std::uint64_t(channels) * 2));
    info.dataOffset = static_cast<std::uint32_t>(data.dataOffset);
    info.isGood = true;
    return true;
}

// Encodings whose samples are finer than 16 bits: reduced with dither when loaded.
bool isWiderThan16(int subformat) {
    switch (subformat) {
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_VORBIS:
        case SF_FORMAT_OPUS:
        case SF_FORMAT_DWVW_24:
        case SF_FORMAT_ALAC_20:
        case SF_FORMAT_ALAC_24:
        case SF_FORMAT_ALAC_32:
        case SF_FORMAT_MPEG_LAYER_I:
        case SF_FORMAT_MPEG_LAYER_II:
        case SF_FORMAT_MPEG_LAYER_III:
            return true;
        default:
            return false;
    }
}

// Only uncompressed encodings have a fixed size here; every other encoding reports 16, so
// widerThan16, not this, says whether dither is needed.
std::uint16_t bitsOf(int subformat) {
    switch (subformat) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8: return 8;
        case SF_FORMAT_PCM_24: return 24;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT: return 32;
        case SF_FORMAT_DOUBLE: return 64;
        default: return 16;
    }
}

// What libsndfile makes of a file the WAV reading refused; false leaves `info` as it was.
bool probeDecoded(const std::string& fileName, VTWaveFileInfo& info) {
    // Zeroed, because libsndfile expects a format of 0 when opening a file that is not raw for
    // reading.
    SF_INFO sf{};
    SNDFILE* file = sf_open(fileName.c_str(), SFM_READ, &sf);
    if (!file) return false;
    // Closed at once: only the header's numbers are kept.
    sf_close(file);
    // On false, info still holds the problem the WAV reading found, which probeWaveFile then
    // returns.
    if (sf.channels <= 0 || sf.samplerate <= 0 || sf.frames < 0) return false;
    const int subformat = sf.format & SF_FORMAT_SUBMASK;
    // Clears the WAV reading's problem, since the file is good after all.
    info.problem = Problem::None;
    info.decoded = true;
    info.sampleRate = sf.samplerate;
    info.fileChannels = static_cast<std::uint32_t>(sf.channels);
    // At most the first two channels are read, as the reader keeps only those.
    info.channels = std::min<std::uint32_t>(info.fileChannels, 2);
    // Longer files are clamped to the 32-bit frame count.
    info.frames = static_cast<std::uint32_t>(std::min<sf_count_t>(sf.frames, UINT32_MAX));
    info.dataOffset = 0;
    info.bitsPerSample = bitsOf(subformat);
    info.widerThan16 = isWiderThan16(subformat);
    info.isGood = true;
    return true;
}

}  // namespace

bool probeWaveFile(const std::string& fileName, VTWaveFileInfo& info) {
    // Resetting means no field of an earlier probe survives into this one.
    info = VTWaveFileInfo{};
    if (fileName.empty()) return refuse(info, Problem::NoName);
    if (probeRiffWave(fileName, info)) {
        // A plain WAV keeps all its channels, so both counts agree.
        info.fileChannels = info.channels;
        return true;
    }
    // A WAV with a damaged header, or none of channels, stays refused; another encoding or
    // another format may be one libsndfile reads.
    if (info.problem == Problem::NotWave || info.problem == Problem::NotPcm ||
        info.problem == Problem::NotSixteenBit)
        return probeDecoded(fileName, info);
    return false;
}

std::string describeWaveProblem(const VTWaveFileInfo& info) {
    switch (info.problem) {
        case Problem::None: return {};
        case Problem::NoName: return "no file is named";
        case Problem::CannotOpen: {
            // The errno value is turned into the system's words and its first letter lowered, so
            // it reads like the other lower-case reasons.
            std::string why = std::error_code(info.systemError, std::generic_category()).message();
            if (!why.empty()) why[0] = static_cast<char>(std::tolower(why[0]));
            return why;
        }
        case Problem::NotAFile: return "it is not a file";
        case Problem::NotWave:
            return "it is not a sound file that can be read (WAV, AIFF, FLAC, Ogg and the other "
                   "formats of libsndfile)";
        case Problem::Damaged: return "its WAV header is damaged";
        case Problem::NotPcm:
            return "its samples are in a WAV encoding that cannot be read (WAV format " +
                   std::to_string(info.formatTag) + ")";
        case Problem::NotSixteenBit:
            return "its samples are " + std::to_string(info.bitsPerSample) +
                   "-bit PCM, which cannot be read";
        case Problem::NoChannels: return "its header gives no channels or no sample rate";
    }
    // Reached only for a value outside the named enumerators.
    return {};
}
