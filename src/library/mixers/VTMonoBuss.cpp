// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/mixers/VTMonoBuss.h"

#include "library/VTInlets.h"

void VTMonoBuss::process() {
    SGSignal& out = outletSignal(0);
    bool written = false;
    for (int i = 0; i < inletCount(); ++i) {
        const SGSignal& in = inletSignal(i);
        if (!isConnectedInlet(in)) continue;
        // The first connected inlet overwrites the outlet's old block and later ones add to it, so
        // no clear is needed first.
        if (written)
            out.add(in);
        else
            out.assign(in);
        written = true;
    }
    // With no inlet connected the outlet would keep its last block.
    if (!written) out.fill(0.0f);
}
