// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/effects/VTSweepLfo.h"

#include "signal/SGConstants.h"

VTSweepLfo::VTSweepLfo() : table_(kTableSize), oscillator_(table_) {
    table_.addHarmonic(1.0f, 0.5f, 0.0f, 0.5f);
    oscillator_.setIncrement(1.0);
}

void VTSweepLfo::setRate(double hertz) {
    // Entries per block are the table size over blocks per sweep period: a 1 Hz sweep at 750
    // blocks a second moves about 1.37.
    oscillator_.setIncrement(kTableSize / ((SGSampleRate / SGBlockSize) / hertz));
}
