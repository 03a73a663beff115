// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/lv2/LV2MidiHub.h"

namespace {

// The number of data bytes that follow a channel status.
int dataBytes(std::uint8_t status) {
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte; every other channel
    // message carries two. 0xC3 gives 1, 0x90 gives 2.
    const int type = status & 0xF0;
    return (type == 0xC0 || type == 0xD0) ? 1 : 2;
}

}  // namespace

LV2MidiHub& LV2MidiHub::instance() {
    static LV2MidiHub hub;
    return hub;
}

// Data bytes (below 0x80) and system messages (0xF0 and up) are dropped. 0x90, 60, 100 packs as
// status in bits 0–7, 60 in 8–15, 100 in 16–23 and size 3 in 24–31; a two-byte message leaves bits
// 16–23 zero.
void LV2MidiHub::push(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    if (status < 0x80 || status >= 0xF0) return;
    const std::uint32_t size = 1u + static_cast<std::uint32_t>(dataBytes(status));
    const std::uint32_t packed = status | (std::uint32_t(data1 & 0x7F) << 8) |
                                 (size == 3 ? std::uint32_t(data2 & 0x7F) << 16 : 0u) | (size << 24);
    // Each push claims its own index; slots are reused modulo kCapacity.
    const std::uint64_t at = written_.fetch_add(1, std::memory_order_acq_rel);
    slots_[at % kCapacity].store((std::uint64_t{Mark(at)} << 32) | packed,
                                 std::memory_order_release);
}

// Undoes push's packing.
LV2MidiHub::Message LV2MidiHub::unpack(std::uint32_t packed) {
    Message m;
    m.bytes[0] = static_cast<std::uint8_t>(packed);
    m.bytes[1] = static_cast<std::uint8_t>(packed >> 8);
    m.bytes[2] = static_cast<std::uint8_t>(packed >> 16);
    m.size = static_cast<std::uint8_t>(packed >> 24);
    return m;
}
