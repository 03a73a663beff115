// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "signal/SGNoteEvent.h"

// The note events of one block, in frame order, in storage of a fixed size made with the block:
// adding, clearing and merging never allocate, so a note outlet is written on the audio thread
// as a signal outlet is. A block holds at most kCapacity events (a MIDI cable carries about 1000
// messages a second, some 6 in a block; kCapacity leaves room for many cables merged into one
// inlet and for a file's dense chords). Events beyond it are dropped and counted, never written
// past the end.
class SGNoteBlock {
public:
    static constexpr int kCapacity = 512;

    // Audio thread: forgets the events (the count of dropped ones stays).
    void clear() { count_ = 0; }
    // Audio thread: appends a channel message at `frame`. A frame outside the block is clamped
    // into it, and one earlier than the last event's is moved to that event's frame, so the
    // block stays in order whatever a source hands it. False, counted as dropped, when the block
    // is full or the bytes are no channel message of `size` bytes.
    bool add(int frame, const std::uint8_t* bytes, int size);
    bool add(int frame, std::uint8_t status, std::uint8_t data1, std::uint8_t data2 = 0);

    // Audio thread: this block becomes the events of `parts` (count of them, none of them this
    // block) in frame order; of events at one frame, those of an earlier part come first.
    void assignMerge(const SGNoteBlock* const* parts, int count);

    int size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const SGNoteEvent& operator[](int k) const { return events_[static_cast<std::size_t>(k)]; }
    const SGNoteEvent* begin() const { return events_.data(); }
    const SGNoteEvent* end() const { return events_.data() + count_; }

    // Events refused since the block was made: for a reader that reports overflows off the
    // audio thread. Written by the thread that fills the block.
    std::uint32_t dropped() const { return dropped_; }

private:
    bool append(const SGNoteEvent& event);

    std::array<SGNoteEvent, kCapacity> events_{};
    int count_ = 0;
    std::uint32_t dropped_ = 0;
};

// The one empty block every unconnected note inlet reads. Nobody writes to it.
extern const SGNoteBlock SGNoNotes;
