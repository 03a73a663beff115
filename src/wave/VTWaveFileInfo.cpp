// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave/VTWaveFileInfo.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <system_error>
#include <filesystem>

#include "wave/VTRiffFile.h"

namespace {

constexpr std::uint16_t kFormatPcm = 1;

using Problem = VTWaveFileInfo::Problem;

bool refuse(VTWaveFileInfo& info, Problem problem) {
    info.problem = problem;
    return false;
}

// Why the file could not be opened: the system's reason, or that it is no plain file.
bool refuseOpen(VTWaveFileInfo& info, const std::string& fileName, int error) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(fileName, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return refuse(info, Problem::NotAFile);
    info.systemError = ec ? ec.value() : error;
    return refuse(info, Problem::CannotOpen);
}

}  // namespace

bool probeWaveFile(const std::string& fileName, VTWaveFileInfo& info) {
    info = VTWaveFileInfo{};
    if (fileName.empty()) return refuse(info, Problem::NoName);

    VTRiffFile file;
    errno = 0;
    if (!file.open(fileName, VTRiffFile::Mode::Read)) return refuseOpen(info, fileName, errno);

    VTRiffChunk riff, fmt, data;
    if (!file.descend(riff, nullptr, VTRiffFile::Find::Riff, VTFourCC("WAVE")))
        return refuse(info, Problem::NotWave);
    if (!file.descend(fmt, &riff, VTRiffFile::Find::Chunk, VTFourCC("fmt ")))
        return refuse(info, Problem::Damaged);

    // Format tag, channels, sample rate, bytes per second, block alignment; then the bits.
    std::uint16_t formatTag = 0, channels = 0, blockAlign = 0, bits = 0;
    std::uint32_t sampleRate = 0, bytesPerSecond = 0;
    if (fmt.size < 16 || !file.readU16(formatTag) || !file.readU16(channels) ||
        !file.readU32(sampleRate) || !file.readU32(bytesPerSecond) || !file.readU16(blockAlign) ||
        !file.readU16(bits))
        return refuse(info, Problem::Damaged);
    info.formatTag = formatTag;
    info.bitsPerSample = bits;
    if (formatTag != kFormatPcm) return refuse(info, Problem::NotPcm);
    if (bits != 16) return refuse(info, Problem::NotSixteenBit);
    // Without a channel or a rate there is no frame size and no resampling ratio.
    if (channels == 0 || sampleRate == 0) return refuse(info, Problem::NoChannels);

    if (!file.ascend(fmt) || !file.descend(data, &riff, VTRiffFile::Find::Chunk, VTFourCC("data")))
        return refuse(info, Problem::Damaged);

    std::uint64_t fileSize = file.fileSize();
    std::uint64_t present = fileSize > data.dataOffset ? fileSize - data.dataOffset : 0;
    std::uint64_t bytes = std::min<std::uint64_t>(data.size, present);
    if (data.dataOffset > UINT32_MAX) return refuse(info, Problem::Damaged);

    info.sampleRate = sampleRate;
    info.channels = channels;
    info.frames = static_cast<std::uint32_t>(bytes / (std::uint64_t(channels) * 2));
    info.dataOffset = static_cast<std::uint32_t>(data.dataOffset);
    info.isGood = true;
    return true;
}

std::string describeWaveProblem(const VTWaveFileInfo& info) {
    switch (info.problem) {
        case Problem::None: return {};
        case Problem::NoName: return "no file is named";
        case Problem::CannotOpen: {
            std::string why = std::error_code(info.systemError, std::generic_category()).message();
            if (!why.empty()) why[0] = static_cast<char>(std::tolower(why[0]));
            return why;
        }
        case Problem::NotAFile: return "it is not a file";
        case Problem::NotWave: return "it is not a WAV file (only 16-bit PCM WAV files are read)";
        case Problem::Damaged: return "its WAV header is damaged";
        case Problem::NotPcm:
            return "its samples are compressed or floating-point (WAV format " +
                   std::to_string(info.formatTag) + "); only 16-bit PCM is read";
        case Problem::NotSixteenBit:
            return "its samples are " + std::to_string(info.bitsPerSample) +
                   "-bit; only 16-bit PCM is read";
        case Problem::NoChannels: return "its header gives no channels or no sample rate";
    }
    return {};
}
