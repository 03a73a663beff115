// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Carries the channel messages of the program's MIDI input (notes, controllers, ...) to every
// hosted LV2 plug-in that takes MIDI. One writer, the MIDI input's thread, appends to a ring
// that each plug-in's processor reads on the audio thread from its own position: nothing is
// locked or allocated on either side. A reader that falls a whole ring behind loses the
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
        for (; position < end; ++position)
            take(unpack(slots_[position % kCapacity].load(std::memory_order_relaxed)));
    }

private:
    LV2MidiHub() = default;
    static Message unpack(std::uint32_t packed);

    std::array<std::atomic<std::uint32_t>, kCapacity> slots_{};
    std::atomic<std::uint64_t> written_{0};
};
