// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/KDFloatFifo.h"

#include <algorithm>
#include <cstring>

// Both counts are raised to at least 1, so the modulo by capacity_ never divides by zero. This is
// the only place that allocates, and Clear drops any frames that were held.
void KDFloatFifo::Reserve(int channels, int capacityFrames) {
    channels_ = std::max(channels, 1);
    capacity_ = std::max(capacityFrames, 1);
    data_.assign(static_cast<std::size_t>(channels_) * capacity_, 0.0f);
    Clear();
}

// Clamps count to the free room, then writes in at most two runs: one up to the end of the array
// and one from index 0. Example: capacity 8, head 6, size 1 gives tail 7; pushing 3 copies 1 frame
// at 7, then 2 at 0.
template <typename Copy>
int KDFloatFifo::Put(int count, Copy copy) {
    count = std::min(count, room());
    int tail = (head_ + size_) % capacity_;
    for (int done = 0; done < count;) {
        const int n = std::min(count - done, capacity_ - tail);
        copy(data_.data() + static_cast<std::size_t>(tail) * channels_, done, n);
        done += n;
        tail = (tail + n) % capacity_;
    }
    size_ += count;
    return count;
}

int KDFloatFifo::Push(const float* frames, int count) {
    return Put(count, [&](float* to, int done, int n) {
        std::memcpy(to, frames + static_cast<std::size_t>(done) * channels_,
                    sizeof(float) * static_cast<std::size_t>(n) * channels_);
    });
}

// The done offset is ignored, because silence does not depend on where in the source a run starts.
int KDFloatFifo::PushSilence(int count) {
    return Put(count, [&](float* to, int, int n) {
        std::fill_n(to, static_cast<std::size_t>(n) * channels_, 0.0f);
    });
}

// Reads from head_ in at most two runs around the end of the array.
int KDFloatFifo::Pop(float* frames, int count) {
    const int held = std::min(count, size_);
    for (int done = 0; done < held;) {
        const int n = std::min(held - done, capacity_ - head_);
        std::memcpy(frames + static_cast<std::size_t>(done) * channels_,
                    data_.data() + static_cast<std::size_t>(head_) * channels_,
                    sizeof(float) * static_cast<std::size_t>(n) * channels_);
        done += n;
        head_ = (head_ + n) % capacity_;
    }
    size_ -= held;
    // An empty FIFO starts again at index 0, so the next push copies in a single run.
    if (size_ == 0) head_ = 0;
    // Frames past those held are zeroed so the caller always gets count whole frames. Example:
    // count 4 with 1 held fills 3 frames with silence.
    std::fill(frames + static_cast<std::size_t>(held) * channels_,
              frames + static_cast<std::size_t>(count) * channels_, 0.0f);
    return held;
}
