// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/effects/VTPhaser.h"

#include "signal/SGStableValues.h"

namespace {

// One first-order all-pass section; s is its one state.
inline float allpassSection(float u, float c, float& s) {
    const float y = u * -c + s;
    s = y * c + u;
    return y;
}

}  // namespace

VTPhaser::VTPhaser() : VTSweptEffect(0.55, 0.7) {}

SGPropertyTable& VTPhaser::propertyTable() {
    return table_.describe<VTPhaser>(
        [this](auto& add) { addSweepProperties(add, depth, "Depth"); });
}

void VTPhaser::tune(float sweep, SGFloatRange range) {
    // The swept frequency as a fraction of the Nyquist frequency.
    const auto a =
        static_cast<float>((range.low + sweep * (range.high - range.low)) / (SGSampleRate * 0.5));
    for (std::size_t k = 0; k < pairs_.size(); ++k) {
        auto x = static_cast<float>(a * kPairScales[k]);
        // A negative frequency would put the section's pole outside the unit circle, an endless
        // one make the coefficient not-a-number; both ends stay all-passes.
        if (!(x >= 0.0f)) x = 0.0f;
        if (x > 1.0e6f) x = 1.0e6f;
        pairs_[k].c = (1.0f - x) / (1.0f + x);
    }
}

void VTPhaser::process() {
    if (rate.testAndClearChanged()) lfo_.setRate(rate.value());
    tune(lfo_.tick(), frequencyRange.value());

    const float* in = inletSignal(0).samples();
    float* out = outletSignal(0).samples();
    dither_.addToInputInto(in, out);
    dcBlocker_.processBlock(outletSignal(0));

    // Each sample's input depends on the last one's output: the loop stays sample by sample.
    const auto fb = static_cast<float>(SGStable::feedback(feedback.value()));
    AllpassPair p0 = pairs_[0], p1 = pairs_[1], p2 = pairs_[2];
    float last = feedbackSample_;
    for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
        float u = last * fb + out[i];
        u = allpassSection(u, p0.c, p0.s1);
        u = allpassSection(u, p0.c, p0.s2);
        u = allpassSection(u, p1.c, p1.s1);
        u = allpassSection(u, p1.c, p1.s2);
        u = allpassSection(u, p2.c, p2.s1);
        u = allpassSection(u, p2.c, p2.s2);
        out[i] = u;
        last = feedbackDcBlocker_.step(u);
    }
    pairs_ = {p0, p1, p2};
    feedbackSample_ = last;

    // The depth scales the swept signal, which the feedback may have raised well above the
    // input: beyond full depth a quiet input would come out at full scale.
    const auto d = static_cast<float>(SGStable::bounded(depth.value(), -1.0, 1.0, 0.0));
    for (std::uint32_t i = 0; i < SGBlockSize; ++i) out[i] = out[i] * d + in[i];
}

void VTPhaser::forgetNonFiniteState() {
    for (AllpassPair& p : pairs_) p.s1 = p.s2 = 0.0f;
    feedbackSample_ = 0.0f;
    dcBlocker_ = {};
    feedbackDcBlocker_ = {};
}
