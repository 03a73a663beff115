// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <jack/jack.h>

// JACK's clock (jack_get_time, microseconds) on the program's millisecond time base
// (kdTimeNowMs), so that a frame's time from jack_frames_to_time meets MIDI stamps and play
// times on one scale. The distance between the two clocks is measured once, at the first call,
// as the closest of a few readings taken side by side. Real-time safe after the first call.
double kdJackTimeToProgramMs(jack_time_t usecs);
