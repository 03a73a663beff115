// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/mixers/VTMonoMixer.h"

#include "library/VTInlets.h"

void VTMonoMixer::process() {
    // The master flag is read and cleared once per block, so every connected channel's retarget
    // sees the same change.
    const bool masterChanged = masterGain.testAndClearChanged();
    SGSignal& out = outletSignal(0);
    bool first = true;
    for (int i = 0; i < channelCount(); ++i) {
        const SGSignal& in = inletSignal(i);
        if (!isConnectedInlet(in)) continue;
        // Only connected channels are retargeted, which leaves an unconnected channel's gain
        // change pending.
        retarget(i, masterChanged);
        if (first)
            rampOf(i).applyTo(in, out);
        else
            rampOf(i).addTo(in, out);
        first = false;
    }
    if (first) out.fill(0.0f);
}
