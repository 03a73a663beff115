// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "control/VTMidiSong.h"

class SGDynSigContext;
class VTMidiIn;

// Where a render's song plays, for as long as the route lives: through every "MIDI In" of the
// patch (each on its own channel, whatever its device) or, when no "MIDI In" feeds a note
// inlet, into note inlet 0 of every contraption whose first note inlet has no connection (its
// instruments), through a source of its own connected for the render and taken away
// afterwards. UI thread (or the render's main thread), with no block running.
class VTMidiSongRoute {
public:
    VTMidiSongRoute(SGDynSigContext& context, std::shared_ptr<const VTMidiSong> song);
    ~VTMidiSongRoute();
    VTMidiSongRoute(const VTMidiSongRoute&) = delete;
    VTMidiSongRoute& operator=(const VTMidiSongRoute&) = delete;

    // How many "MIDI In" contraptions that feed a note inlet, or else free note inlets, the
    // song plays into: 0 when it reaches nothing.
    int destinations() const { return destinations_; }

private:
    SGDynSigContext& context_;
    std::unique_ptr<VTMidiIn> source_;
    int destinations_ = 0;
};
