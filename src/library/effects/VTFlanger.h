// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contraptions/VTContraptionMakerTemplate.h"
#include "dsp/SGComb.h"
#include "library/common/VTWetDryGains.h"
#include "library/effects/VTSweptEffect.h"

// A flanger: an interpolating feedback comb tuned once a block to a frequency that a sine sweep
// moves between the two ends of a range, mixed with the input by an equal-power law. One inlet,
// one outlet.
class VTFlanger : public VTSweptEffect {
public:
    // The comb's ring holds one period of the lowest tuning and more.
    static constexpr double kMaxDelaySeconds = 0.1;

    VTFlanger();

    SGPropertyTable& propertyTable() override;
    void process() override;
    void forgetNonFiniteState() override;

    SGDoubleProperty wetDryMix{0.7};

    // Running state, visible to tests.
    const SGComb& comb() const { return comb_; }
    const VTWetDryGains& gains() const { return gains_; }

private:
    SGComb comb_{kMaxDelaySeconds};
    VTWetDryGains gains_;
};

// "Flanger" in "Effects", help topic 1010, numbered instances.
class VTFlangerMaker : public VTContraptionMakerTemplate<VTFlanger> {
public:
    VTFlangerMaker()
        : VTContraptionMakerTemplate("Flanger", "Effects", 1010, Naming::Numbered,
                                     Editor::Present) {
        describe("Flanger: a short swept delay mixed with the input", VTPortNames::list({"In"}),
                 VTPortNames::list({"Out"}));
    }
};
