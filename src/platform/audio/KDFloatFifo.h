// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <vector>

// Interleaved float frames between a producer and a consumer on the same thread, with its room
// reserved when it is made: pushing and popping never allocate, so the audio thread may use it.
class KDFloatFifo {
public:
    KDFloatFifo() = default;
    KDFloatFifo(int channels, int capacityFrames) { Reserve(channels, capacityFrames); }

    // Not on the audio thread: allocates.
    void Reserve(int channels, int capacityFrames);
    void Clear() { head_ = size_ = 0; }

    int channels() const { return channels_; }
    int size() const { return size_; }  // frames held
    int room() const { return capacity_ - size_; }

    // Audio thread. Frames beyond the room are dropped; returns how many were taken.
    int Push(const float* frames, int count);
    // Audio thread: `count` frames of silence.
    int PushSilence(int count);
    // Audio thread. Fills `count` frames, silence past what is held; returns how many were held.
    int Pop(float* frames, int count);

private:
    template <typename Copy>
    int Put(int count, Copy copy);

    std::vector<float> data_;
    int channels_ = 0;
    int capacity_ = 0;
    int head_ = 0;
    int size_ = 0;
};
