// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "control/VTNoteInputRing.h"

namespace {

// Every message carries its own number in its time and its bytes, so a torn one shows.
void pushNumbered(VTNoteInputRing& ring, std::uint32_t n) {
    ring.push(double(n), std::uint8_t(0x90 | (n & 0x0f)), std::uint8_t((n >> 4) & 0x7f),
              std::uint8_t((n >> 11) & 0x7f));
}

bool wellFormed(const VTNoteInputRing::Message& m) {
    const auto n = static_cast<std::uint32_t>(m.stamp);
    return m.size == 3 && m.bytes[0] == (0x90 | (n & 0x0f)) && m.bytes[1] == ((n >> 4) & 0x7f) &&
           m.bytes[2] == ((n >> 11) & 0x7f);
}

TEST(NoteInputRing, AReaderTakesWhatCameAfterItsPositionAndMayLeaveTheRest) {
    auto ring = std::make_unique<VTNoteInputRing>();
    pushNumbered(*ring, 1);
    std::uint64_t position = ring->position();
    for (std::uint32_t n = 2; n <= 5; ++n) pushNumbered(*ring, n);
    ring->push(6.0, 0xf8, 0, 0);  // a clock message is no channel message: not carried
    ring->push(7.0, 0xc2, 9, 0);
    std::vector<double> taken;
    ring->read(position, [&](const VTNoteInputRing::Message& m) {
        if (m.stamp > 3.0) return false;
        taken.push_back(m.stamp);
        return true;
    });
    EXPECT_EQ(taken, (std::vector<double>{2.0, 3.0}));
    ring->read(position, [&](const VTNoteInputRing::Message& m) {
        taken.push_back(m.stamp);
        EXPECT_EQ(m.size, m.stamp == 7.0 ? 2 : 3);
        return true;
    });
    EXPECT_EQ(taken, (std::vector<double>{2.0, 3.0, 4.0, 5.0, 7.0}));
}

TEST(NoteInputRing, AReaderLappedByTheWriterLosesTheOldestOnly) {
    auto ring = std::make_unique<VTNoteInputRing>();
    std::uint64_t position = ring->position();
    const std::uint32_t total = VTNoteInputRing::kCapacity + 100;
    for (std::uint32_t n = 0; n < total; ++n) pushNumbered(*ring, n);
    std::vector<std::uint32_t> taken;
    ring->read(position, [&](const VTNoteInputRing::Message& m) {
        taken.push_back(std::uint32_t(m.stamp));
        return true;
    });
    ASSERT_EQ(taken.size(), VTNoteInputRing::kCapacity);
    EXPECT_EQ(taken.front(), 100u);
    EXPECT_EQ(taken.back(), total - 1);
}

// The input thread writes while the audio thread reads, as live: every message read is whole
// and they come in order; only a reader a whole ring behind may miss some.
TEST(NoteInputRing, ConcurrentReadsSeeWholeMessagesInOrder) {
    auto ring = std::make_unique<VTNoteInputRing>();
    constexpr std::uint32_t kMessages = 200000;
    std::uint64_t position = ring->position();
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (std::uint32_t n = 1; n <= kMessages; ++n) pushNumbered(*ring, n);
        done.store(true);
    });
    std::uint32_t last = 0, taken = 0, torn = 0, backwards = 0;
    auto take = [&](const VTNoteInputRing::Message& m) {
        if (!wellFormed(m)) ++torn;
        const auto n = static_cast<std::uint32_t>(m.stamp);
        if (n <= last) ++backwards;
        last = n;
        ++taken;
        return true;
    };
    while (!done.load()) ring->read(position, take);
    ring->read(position, take);
    writer.join();
    EXPECT_EQ(torn, 0u);
    EXPECT_EQ(backwards, 0u);
    EXPECT_EQ(last, kMessages);
    EXPECT_GT(taken, 0u);
}

}  // namespace
