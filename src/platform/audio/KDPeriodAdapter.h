// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/KDCycleDevice.h"
#include "platform/audio/KDFloatFifo.h"
#include "platform/audio/KDRateConverter.h"

// Carries frames between a device's periods (any size, any rate, one buffer per channel) and
// the graph's 256-frame blocks at 44100 Hz, for a device that calls the program:
// - a FIFO on each side: the output FIFO holds at most one block beyond the period (none when
//   the period is a multiple of 256 frames at 44100 Hz); the input FIFO starts with one block
//   of silence (two or more when converting, as the converters' unevenness asks), so every
//   block finds its input complete;
// - at another rate, a rate converter on each side.
// Everything is reserved when it is made; Run neither allocates nor locks.
class KDPeriodAdapter {
public:
    static constexpr int kMaxChunk = 4096;  // device frames carried per step of one Run

    KDPeriodAdapter(int outputChannels, int inputChannels, int deviceRate, KDCycleClient& client);

    // False, with the converter's words in error(), when a converter could not be made.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Audio thread: one period of `frames` frames. in[c] and out[c] are the channels' buffers.
    // startMs is when the period began on the stream clock; latencyFrames what the device
    // holds after the program (its playback latency), at its rate. firstFrame, when the device
    // counts frames, is the period's first frame on its clock: each block is then told where
    // it will be played (KDBlockFrame), when the device runs at the graph's rate.
    void Run(const float* const* in, float* const* out, int frames, double startMs,
             int latencyFrames, std::optional<std::uint32_t> firstFrame = std::nullopt);

    // The frames a block reaches past the end of the period it is made in, for periods of
    // `period` frames at the graph's rate: what the output FIFO may hold beyond the period.
    static std::uint32_t ReachFrames(int period);

    // The most the output side holds beyond the device's own latency, in milliseconds, for a
    // device period of `period` frames: the FIFO and the converter's delay.
    double HeldMs(int period) const;

    // How many device frames a frame spends between the device's input and its output when the
    // graph passes it straight through: the input's silence ahead and what both converters
    // hold. It never changes while the adapter runs: every period puts in as many frames as it
    // takes out, and the converters give out frames in proportion to what they take in.
    double ThroughFrames() const { return throughFrames_; }

private:
    void Carry(const float* const* in, float* const* out, int offset, int frames, double startMs,
               int latencyFrames);
    void TakeInput(const float* const* in, int offset, int frames);
    void MakeBlocks(int frames, double startMs, int latencyFrames);
    void GiveOutput(float* const* out, int offset, int frames);

    const int outChannels_;
    const int inChannels_;
    const int rate_;
    KDCycleClient& client_;
    std::string error_;

    std::unique_ptr<KDRateConverter> toDevice_;    // 44100 Hz -> device rate
    std::unique_ptr<KDRateConverter> fromDevice_;  // device rate -> 44100 Hz
    KDFloatFifo outFifo_;                          // at the device's rate
    KDFloatFifo inFifo_;                           // at 44100 Hz
    std::vector<float> deviceFrames_;              // one chunk, interleaved, at the device's rate
    std::vector<float> converted_;
    std::vector<float> blockIn_;
    std::vector<float> blockOut_;
    double throughFrames_ = 0.0;
    // The running period's place on the device's frame clock (Run's thread).
    KDBlockFrame chunkFrame_;
};
