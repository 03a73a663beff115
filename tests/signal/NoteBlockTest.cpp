// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>

#include "signal/SGNoteBlock.h"

namespace {

TEST(NoteBlock, KeepsEveryEventInsideTheBlockAndInFrameOrder) {
    auto block = std::make_unique<SGNoteBlock>();
    struct Case {
        int frame;
        int stored;
    };
    // Below the block, in it, above it, then earlier than the last event.
    const Case cases[] = {{-5, 0}, {40, 40}, {256, 255}, {9000, 255}, {100, 255}};
    // Every add succeeds even outside the block: -5 is stored as 0, 256 and 9000 as 255, and 100
    // after an event at 255 is raised to 255, so stored frames never decrease.
    for (const Case& c : cases) ASSERT_TRUE(block->add(c.frame, 0x90, 60, 1));
    ASSERT_EQ(block->size(), 5);
    for (int k = 0; k < 5; ++k) EXPECT_EQ((*block)[k].frame, cases[k].stored) << k;
}

TEST(NoteBlock, TakesChannelMessagesOnlyAtTheirLength) {
    auto block = std::make_unique<SGNoteBlock>();
    const std::uint8_t programChange[] = {0xc3, 7};
    const std::uint8_t noteOn[] = {0x92, 64, 90};
    // A status byte (0x90) where the first data byte belongs, so the message is refused.
    const std::uint8_t torn[] = {0x92, 0x90, 90};
    // 0xf8 is the one-byte MIDI timing clock, not a channel message, so it is refused.
    const std::uint8_t clock[] = {0xf8};
    // A note-off needs two data bytes; this one has only one.
    const std::uint8_t shortNote[] = {0x80, 64};
    EXPECT_TRUE(block->add(0, programChange, 2));
    EXPECT_TRUE(block->add(1, noteOn, 3));
    EXPECT_FALSE(block->add(2, torn, 3));
    EXPECT_FALSE(block->add(3, clock, 1));
    EXPECT_FALSE(block->add(4, shortNote, 2));
    ASSERT_EQ(block->size(), 2);
    EXPECT_EQ((*block)[0].size, 2);
    // The channel is the low nibble of the status byte: 0xc3 gives 3.
    EXPECT_EQ((*block)[0].channel(), 3);
    EXPECT_TRUE((*block)[1].isNoteOn());
    // One for each refused add above: torn, clock and shortNote.
    EXPECT_EQ(block->dropped(), 3u);
    // A note-on of velocity 0 is a note-off.
    EXPECT_TRUE(block->add(5, 0x90, 64, 0));
    // Status 0x90 with velocity 0 is counted as a note-off, not a note-on.
    EXPECT_TRUE((*block)[2].isNoteOff());
}

TEST(NoteBlock, AFullBlockDropsAndCountsWhatComesAfter) {
    auto block = std::make_unique<SGNoteBlock>();
    // Frames go 0, 0, 1, 1, ...: events sharing a frame are accepted until the block holds
    // kCapacity of them.
    for (int k = 0; k < SGNoteBlock::kCapacity; ++k) ASSERT_TRUE(block->add(k / 2, 0x80, 1, 0));
    EXPECT_FALSE(block->add(255, 0x80, 2, 0));
    EXPECT_EQ(block->size(), SGNoteBlock::kCapacity);
    EXPECT_EQ(block->dropped(), 1u);
    // clear empties the block, so adding succeeds again after an overflow.
    block->clear();
    EXPECT_TRUE(block->empty());
    EXPECT_TRUE(block->add(0, 0x80, 2, 0));
}

}  // namespace
