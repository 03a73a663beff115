// SPDX-License-Identifier: GPL-3.0-or-later
#include "signal/SGNoteBlock.h"

#include <algorithm>

#include "signal/SGConstants.h"

bool SGNoteBlock::add(int frame, const std::uint8_t* bytes, int size) {
    if (size < 1 || size > 3 || SGNoteEvent::lengthOf(bytes[0]) != size) {
        ++dropped_;
        return false;
    }
    for (int k = 1; k < size; ++k)
        if (bytes[k] & 0x80) {  // a status byte where data belongs: a torn message
            ++dropped_;
            return false;
        }
    SGNoteEvent event;
    event.frame = static_cast<std::uint16_t>(std::clamp(frame, 0, int(SGBlockSize) - 1));
    event.size = static_cast<std::uint8_t>(size);
    for (int k = 0; k < size; ++k) event.bytes[k] = bytes[k];
    return append(event);
}

bool SGNoteBlock::add(int frame, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    const std::uint8_t bytes[3] = {status, data1, data2};
    const int size = SGNoteEvent::lengthOf(status);
    return add(frame, bytes, size == 0 ? 1 : size);
}

bool SGNoteBlock::append(const SGNoteEvent& event) {
    if (count_ >= kCapacity) {
        ++dropped_;
        return false;
    }
    SGNoteEvent& slot = events_[static_cast<std::size_t>(count_)];
    slot = event;
    if (count_ > 0)
        slot.frame = std::max(slot.frame, events_[static_cast<std::size_t>(count_ - 1)].frame);
    ++count_;
    return true;
}

void SGNoteBlock::assignMerge(const SGNoteBlock* const* parts, int count) {
    count_ = 0;
    // A cursor per part; each step takes the earliest frame, the first part on a tie. Inlets
    // are merged from a few sources of a few events, so the linear pick is the fast one.
    constexpr int kMaxParts = 64;
    int next[kMaxParts] = {};
    const int n = std::min(count, kMaxParts);
    for (;;) {
        int best = -1;
        for (int p = 0; p < n; ++p) {
            if (next[p] >= parts[p]->count_) continue;
            if (best < 0 || (*parts[p])[next[p]].frame < (*parts[best])[next[best]].frame)
                best = p;
        }
        if (best < 0) return;
        append((*parts[best])[next[best]++]);
    }
}

const SGNoteBlock SGNoNotes;
