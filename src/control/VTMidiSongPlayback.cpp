// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/VTMidiSongPlayback.h"

#include "signal/SGConstants.h"
#include "signal/SGNoteBlock.h"

VTMidiSongPlayback& VTMidiSongPlayback::instance() {
    static VTMidiSongPlayback playback;
    return playback;
}

void VTMidiSongPlayback::setSong(std::shared_ptr<const VTMidiSong> song) {
    song_ = std::move(song);
}

void VTMidiSongPlayback::addBlock(SGNoteBlock& out, int channel) const {
    const VTMidiSong* song = song_.get();
    if (!song) return;
    const std::int64_t start = blockStart();
    const std::int64_t end = start + SGBlockSize;
    if (end <= 0) return;
    // A binary search a block keeps the readers free of state: any number of them, on any
    // thread, read the one song.
    for (std::size_t k = song->firstAtOrAfter(start); k < song->events.size(); ++k) {
        const VTMidiSong::Event& e = song->events[k];
        if (e.frame >= end) break;
        if (channel != 0 && (e.bytes[0] & 0x0f) + 1 != channel) continue;
        out.add(static_cast<int>(e.frame - start), e.bytes, e.size);
    }
}
