// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "platform/audio/KDGraphRate.h"

// The one sample format the program streams: 16-bit signed linear PCM, interleaved.
struct KDWaveFormat {
    int channels = 2;
    int samplesPerSecond = KDGraphRate;
    int bitsPerSample = 16;
    // Frames in one of the stream's buffers: a device with a ring of its own sizes it after this
    // (0 leaves the device its own choice).
    int bufferFrames = 0;

    int blockAlign() const { return channels * bitsPerSample / 8; }
    int bytesPerSecond() const { return samplesPerSecond * blockAlign(); }

    static KDWaveFormat pcm16(int channels, int bufferFrames = 0) {
        return KDWaveFormat{channels, KDGraphRate, 16, bufferFrames};
    }
};

enum class KDAudioDirection { Input, Output };
