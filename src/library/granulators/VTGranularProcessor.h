// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "params/SGDoubleProperty.h"
#include "params/SGIntProperty.h"
#include "params/SGPropertyUnits.h"
#include "params/SGRangeProperty.h"
#include "params/SGSignalProcessor.h"
#include "params/SGStaticPropertyTable.h"

// The grain parameters the BubbleBlower and the DLGranulator share: each grain's amplitude, pan,
// transposition, length, envelope shape and skew drawn within a range, the pull of onsets towards
// the beat grid, and how many grains may sound at once. Each granulator adds its own parameters
// between these groups, so the groups are described apart, in the order the table stores them.
class VTGranularProcessor : public SGSignalProcessor {
public:
    static constexpr std::int32_t kGrainCount = 20;

    bool isSelfContained() const override { return true; }

    SGRangeProperty amplitude{1.0f, 1.0f};
    SGRangeProperty panning{0.0f, 1.0f};
    SGRangeProperty pitchScaler{1.0f, 1.0f};
    SGDoubleProperty quantizeAmount{0.0};
    SGIntProperty quantizeClocks{24};
    SGRangeProperty grainDuration{30.0f, 40.0f};
    SGRangeProperty attDecRatio{0.5f, 0.5f};
    SGRangeProperty grainSkew{0.5f, 0.5f};
    SGIntProperty maxGrains{kGrainCount};

protected:
    VTGranularProcessor(int inlets, int outlets) : SGSignalProcessor(inlets, outlets) {}

    // "Amplitude" and "Panning".
    template <typename Add>
    void addLevelProperties(Add& add) {
        add(table_, amplitude, "Amplitude", SGVolumeUnits::instance(), 0.0, 1.0);
        add(table_, panning, "Panning", SGPanningUnits::instance(), 0.0, 1.0);
    }

    // "PitchScaler".
    template <typename Add>
    void addPitchProperty(Add& add) {
        add(table_, pitchScaler, "PitchScaler", SGTranspositionUnits::instance(), 0.25, 4.0);
    }

    // "QuantizeAmount", "QuantizeClocks", "GrainDuration", "AttDecRatio", "GrainSkew" and
    // "MaxGrains".
    template <typename Add>
    void addShapeProperties(Add& add) {
        const SGPropertyUnits* none = SGAbstractUnits::instance();
        const SGPropertyUnits* ms = SGTimeMillisecondsUnits::instance();
        add(table_, quantizeAmount, "QuantizeAmount", SGFractionUnits::instance(), 0.0, 1.0);
        add(table_, quantizeClocks, "QuantizeClocks", none, 0.0, 0.0);
        add(table_, grainDuration, "GrainDuration", ms, 5.0, 500.0);
        add(table_, attDecRatio, "AttDecRatio", none, 0.0, 0.9);
        add(table_, grainSkew, "GrainSkew", none, 0.05, 0.95);
        add(table_, maxGrains, "MaxGrains", none, 1.0, 20.0);
    }

    SGStaticPropertyTable table_;
};
