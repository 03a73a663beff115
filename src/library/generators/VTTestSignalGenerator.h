// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contraptions/VTContraptionMakerTemplate.h"
#include "params/SGDoubleProperty.h"
#include "params/SGIntProperty.h"
#include "params/SGSignalProcessor.h"
#include "params/SGStaticPropertyTable.h"
#include "signal/SGGainSmoother.h"
#include "signal/SGLanes.h"
#include "signal/SGNoise.h"

// The simplest sound source: a sine tone or white noise at an adjustable volume. No inlets,
// one outlet. A new generator is silent until its amplitude is raised.
class VTTestSignalGenerator : public SGSignalProcessor {
public:
    static constexpr int kSine = 1;  // any other Waveform value gives noise

    VTTestSignalGenerator();

    SGPropertyTable& propertyTable() override;
    // Audio thread.
    void process() override;
    bool isSelfContained() const override { return true; }
    BatchProcess batchProcess() const override { return &processBatch; }
    // Runs generators side by side, sines four to a vector; audio thread.
    static void processBatch(SGDynSigPipe* const* pipes, int count);

    // One step of the sine's phasor (x, y) by (s, c), on a float or on lanes of floats; the new
    // y is the sample. Each new coordinate is rounded to single precision once, from the exact
    // products. Any thread.
    template <class F, class D>
    static F turnPhasor(const D& s, const D& c, F& x, F& y) {
        const F yNext = sgNarrow(s * sgWiden(x) + c * sgWiden(y));
        x = sgNarrow(c * sgWiden(x) - s * sgWiden(y));
        y = yNext;
        return yNext;
    }

    SGDoubleProperty amplitude{0.0};
    SGDoubleProperty frequency{440.0};
    SGIntProperty waveform{kSine};

    // Running state, visible to tests.
    float sinStep() const { return sinStep_; }
    float cosStep() const { return cosStep_; }
    float phasorX() const { return x_; }
    float phasorY() const { return y_; }
    const SGGainSmoother& gain() const { return gain_; }
    SGNoise& noise() { return noise_; }

private:
    void setFrequency(double hertz);
    // Takes this block's property changes; true when the block is a sine.
    bool beginBlock();
    void renderSine(SGSignal& out);
    void renderNoise(SGSignal& out);

    SGStaticPropertyTable table_;
    float sinStep_ = 0.0f;
    float cosStep_ = 1.0f;
    float x_ = 1.0f;
    float y_ = 0.0f;
    SGNoise noise_;
    SGGainSmoother gain_{20.0};
};

// "TestGen" in "Signal Generators", help topic 1002, numbered instances.
class VTTestSignalGeneratorMaker : public VTContraptionMakerTemplate<VTTestSignalGenerator> {
public:
    VTTestSignalGeneratorMaker()
        : VTContraptionMakerTemplate("TestGen", "Signal Generators", 1002, Naming::Numbered,
                                     Editor::Present) {
        describe("Sine tone or white noise at a set frequency and volume", {},
                 VTPortNames::list({"Out"}));
    }
};
