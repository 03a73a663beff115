// SPDX-License-Identifier: GPL-3.0-or-later
// The Standard MIDI File reader: any bytes as the file of `--render --midi`. A refused file
// gets a message that names it; a read one holds channel messages in time order, each at the
// frame its time falls on, with finite times no later than the song's end; and playing the
// blocks around its first and last messages puts each of them at its frame.
#include <cmath>
#include <string>

#include "VTFuzzHarness.h"
#include "control/VTMidiFileReader.h"
#include "control/VTMidiSongPlayback.h"
#include "signal/SGConstants.h"
#include "signal/SGNoteBlock.h"

namespace {

const char* const kName = "fuzz.mid";

void checkEvents(const VTMidiSong& song) {
    if (!std::isfinite(song.lengthSeconds) || song.lengthSeconds < 0.0)
        VTFuzzHarness::fail("song length " + std::to_string(song.lengthSeconds));
    std::int64_t last = 0;
    for (const VTMidiSong::Event& e : song.events) {
        if (!std::isfinite(e.seconds) || e.seconds < 0.0 || e.seconds > song.lengthSeconds)
            VTFuzzHarness::fail("an event at " + std::to_string(e.seconds) + " s of a song of " +
                                std::to_string(song.lengthSeconds) + " s");
        if (e.frame != std::llround(e.seconds * SGSampleRate) || e.frame < last)
            VTFuzzHarness::fail("an event at frame " + std::to_string(e.frame) + " after " +
                                std::to_string(last));
        if (e.size != SGNoteEvent::lengthOf(e.bytes[0]) || e.size == 0)
            VTFuzzHarness::fail("a message of " + std::to_string(e.size) + " bytes");
        for (int k = 1; k < e.size; ++k)
            if (e.bytes[k] & 0x80) VTFuzzHarness::fail("a data byte with its top bit set");
        last = e.frame;
    }
}

// The block holding `frame` must hand on every message at that frame, at its place.
void checkBlockAt(const VTMidiSong& song, std::int64_t frame) {
    static SGNoteBlock block;
    block.clear();
    const std::int64_t start = frame - frame % SGBlockSize;
    VTMidiSongPlayback::instance().setBlockStart(start);
    VTMidiSongPlayback::instance().addBlock(block, 0);
    std::size_t expected = 0;
    for (std::size_t k = song.firstAtOrAfter(start);
         k < song.events.size() && song.events[k].frame < start + SGBlockSize; ++k)
        ++expected;
    if (expected <= std::size_t(SGNoteBlock::kCapacity) && std::size_t(block.size()) != expected)
        VTFuzzHarness::fail("a block of " + std::to_string(block.size()) + " messages, not " +
                            std::to_string(expected));
    for (const SGNoteEvent& e : block)
        if (e.frame >= SGBlockSize) VTFuzzHarness::fail("a message beyond its block");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto song = std::make_shared<VTMidiSong>();
    std::string error;
    if (!VTMidiFileReader::parse(data, size, kName, *song, error)) {
        if (error.rfind(std::string("the MIDI file \"") + kName + "\" ", 0) != 0)
            VTFuzzHarness::fail("a refusal that does not name the file: " + error);
        if (!song->events.empty()) VTFuzzHarness::fail("a refused file left events");
        return 0;
    }
    checkEvents(*song);
    if (song->events.empty()) return 0;
    VTMidiSongPlayback::instance().setSong(song);
    checkBlockAt(*song, song->events.front().frame);
    checkBlockAt(*song, song->events.back().frame);
    VTMidiSongPlayback::instance().setSong(nullptr);
    return 0;
}
