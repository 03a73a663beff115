// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "control/VTMidiSong.h"

class SGNoteBlock;

// The song an off-line render plays through the "MIDI In" contraptions (`vantrel --render ...
// --midi SONG.mid`): the render sets, before every block, the frame of the song that block
// starts at, and each reader adds the song's messages that fall in the block at their frames.
// Live blocks never read it; without a song, renders play nothing, as before.
class VTMidiSongPlayback {
public:
    static VTMidiSongPlayback& instance();

    // The thread that renders, while no block runs: the song renders play from now on (none:
    // nothing). The song is kept until it is replaced.
    void setSong(std::shared_ptr<const VTMidiSong> song);
    bool hasSong() const { return song_ != nullptr; }

    // The thread driving an off-line block, before it: the frame of the song the block starts
    // at, negative before the song starts (a pre-roll).
    void setBlockStart(std::int64_t frame) { blockStart_.store(frame, std::memory_order_relaxed); }
    std::int64_t blockStart() const { return blockStart_.load(std::memory_order_relaxed); }

    // Audio thread (any thread running an off-line block): adds to `out` the song's messages of
    // this block on `channel` (1 to 16, 0 for every channel) at their frames in the block.
    // Allocates nothing.
    void addBlock(SGNoteBlock& out, int channel) const;

private:
    VTMidiSongPlayback() = default;

    // Written only while no block runs.
    std::shared_ptr<const VTMidiSong> song_;
    std::atomic<std::int64_t> blockStart_{0};
};
