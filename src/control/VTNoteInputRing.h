// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>

// The channel messages of one MIDI input device with the times they arrived, from the thread
// that receives them (the one writer) to the audio thread of every "MIDI In" reading the device
// (each reader keeps its own position). Preallocated; neither side locks or allocates. The writer
// marks a slot busy, fills it and marks it with its place; a reader takes a slot only when it
// finds the same place marked before and after reading it, so a slot overwritten meanwhile (a
// reader a whole ring behind) is lost rather than read torn.
class VTNoteInputRing {
public:
    static constexpr std::uint64_t kCapacity = 512;

    struct Message {
        // Arrival: milliseconds on the program's time base, or for a ring fed inside the
        // program's JACK audio client, the server's frame (exact as a double).
        double stamp;
        std::uint8_t bytes[3];
        std::uint8_t size;
    };

    // The writer's thread: one channel message (status 0x80 ... 0xEF).
    void push(double stamp, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

    // Where a new reader starts: after everything pushed so far. Any thread.
    std::uint64_t position() const { return written_.load(std::memory_order_acquire); }

    // Audio thread: hands each message after `position` to `take`, oldest first, moving
    // `position` past every message taken or lost. `take` returns false to leave the message
    // (and those after it) for a later read.
    template <class Take>
    void read(std::uint64_t& position, Take&& take) const {
        const std::uint64_t end = written_.load(std::memory_order_acquire);
        if (end - position > kCapacity) position = end - kCapacity;
        for (; position < end; ++position) {
            const Slot& slot = slots_[position % kCapacity];
            const std::uint64_t before = slot.mark.load(std::memory_order_acquire);
            if (before != markOf(position)) {
                if (before == kBusy || before > markOf(position)) continue;  // overwritten: lost
                break;  // not yet written
            }
            Message m;
            m.stamp = std::bit_cast<double>(slot.time.load(std::memory_order_relaxed));
            const std::uint32_t packed = slot.packed.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (slot.mark.load(std::memory_order_relaxed) != before) continue;  // lost
            m.bytes[0] = static_cast<std::uint8_t>(packed);
            m.bytes[1] = static_cast<std::uint8_t>(packed >> 8);
            m.bytes[2] = static_cast<std::uint8_t>(packed >> 16);
            m.size = static_cast<std::uint8_t>(packed >> 24);
            if (!take(m)) break;
        }
    }

private:
    static constexpr std::uint64_t kBusy = ~std::uint64_t{0};
    // The place a slot holds, as its mark records it (0 for a slot never written).
    static std::uint64_t markOf(std::uint64_t position) { return position + 1; }

    struct Slot {
        std::atomic<std::uint64_t> mark{0};
        std::atomic<std::uint64_t> time{0};
        std::atomic<std::uint32_t> packed{0};
    };

    std::array<Slot, kCapacity> slots_{};
    std::atomic<std::uint64_t> written_{0};
};
