// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "control/VTMidiSong.h"

// Reads a Standard MIDI File of format 0 (one track) or 1 (tracks played together) into a
// VTMidiSong: the tracks merged in time order, running status followed (also across meta and
// system exclusive events, as some sequencers write it), every channel message
// kept at its time in seconds through the file's tempo changes (or its SMPTE time division),
// system exclusive messages and the other meta events passed over. Format 2 (independent
// patterns) has no one time line and is refused. A damaged or cut-short file is refused with a
// message that names the file and says what is wrong and where; whatever the bytes, reading
// takes time in proportion to the file's size.
class VTMidiFileReader {
public:
    // Larger files are refused before they are read: an hour's dense song is far smaller.
    static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

    // False, with `error` set to one sentence for the user, when the file cannot be read or is
    // no MIDI file that plays; `song` is then left empty.
    static bool read(const std::string& path, VTMidiSong& song, std::string& error);
    // The same for a file's bytes; `name` is the file named in a message.
    static bool parse(const std::uint8_t* data, std::size_t size, const std::string& name,
                      VTMidiSong& song, std::string& error);
};
