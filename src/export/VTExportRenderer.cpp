// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/VTExportRenderer.h"

#include <cmath>

#include "audio/VTIOContraptionPool.h"
#include "audio/VTSoundIn.h"
#include "control/VTMidiSongPlayback.h"
#include "export/VTExportProgress.h"
#include "signal/SGDynSigContext.h"
#include "wave/VTSampleConversion.h"

// 512 blocks must fill exactly one chunk, so a full renderChunk fills the staging buffers and
// never runs past them.
static_assert(VTExportRenderer::kBlocksPerChunk * SGBlockSize == VTExportRenderer::kChunkFrames);

// Each buffer holds one chunk of interleaved stereo, 2 × 131072 values, and is allocated only
// here.
VTExportRenderer::VTExportRenderer(SGDynSigContext& context, VTIOContraptionPool& pool,
                                   const VTExportProgress* progress)
    : context_(context),
      pool_(pool),
      progress_(progress),
      staging_(std::size_t(kChunkFrames) * 2, 0),
      floats_(std::size_t(kChunkFrames) * 2, 0.0f) {}

bool VTExportRenderer::renderChunk(std::uint32_t blocks) {
    std::int16_t* frames = staging_.data();
    float* floats = floats_.data();
    // Capping at 512 blocks keeps a larger request inside the buffers.
    if (blocks > kBlocksPerChunk) blocks = kBlocksPerChunk;
    for (std::uint32_t b = 0; b < blocks; ++b) {
        // The check comes before each block; on a false return, only the blocks already run have
        // fresh frames.
        if (progress_ && progress_->cancelRequested()) return false;
        feedInputs();
        // The song frame is set before the block is processed, then moves on by one block,
        // starting below 0 during a pre-roll.
        VTMidiSongPlayback::instance().setBlockStart(songFrame_);
        songFrame_ += SGBlockSize;
        context_.processBlock();
        takeOutput(frames, floats);
        // A block is SGBlockSize stereo frames, so each pointer moves on by twice the block size.
        frames += SGBlockSize * 2;
        floats += SGBlockSize * 2;
    }
    return true;
}

// There are no devices off-line: the sound input plays its file or gives silence, and the
// auxiliary inputs are silent.
void VTExportRenderer::feedInputs() {
    if (VTSoundIn* in = pool_.soundIn()) {
        float peakLeft = 0.0f, peakRight = 0.0f;
        // Called with no device buffer and zero frames; the peak values it reports are not used.
        in->blockInputStep(nullptr, 0, 2, peakLeft, peakRight);
    }
    // Slots from 1 up are silenced, and slots with no input signals are skipped.
    for (int k = 1; k < VTIOContraptionPool::kSlotCount; ++k) {
        VTIOContraptionPool::InputSignals aux = pool_.inputSignals(k);
        if (!aux) continue;
        aux.left->fill(0.0f);
        aux.right->fill(0.0f);
    }
}

void VTExportRenderer::takeOutput(std::int16_t* frames, float* floats) {
    VTIOContraptionPool::OutputSignals out = pool_.outputSignals(0);
    // Without a main output, the block is staged as silence, so later blocks still land at their
    // own offsets.
    if (!out) {
        for (std::uint32_t i = 0; i < SGBlockSize * 2; ++i) {
            frames[i] = 0;
            floats[i] = 0.0f;
        }
        return;
    }
    const SGSignal& left = *out.left;
    const SGSignal& right = *out.right;
    for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
        // Each sample is kept twice: as 16-bit for the WAV writer and as a float for the encoded
        // writer and countClipping.
        frames[2 * i] = VTSampleConversion::floatToSample16(left[i]);
        frames[2 * i + 1] = VTSampleConversion::floatToSample16(right[i]);
        floats[2 * i] = left[i];
        floats[2 * i + 1] = right[i];
    }
}

void VTExportRenderer::countClipping(std::uint32_t frames) {
    const float* s = floats_.data();
    // Each channel counts on its own, so a frame over full scale on both sides adds 2.
    for (std::size_t i = 0; i < std::size_t(frames) * 2; ++i) {
        const float a = std::fabs(s[i]);
        if (a > 1.0f) ++clipped_;
        // peak_ keeps the largest |x| across calls until clearClipCounts.
        if (a > peak_) peak_ = a;
    }
}
