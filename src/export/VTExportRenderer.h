// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

class SGDynSigContext;
class VTExportProgress;
class VTIOContraptionPool;

// Drives the patch off-line one chunk at a time and keeps what the main output sends as
// interleaved stereo frames, both as the graph's floats and as 16-bit samples, and counts what
// went beyond full scale. The staging buffers are made once, with the renderer; a chunk
// allocates nothing.
class VTExportRenderer {
public:
    static constexpr std::uint32_t kChunkFrames = 131072;
    static constexpr std::uint32_t kBlocksPerChunk = 512;

    // With a progress, a cancel request (Ctrl+C's flag) is looked at after every block, so a
    // heavy patch stops within a block rather than a chunk.
    VTExportRenderer(SGDynSigContext& context, VTIOContraptionPool& pool,
                     const VTExportProgress* progress = nullptr);

    // Runs `blocks` blocks (512, a whole chunk, unless fewer are wanted) and fills that much of
    // the staging buffer. False when a cancel request broke it off: the buffer is incomplete.
    bool renderChunk(std::uint32_t blocks = kBlocksPerChunk);
    const std::int16_t* samples() const { return staging_.data(); }
    const float* floatSamples() const { return floats_.data(); }
    // The frame of a render's song (VTMidiSongPlayback) the next block starts at; it counts on
    // from there, block by block. A pre-roll starts it as far before 0 as it runs.
    void setSongFrame(std::int64_t frame) { songFrame_ = frame; }

    // Counts the samples beyond full scale (|x| > 1) among the first `frames` staged frames,
    // those that are written, and notes the largest |x|.
    void countClipping(std::uint32_t frames);
    // Since the counts were last cleared: samples beyond full scale and the largest |x| seen.
    void clearClipCounts() {
        clipped_ = 0;
        peak_ = 0.0f;
    }
    std::uint64_t clippedSamples() const { return clipped_; }
    float peak() const { return peak_; }

private:
    void feedInputs();
    void takeOutput(std::int16_t* frames, float* floats);

    SGDynSigContext& context_;
    VTIOContraptionPool& pool_;
    const VTExportProgress* progress_;
    std::vector<std::int16_t> staging_;
    std::vector<float> floats_;
    std::int64_t songFrame_ = 0;
    std::uint64_t clipped_ = 0;
    float peak_ = 0.0f;
};
