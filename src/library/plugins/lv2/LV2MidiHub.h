// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Carries the channel messages of the program's MIDI inputs (notes, controllers, ...) to every
// hosted LV2 plug-in that takes MIDI. The inputs' threads (one or several at once) append to a
// ring that each plug-in's processor reads on the audio thread from its own position: nothing
// is locked or allocated on either side. A writer takes its place with one atomic step and
// marks the slot with that place once it is written, so a reader stops at a slot still being
// written and takes it at its next block. A reader that falls a whole ring behind loses the
// oldest messages.
class LV2MidiHub {
public:
    static constexpr std::uint64_t kCapacity = 1024;

    struct Message {
        std::uint8_t bytes[3];
        std::uint8_t size;
    };

    static LV2MidiHub& instance();

    // MIDI input thread. Messages of system status (0xF0 and above) are not passed on.
    void push(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

    // Where a new reader starts: after everything pushed so far.
    std::uint64_t position() const { return written_.load(std::memory_order_acquire); }

    // Audio thread: calls `take(message)` for each message after `position`, oldest first,
    // and moves `position` on.
    template <class Take>
    void read(std::uint64_t& position, Take&& take) const {
        const std::uint64_t end = written_.load(std::memory_order_acquire);
        if (end - position > kCapacity) position = end - kCapacity;
        for (; position < end; ++position) {
            const std::uint64_t slot = slots_[position % kCapacity].load(std::memory_order_acquire);
            const std::uint32_t mark = static_cast<std::uint32_t>(slot >> 32);
            if (mark == Mark(position)) {
                take(unpack(static_cast<std::uint32_t>(slot)));
            } else if (mark != Mark(position + kCapacity)) {
                break;  // still being written: taken at the next read
            }
            // else already overwritten by a writer a whole ring ahead: lost, as the oldest are
        }
    }

private:
    LV2MidiHub() = default;
    static Message unpack(std::uint32_t packed);
    // The place a slot holds, as its upper half records it (0 for a slot never written).
    static std::uint32_t Mark(std::uint64_t position) {
        return static_cast<std::uint32_t>(position + 1);
    }

    std::array<std::atomic<std::uint64_t>, kCapacity> slots_{};
    std::atomic<std::uint64_t> written_{0};
};
