// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include "contraptions/VTContraptionMakerTemplate.h"
#include "library/effects/VTSweptEffect.h"

// A phaser: six first-order all-pass sections in a feedback loop, tuned once a block to a
// frequency that a sine sweep moves between the two ends of a range; the result, scaled by a
// depth, is added to the input. One inlet, one outlet.
class VTPhaser : public VTSweptEffect {
public:
    // Two sections of one tuning: the first keeps s1, the second s2.
    struct AllpassPair {
        float s1 = 0.0f;
        float s2 = 0.0f;
        float c = 0.0f;
    };
    // The pairs are tuned to the swept frequency times these, in the order the signal meets them.
    static constexpr std::array<double, 3> kPairScales{1.2, 1.1, 1.0};

    VTPhaser();

    SGPropertyTable& propertyTable() override;
    void process() override;
    void forgetNonFiniteState() override;

    SGDoubleProperty depth{1.0};

    // Running state, visible to tests.
    const std::array<AllpassPair, 3>& pairs() const { return pairs_; }
    float feedbackSample() const { return feedbackSample_; }

private:
    void tune(float sweep, SGFloatRange range);

    std::array<AllpassPair, 3> pairs_{};
    float feedbackSample_ = 0.0f;
    SGDCBlocker feedbackDcBlocker_;
};

// "Phaser" in "Effects", help topic 1022, numbered instances.
class VTPhaserMaker : public VTContraptionMakerTemplate<VTPhaser> {
public:
    VTPhaserMaker()
        : VTContraptionMakerTemplate("Phaser", "Effects", 1022, Naming::Numbered, Editor::Present) {
        describe("Phaser: swept all-pass stages mixed with the input", VTPortNames::list({"In"}),
                 VTPortNames::list({"Out"}));
    }
};
