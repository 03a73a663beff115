// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wave/VTRiffFile.h"
#include "wave/VTTpdfDither.h"
#include "wave/VTWaveFileInfo.h"

struct sf_private_tag;

// Reads a sound file's samples as the players' signed 16-bit samples, on whatever thread may
// touch files (the sound loader's, or the caller's off-line); never on the audio thread.
//
// A 16-bit PCM WAV file is read as it is stored, byte for byte, with every channel it has. Any
// other file libsndfile reads (WAV of other widths, float or EXTENSIBLE, AIFF, FLAC, Ogg, ...)
// is decoded: its first two channels are kept, samples of 16 bits or fewer are taken exactly,
// and finer ones (24 and 32 bits, float, lossy codecs) are rounded to 16 bits with triangular
// (TPDF) dither of one step, from a generator seeded the same way for every file, so a file
// always loads to the same samples. The rate is the file's: each player converts it as it
// converts a 16-bit WAV file at that rate (the sound input's streaming, through
// VTSystemRateReader, from readFloat before any rounding).
class VTSoundFileReader {
public:
    VTSoundFileReader();
    ~VTSoundFileReader();
    VTSoundFileReader(const VTSoundFileReader&) = delete;
    VTSoundFileReader& operator=(const VTSoundFileReader&) = delete;

    // The file-name extensions of every format it reads ("wav", "aiff", "flac", "ogg", ...),
    // without dots, each once.
    static std::vector<std::string> readableExtensions();

    // Probes the file into `info` (probeWaveFile) and opens it at its first frame. False when
    // the probe refuses it or it cannot be opened.
    bool open(const std::string& fileName, VTWaveFileInfo& info);
    bool isOpen() const;
    // Moves to `frame` (limited to the file's length); false when the file cannot go there.
    bool seekFrame(std::uint64_t frame);
    // Reads up to `frames` frames of info.channels interleaved samples into `into`; gives the
    // frames read (fewer at the end of the file, or where a file was cut short since the
    // probe). Nothing past them is touched.
    std::uint32_t read(std::int16_t* into, std::uint32_t frames);
    // The same frames as floats of full scale ±1, before any rounding to 16 bits: a 16-bit
    // sample s reads as s / 32768 exactly.
    std::uint32_t readFloat(float* into, std::uint32_t frames);

private:
    std::uint32_t readStored(std::int16_t* into, std::uint32_t frames);
    std::uint32_t readDecoded(std::int16_t* into, std::uint32_t frames);
    std::uint32_t readDecodedFloat(float* into, std::uint32_t frames);

    VTWaveFileInfo info_;
    std::unique_ptr<VTRiffFile> riff_;
    sf_private_tag* sndfile_ = nullptr;
    std::vector<float> floats_;  // a chunk of decoded frames, every channel of the file
    std::vector<std::int16_t> shorts_;
    VTTpdfDither dither_;
};
