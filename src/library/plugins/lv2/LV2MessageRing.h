// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

// A single-producer, single-consumer ring of byte messages of any size (each stored behind its
// length), between the audio thread and a worker thread. Memory is taken once, at
// construction; writing and reading allocate and lock nothing.
class LV2MessageRing {
public:
    explicit LV2MessageRing(std::uint32_t capacity) : buffer_(capacity) {}

    // Producer. False (nothing written) when the message does not fit now.
    bool write(const void* data, std::uint32_t size) {
        const std::uint64_t w = written_.load(std::memory_order_relaxed);
        const std::uint64_t r = read_.load(std::memory_order_acquire);
        if (buffer_.size() - (w - r) < sizeof size + std::uint64_t(size)) return false;
        copyIn(w, &size, sizeof size);
        copyIn(w + sizeof size, data, size);
        written_.store(w + sizeof size + size, std::memory_order_release);
        return true;
    }

    // Consumer. The next message's size, or false when there is none.
    bool peek(std::uint32_t& size) const {
        const std::uint64_t r = read_.load(std::memory_order_relaxed);
        if (written_.load(std::memory_order_acquire) == r) return false;
        copyOut(r, &size, sizeof size);
        return true;
    }
    // Consumer: copies the next message (of the size peek gave) into `out` and drops it.
    void take(void* out, std::uint32_t size) {
        const std::uint64_t r = read_.load(std::memory_order_relaxed);
        copyOut(r + sizeof size, out, size);
        read_.store(r + sizeof size + size, std::memory_order_release);
    }

    std::uint32_t capacity() const { return static_cast<std::uint32_t>(buffer_.size()); }

private:
    void copyIn(std::uint64_t at, const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < size; ++i) buffer_[(at + i) % buffer_.size()] = bytes[i];
    }
    void copyOut(std::uint64_t at, void* out, std::size_t size) const {
        auto* bytes = static_cast<std::uint8_t*>(out);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = buffer_[(at + i) % buffer_.size()];
    }

    std::vector<std::uint8_t> buffer_;
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> read_{0};
};
