// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include "library/filters/VTEqualiserSections.h"
#include "params/SGDoubleProperty.h"
#include "params/SGSignalProcessor.h"
#include "params/SGStaticPropertyTable.h"
#include "signal/SGDCBlocker.h"
#include "signal/SGNoise.h"

// The four-band equaliser shared by the mono and the stereo contraption: a high shelf, a low
// shelf and two peaking bands, run in that order on every channel with the same settings.
class VTParametricEqualiser : public SGSignalProcessor {
public:
    SGPropertyTable& propertyTable() override;
    // Audio thread.
    void process() override;
    bool isSelfContained() const override { return true; }
    void forgetNonFiniteState() override;
    BatchProcess batchProcess() const override { return &processBatch; }
    // Runs equalisers side by side, four to a vector, mono and stereo alike; audio thread.
    static void processBatch(SGDynSigPipe* const* pipes, int count);

    // Every section's coefficients: doubles, or lanes of doubles.
    template <class D>
    struct Taps {
        VTShelfTaps<D> high, low;
        VTPeakTaps<D> band1, band2;
    };
    // What one channel remembers: floats, or lanes of floats.
    template <class F>
    struct ChannelOf {
        F dcX1{};
        F dcY1{};
        VTBiquadStateOf<F> high, low, band1, band2;
    };

    // One sample of one channel: the DC blocker, then the high shelf, the low shelf and the two
    // bands, in that order. Any thread.
    template <class F, class D>
    static F equaliseSample(const Taps<D>& t, ChannelOf<F>& ch, F x) {
        SGDCBlocker::stepOn(ch.dcX1, ch.dcY1, x);
        x = vtShelfStep(t.high, ch.high, x);
        x = vtShelfStep(t.low, ch.low, x);
        x = vtPeakStep(t.band1, ch.band1, x);
        return vtPeakStep(t.band2, ch.band2, x);
    }

    SGDoubleProperty hsCutoffFrequency{10000.0};
    SGDoubleProperty hsGain{0.0};  // dB
    SGDoubleProperty bp1CenterFrequency{1000.0};
    SGDoubleProperty bp1Bandwidth{20.0};  // Hz
    SGDoubleProperty bp1Gain{0.0};
    SGDoubleProperty bp2CenterFrequency{500.0};
    SGDoubleProperty bp2Bandwidth{20.0};
    SGDoubleProperty bp2Gain{0.0};
    SGDoubleProperty lsCutoffFrequency{100.0};
    SGDoubleProperty lsGain{0.0};

    // Coefficients, visible to tests.
    const VTShelfSection& highShelf() const { return highShelf_; }
    const VTShelfSection& lowShelf() const { return lowShelf_; }
    const VTPeakSection& band1() const { return band1_; }
    const VTPeakSection& band2() const { return band2_; }
    SGNoise& dither() { return dither_; }

protected:
    // One inlet and one outlet per channel (1 or 2).
    explicit VTParametricEqualiser(int channels);

private:
    using Channel = ChannelOf<float>;

    void updateCoefficients();
    // Takes the block's property changes and writes the dithered inputs into the outlets.
    void beginBlock();
    Taps<double> taps() const;
    // Both channels of a stereo equaliser go through one loop, each other's work filling the
    // time that one channel's recursion waits.
    template <int Channels>
    void filterOutlets();

    SGStaticPropertyTable table_;
    VTShelfSection highShelf_;
    VTShelfSection lowShelf_;
    VTPeakSection band1_;
    VTPeakSection band2_;
    std::array<Channel, 2> channels_{};
    SGNoise dither_;
};
