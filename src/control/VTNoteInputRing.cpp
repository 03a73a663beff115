// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/VTNoteInputRing.h"

#include "signal/SGNoteEvent.h"

void VTNoteInputRing::push(double stamp, std::uint8_t status, std::uint8_t data1,
                           std::uint8_t data2) {
    const int size = SGNoteEvent::lengthOf(status);
    // A status with no known length is dropped before any slot changes.
    if (size == 0) return;
    const std::uint64_t at = written_.load(std::memory_order_relaxed);
    Slot& slot = slots_[at % kCapacity];
    // The slot is marked busy before its data changes. The fence keeps that mark ahead of the
    // stores below, so a reader that loads new data finds the mark changed on its second look.
    slot.mark.store(kBusy, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    slot.time.store(std::bit_cast<std::uint64_t>(stamp), std::memory_order_relaxed);
    // The status sits in bits 0–7 and data1 in bits 8–15. Data2 goes in bits 16–23 only for
    // three-byte messages, and the size goes in bits 24–31. For example, 0x90 60 100 packs to
    // 0x03643C90.
    slot.packed.store(std::uint32_t(status) | (std::uint32_t(data1 & 0x7f) << 8) |
                          (size == 3 ? std::uint32_t(data2 & 0x7f) << 16 : 0u) |
                          (std::uint32_t(size) << 24),
                      std::memory_order_relaxed);
    // The mark is set last so that its release publishes the data. The count moves after it, so a
    // read never covers an unmarked slot.
    slot.mark.store(markOf(at), std::memory_order_release);
    written_.store(at + 1, std::memory_order_release);
}
