// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/KDJackTime.h"

#include <cmath>

#include "platform/KDTimeBase.h"

namespace {

// Program time minus JACK time, in milliseconds. Both clocks are monotonic and run at the same
// rate (JACK's system clock is CLOCK_MONOTONIC, as is the program's steady clock), so the
// distance is fixed; the reading with the shortest bracket is the truest.
double measureDistance() {
    double best = 0.0;
    double bestSpan = INFINITY;
    for (int i = 0; i < 16; ++i) {
        const double before = kdTimeNowMs();
        const jack_time_t jack = jack_get_time();
        const double after = kdTimeNowMs();
        if (after - before < bestSpan) {
            bestSpan = after - before;
            best = (before + after) / 2.0 - static_cast<double>(jack) / 1000.0;
        }
    }
    return best;
}

}  // namespace

double kdJackTimeToProgramMs(jack_time_t usecs) {
    static const double distance = measureDistance();
    const double t = std::fmod(static_cast<double>(usecs) / 1000.0 + distance, 4294967296.0);
    return t < 0.0 ? t + 4294967296.0 : t;
}
