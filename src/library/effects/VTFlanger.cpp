// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/effects/VTFlanger.h"

#include "signal/SGStableValues.h"

// Each block picks up a changed rate, feedback and mix, and tunes the comb from one LFO tick
// across the frequency range. It then dithers, DC-blocks and combs the input inside the outlet,
// and finally mixes the undithered inlet back in.
VTFlanger::VTFlanger() : VTSweptEffect(1.0, 0.9) {}

SGPropertyTable& VTFlanger::propertyTable() {
    return table_.describe<VTFlanger>(
        [this](auto& add) { addSweepProperties(add, wetDryMix, "WetDryMix"); });
}

void VTFlanger::process() {
    if (rate.testAndClearChanged()) lfo_.setRate(rate.value());
    if (feedback.testAndClearChanged())
        comb_.feedback().setTarget(SGStable::feedback(feedback.value()), SGBlockSize);
    if (wetDryMix.testAndClearChanged()) gains_.setMix(wetDryMix.value());

    const SGFloatRange range = frequencyRange.value();
    const float sweep = lfo_.tick();
    // For example, with a range of 100 to 1000 Hz and a tick of 0.5, f is 550 Hz, which gives a
    // delay of 44100 / 550, about 80.2 frames.
    const float f = range.low + sweep * (range.high - range.low);
    comb_.setFrequency(f);
    comb_.delay().setTarget(SGSampleRate / f, SGBlockSize);

    const float* x = inletSignal(0).samples();
    SGSignal& out = outletSignal(0);
    float* o = out.samples();
    dither_.addToInputInto(x, o);
    dcBlocker_.processBlock(out);
    comb_.process(out, out);
    gains_.mixInto(o, x, SGBlockSize);
}

void VTFlanger::forgetNonFiniteState() {
    comb_.clear();
    dcBlocker_ = {};
}
