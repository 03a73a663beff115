// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wave/VTSoundFileReader.h"
#include "wave/VTTpdfDither.h"
#include "wave/VTWaveFileInfo.h"

struct soxr;

// A sound file read as a stream of 16-bit frames at the graph's rate, for a player that plays
// one frame of the file for every frame of the graph (the sound input's file playback). On
// whatever thread may touch files; never on the audio thread.
//
// A file at the graph's rate is read exactly as VTSoundFileReader reads it. A file at any other
// rate is converted with libsoxr's high-quality recipe from the decoded samples before any
// rounding, and rounded to 16 bits once, after, with VTTpdfDither. Frames, seeks and the length
// are counted at the graph's rate. A seek starts the converter a little before the frame asked
// for, on a file frame that falls exactly on a frame of the graph's rate, and drops what comes
// before: the filter has settled, and what follows is (but for rounding) what playing from the
// start gives there.
class VTSystemRateReader {
public:
    VTSystemRateReader() = default;
    ~VTSystemRateReader();
    VTSystemRateReader(const VTSystemRateReader&) = delete;
    VTSystemRateReader& operator=(const VTSystemRateReader&) = delete;

    // Probes and opens the file at its first frame. `info` then describes the stream read here:
    // sampleRate is the graph's rate and frames the converted length (the file's length in
    // seconds, rounded to a frame); every other field is the file's. False when the probe
    // refuses the file, it cannot be opened, or the converter cannot be made.
    bool open(const std::string& fileName, VTWaveFileInfo& info);
    // The rate the file holds.
    double fileRate() const { return fileRate_; }
    bool converts() const { return soxr_ != nullptr; }

    // Moves to `frame` (at the graph's rate, limited to the length); false when the file
    // cannot go there.
    bool seekFrame(std::uint64_t frame);
    // Reads up to `frames` frames of info.channels interleaved samples; gives the frames read
    // (fewer at the end, or where a file was cut short since the probe). Nothing past them is
    // touched.
    std::uint32_t read(std::int16_t* into, std::uint32_t frames);

private:
    bool makeConverter(const VTWaveFileInfo& fileInfo);
    void findSeekSteps();
    bool restartAt(std::uint64_t frame);
    bool skipAhead();
    std::uint32_t convert(float* out, std::uint32_t frames);

    VTSoundFileReader file_;
    soxr* soxr_ = nullptr;
    double fileRate_ = 0.0;
    std::uint32_t channels_ = 0;
    std::uint64_t length_ = 0;    // frames at the graph's rate
    std::uint64_t position_ = 0;  // the next frame read gives
    std::uint64_t skip_ = 0;      // converted frames still to drop after a seek
    // A seek starts on a multiple of stepIn_ file frames, which is stepOut_ frames at the
    // graph's rate; 0 when the rates share no small step.
    std::uint64_t stepIn_ = 0;
    std::uint64_t stepOut_ = 0;
    std::vector<float> in_;  // decoded file frames not yet taken by the converter
    std::uint32_t inCount_ = 0;
    std::uint32_t inAt_ = 0;
    bool inputEnded_ = false;
    std::vector<float> out_;  // converted frames before rounding
    VTTpdfDither dither_;
};
