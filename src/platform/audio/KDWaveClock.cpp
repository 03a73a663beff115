// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/KDWaveClock.h"

#include <chrono>

#include "platform/KDTimeBase.h"

// Passes the program's millisecond time base straight through, so it wraps at 32 bits along with
// it.
std::uint32_t KDSystemWaveClock::TimeMs() const { return kdTimeGetTime(); }

std::int64_t KDSystemWaveClock::Counter() const {
    // Nanoseconds of the steady clock, which matches CounterFrequency's 1000000000 per second;
    // only differences between readings carry meaning.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

KDSystemWaveClock& KDSystemWaveClock::instance() {
    static KDSystemWaveClock clock;
    return clock;
}
