// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/VTMidiSong.h"

#include <algorithm>

// This is a binary search, which relies on the events being sorted by frame. With frames 0, 0,
// 441, 882, a frame of 441 gives 2 and a frame of 1000 gives 4.
std::size_t VTMidiSong::firstAtOrAfter(std::int64_t frame) const {
    const auto at = std::partition_point(events.begin(), events.end(),
                                         [frame](const Event& e) { return e.frame < frame; });
    return static_cast<std::size_t>(at - events.begin());
}
