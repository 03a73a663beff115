// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "params/SGSignalProcessor.h"

// A cheap stereo saw that keeps the engine benchmarks' patches sounding without measuring a
// real processor along with the engine.
class BenchSaw : public SGSignalProcessor {
public:
    BenchSaw() : SGSignalProcessor(0, 2) {}
    void process() override {
        for (std::uint32_t i = 0; i < SGBlockSize; ++i, phase += 0.01f) {
            if (phase > 1.0f) phase -= 2.0f;
            outletSignal(0)[i] = 0.3f * phase;
            outletSignal(1)[i] = -0.3f * phase;
        }
    }
    float phase = 0.0f;
};
