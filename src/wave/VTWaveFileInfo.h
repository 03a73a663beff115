// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// What probeWaveFile learns about a sound file. A 16-bit PCM WAV file is read as it is stored:
// `frames` frames of `channels` signed 16-bit little-endian samples from dataOffset. Any other
// file libsndfile reads is `decoded`: VTSoundFileReader converts it to 16-bit samples, keeping
// its first two channels (`channels` is then 1 or 2, `fileChannels` what the file holds).
struct VTWaveFileInfo {
    // Why a probe refused the file; None when it is good.
    enum class Problem {
        None,
        NoName,
        CannotOpen,     // the system's reason is in systemError
        NotAFile,       // a folder, a device, a pipe
        NotWave,        // no format libsndfile reads, or no sound file at all
        Damaged,        // a WAV whose format or data chunk is missing or cut short
        NotPcm,         // a WAV encoding libsndfile does not read either (formatTag)
        NotSixteenBit,  // a PCM sample size libsndfile does not read either (bitsPerSample)
        NoChannels,     // no channel count or no sample rate
    };

    bool isGood = false;
    double sampleRate = 0.0;
    std::uint32_t channels = 0;
    std::uint32_t frames = 0;
    std::uint32_t dataOffset = 0;
    Problem problem = Problem::None;
    int systemError = 0;
    std::uint16_t formatTag = 0;
    std::uint16_t bitsPerSample = 0;
    bool decoded = false;
    std::uint32_t fileChannels = 0;
    // Whether the decoded samples are finer than 16 bits (then dithered on the way down).
    bool widerThan16 = false;
};

// Why a probe refused a file, in words for a message ("it is not a sound file that can be read ..."); empty for a good
// file.
std::string describeWaveProblem(const VTWaveFileInfo& info);

// Reads the format and the position of the sample data of a RIFF WAVE file. 16-bit PCM (format
// tag 1) with at least one channel and a non-zero rate is good as it is stored; any other
// channel count and rate is accepted, and the format chunk may be longer than 16 bytes. A file
// that is not 16-bit PCM WAV is then offered to libsndfile, and is good (and `decoded`) when
// that reads it with at least one channel. Never fails loudly: a missing, unreadable, damaged
// or unsupported file gives isGood = false, with the problem the WAV reading found.
//
// A data chunk that claims more bytes than the file holds is taken as far as the file goes, so
// that `frames` never leads a reader past the end of the file.
bool probeWaveFile(const std::string& fileName, VTWaveFileInfo& info);
