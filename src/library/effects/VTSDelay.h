// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contraptions/VTContraptionMakerTemplate.h"
#include "dsp/SGDelayLine.h"
#include "library/common/VTWetDryGains.h"
#include "params/SGDoubleProperty.h"
#include "params/SGIntProperty.h"
#include "params/SGSignalProcessor.h"
#include "params/SGStaticPropertyTable.h"
#include "signal/SGNoise.h"

// A two-channel feedback delay. The left and right times are given in milliseconds or in
// semiquavers of the transport's tempo; either way they are held to 20 ... 2000 ms. With only
// the first inlet connected it is a mono-in, stereo-out delay. The feedback is taken from the
// right channel. Two inlets, two outlets (left, right).
class VTSDelay : public SGSignalProcessor {
public:
    static constexpr int kMilliseconds = 0;
    static constexpr int kSemiquavers = 1;  // any other DelayUnits value counts as milliseconds
    static constexpr double kLineSeconds = 2.1;
    static constexpr int kShortestMs = 20;
    static constexpr int kLongestMs = 2000;

    VTSDelay();

    SGPropertyTable& propertyTable() override;
    // Audio thread.
    void process() override;
    bool isSelfContained() const override { return true; }
    void forgetNonFiniteState() override;

    SGIntProperty delayUnits{kMilliseconds};
    SGIntProperty leftDelay{200};
    SGIntProperty rightDelay{200};
    SGDoubleProperty feedback{0.3};
    SGDoubleProperty wetDryMix{1.0};

    // Milliseconds per semiquaver at a clock speed.
    static double msPerSemiquaver(double samplesPerTick);
    // The time a delay setting gives, in whole milliseconds within 20 ... 2000.
    static int effectiveMs(int setting, bool semiquavers, double samplesPerTick);
    // The clock speed the delay follows: its context's, or the starting tempo's outside one.
    double samplesPerTick() const;

    // Running state, visible to tests.
    const SGDelayLine& leftLine() const { return left_; }
    const SGDelayLine& rightLine() const { return right_; }
    const VTWetDryGains& gains() const { return gains_; }
    SGNoise& dither() { return dither_; }

private:
    // One block's settings, taken at its start.
    struct Block {
        double leftSeconds;
        double rightSeconds;
        SGDelayLine::FixedRead readLeft;
        SGDelayLine::FixedRead readRight;
        const SGSignal* in0;
        const SGSignal* in1;  // null when inlet 1 is unconnected
        float fb;
        // Reads that stay apart from the block's writes and inlets that are not this delay's
        // own outlets let the block run in one pass; the passes one after another take any.
        bool onePass;
    };

    // The parts of process(), on the audio thread.
    Block beginBlock();
    void processInOnePass(const Block& b);
    void processInPasses(const Block& b);
    void feedLines(const SGSignal& in0, const SGSignal* in1, float fb);
    bool readsOwnOutlets() const;

    SGStaticPropertyTable table_;
    SGDelayLine left_{kLineSeconds};
    SGDelayLine right_{kLineSeconds};
    SGSignal work0_;
    SGSignal work1_;
    SGNoise dither_;
    VTWetDryGains gains_;
};

// "SDelay" in "Effects", help topic 1008, numbered instances.
class VTSDelayMaker : public VTContraptionMakerTemplate<VTSDelay> {
public:
    VTSDelayMaker()
        : VTContraptionMakerTemplate("SDelay", "Effects", 1008, Naming::Numbered, Editor::Present) {
        describe("Stereo feedback delay, timed in milliseconds or in steps of the tempo",
                 VTPortNames::leftRight("In"), VTPortNames::leftRight("Out"));
    }
};
