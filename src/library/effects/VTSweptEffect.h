// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "library/effects/VTSweepLfo.h"
#include "params/SGDoubleProperty.h"
#include "params/SGPropertyUnits.h"
#include "params/SGRangeProperty.h"
#include "params/SGSignalProcessor.h"
#include "params/SGStaticPropertyTable.h"
#include "signal/SGDCBlocker.h"
#include "signal/SGNoise.h"

// What the flanger and the phaser share: a frequency range that a once-a-block sine sweep moves
// through at a rate, a feedback amount and one more fraction (how the result meets the input),
// and the dither and DC blocker the input passes first. One inlet, one outlet.
class VTSweptEffect : public SGSignalProcessor {
public:
    bool isSelfContained() const override { return true; }

    SGRangeProperty frequencyRange{440.0f, 1600.0f};  // Hz
    SGDoubleProperty rate;                            // sweeps per second
    SGDoubleProperty feedback;

    // Running state, visible to tests.
    const VTSweepLfo& lfo() const { return lfo_; }
    SGNoise& dither() { return dither_; }

protected:
    VTSweptEffect(double rateDefault, double feedbackDefault);

    // Describes the parameters in their stored order: "FrequencyRange", "Rate", "Feedback",
    // then `blend` under `blendName`, a fraction 0 ... 1.
    template <typename Add>
    void addSweepProperties(Add& add, const SGDoubleProperty& blend, std::string blendName) {
        const SGPropertyUnits* fraction = SGFractionUnits::instance();
        add(table_, frequencyRange, "FrequencyRange", SGFrequencyUnits::instance(), 20.0, 4000.0);
        add(table_, rate, "Rate", SGFrequencyUnits::instance(), 0.001, 100.0);
        add(table_, feedback, "Feedback", fraction, 0.0, 0.95);
        add(table_, blend, std::move(blendName), fraction, 0.0, 1.0);
    }

    SGStaticPropertyTable table_;
    VTSweepLfo lfo_;
    SGNoise dither_;
    SGDCBlocker dcBlocker_;
};
