// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/effects/VTCmixReverb.h"

#include <algorithm>

#include "library/common/VTDither.h"
#include "params/SGPropertyUnits.h"
#include "signal/SGLanes.h"

// Each block, beginBlock applies a changed reverb time and writes the dithered input into the left
// outlet. The network then turns that left block into both outputs, and finishBlock mixes the
// undithered inlet back in with the equal-power gains. processBatch splits the same steps so the
// DC blockers of up to eight reverbs run together in blockDcSideBySide before each network runs on
// its own.
VTCmixReverb::VTCmixReverb() : SGSignalProcessor(1, 2) { vtSetUpDither(dither_); }

SGPropertyTable& VTCmixReverb::propertyTable() {
    return table_.describe<VTCmixReverb>([this](auto& add) {
        add(table_, reverbTime, "ReverbTime", SGTimeSecondsUnits::instance(), 0.1, 10.0);
        add(table_, wetDryMix, "WetDryMix", SGFractionUnits::instance(), 0.0, 1.0);
    });
}

void VTCmixReverb::beginBlock() {
    if (reverbTime.testAndClearChanged()) reverb_.setReverbTime(reverbTime.value());
    // The left outlet serves as the network's input block, so the dither never touches the inlet
    // that finishBlock later reads as the dry signal.
    dither_.addToInputInto(inletSignal(0).samples(), outletSignal(0).samples());
}

void VTCmixReverb::finishBlock() {
    const float* x = inletSignal(0).samples();
    if (wetDryMix.testAndClearChanged()) gains_.setMix(wetDryMix.value());
    // Both outlets get the same dry inlet at the same gain; only the wet parts differ between left
    // and right.
    gains_.mixInto(outletSignal(0).samples(), x, SGBlockSize);
    gains_.mixInto(outletSignal(1).samples(), x, SGBlockSize);
}

void VTCmixReverb::process() {
    beginBlock();
    SGSignal& left = outletSignal(0);
    reverb_.process(left, left, outletSignal(1));
    finishBlock();
}

void VTCmixReverb::processBatch(SGDynSigPipe* const* pipes, int count) {
    constexpr int kMost = 8;
    for (int first = 0; first < count; first += kMost) {
        const int n = std::min(kMost, count - first);
        SGCmixReverb* reverbs[kMost];
        const SGSignal* inputs[kMost];
        for (int k = 0; k < n; ++k) {
            auto* p = static_cast<VTCmixReverb*>(pipes[first + k]);
            // Every beginBlock in the group must run before the blockers, since each blocker reads
            // its reverb's dithered left outlet.
            p->beginBlock();
            reverbs[k] = &p->reverb_;
            inputs[k] = &p->outletSignal(0);
        }
        SGCmixReverb::blockDcSideBySide(reverbs, inputs, n);
        for (int k = 0; k < n; ++k) {
            auto* p = static_cast<VTCmixReverb*>(pipes[first + k]);
            p->reverb_.processBlocked(p->outletSignal(0), p->outletSignal(1));
            p->finishBlock();
        }
    }
}

void VTCmixReverb::forgetNonFiniteState() { reverb_.clear(); }
