// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/filters/VTParametricEqualiser.h"

#include <algorithm>

#include "library/common/VTDither.h"
#include "params/SGPropertyUnits.h"

VTParametricEqualiser::VTParametricEqualiser(int channels) : SGSignalProcessor(channels, channels) {
    vtSetUpDither(dither_);
}

SGPropertyTable& VTParametricEqualiser::propertyTable() {
    // Mono and stereo keep their properties at the same places, so one description serves both.
    return table_.describe<VTParametricEqualiser>([this](auto& add) {
        const SGPropertyUnits* hz = SGFrequencyUnits::instance();
        const SGPropertyUnits* db = SGDecibelUnits::instance();
        add(table_, hsCutoffFrequency, "HSCutoffFrequency", hz, 3000.0, 18000.0);
        add(table_, hsGain, "HSGain", db, -30.0, 30.0);
        add(table_, bp1CenterFrequency, "BP1CenterFrequency", hz, 50.0, 15000.0);
        add(table_, bp1Bandwidth, "BP1Bandwidth", hz, 85.0, 2000.0);
        add(table_, bp1Gain, "BP1Gain", db, -30.0, 30.0);
        add(table_, bp2CenterFrequency, "BP2CenterFrequency", hz, 50.0, 15000.0);
        add(table_, bp2Bandwidth, "BP2Bandwidth", hz, 85.0, 2000.0);
        add(table_, bp2Gain, "BP2Gain", db, -30.0, 30.0);
        add(table_, lsCutoffFrequency, "LSCutoffFrequency", hz, 20.0, 3000.0);
        add(table_, lsGain, "LSGain", db, -30.0, 30.0);
    });
}

namespace {

// Tests and clears the bit, and passes the value on when it was set.
template <class Set>
bool takeChange(SGDoubleProperty& property, Set set) {
    if (!property.testAndClearChanged()) return false;
    set(property.value());
    return true;
}

void updatePeak(VTPeakSection& band, SGDoubleProperty& centre, SGDoubleProperty& width,
                SGDoubleProperty& gain) {
    // Every bit is taken, whichever changed: no short cut past a later one.
    bool changed = takeChange(centre, [&](double v) { band.setCentre(v); });
    changed = takeChange(width, [&](double v) { band.setBandwidth(v); }) || changed;
    changed = takeChange(gain, [&](double v) { band.setGain(v); }) || changed;
    if (changed) band.update();
}

}  // namespace

void VTParametricEqualiser::updateCoefficients() {
    bool high = takeChange(hsCutoffFrequency, [this](double v) { highShelf_.setCutoff(v); });
    high = takeChange(hsGain, [this](double v) { highShelf_.setGain(v); }) || high;
    if (high) highShelf_.highShelf();
    updatePeak(band1_, bp1CenterFrequency, bp1Bandwidth, bp1Gain);
    updatePeak(band2_, bp2CenterFrequency, bp2Bandwidth, bp2Gain);
    bool low = takeChange(lsCutoffFrequency, [this](double v) { lowShelf_.setCutoff(v); });
    low = takeChange(lsGain, [this](double v) { lowShelf_.setGain(v); }) || low;
    if (low) lowShelf_.lowShelf();
}

void VTParametricEqualiser::beginBlock() {
    updateCoefficients();
    const int count = outletCount();
    // The dither fills the channels in order from the one generator, all of a channel's inlet
    // before the next one's (an inlet may be wired to an outlet of the same equaliser).
    for (int c = 0; c < count; ++c)
        dither_.addToInputInto(inletSignal(c).samples(), outletSignal(c).samples());
}

VTParametricEqualiser::Taps<double> VTParametricEqualiser::taps() const {
    return {highShelf_.taps(), lowShelf_.taps(), band1_.taps(), band2_.taps()};
}

template <int Channels>
void VTParametricEqualiser::filterOutlets() {
    const Taps<double> t = taps();
    Channel ch[Channels];
    float* o[Channels];
    for (int c = 0; c < Channels; ++c) {
        ch[c] = channels_[static_cast<std::size_t>(c)];
        o[c] = outletSignal(c).samples();
    }
    for (std::uint32_t i = 0; i < SGBlockSize; ++i)
        for (int c = 0; c < Channels; ++c) o[c][i] = equaliseSample(t, ch[c], o[c][i]);
    for (int c = 0; c < Channels; ++c) channels_[static_cast<std::size_t>(c)] = ch[c];
}

void VTParametricEqualiser::process() {
    beginBlock();
    if (outletCount() == 2)
        filterOutlets<2>();
    else
        filterOutlets<1>();
}

namespace {

using Equaliser = VTParametricEqualiser;

// Four equalisers, one per lane, always two channels; a lane or a channel without an
// equaliser's outlet runs on a silent scratch block.
struct EqualiserLanes {
    Equaliser::Taps<SGLaneD> taps;
    Equaliser::ChannelOf<SGLaneF> ch[2];
    float* out[2][SGLaneCount];
};

// Audio thread.
SG_LANE_ROUTINE void equaliseLanes(EqualiserLanes& l) {
    const Equaliser::Taps<SGLaneD> t = l.taps;
    Equaliser::ChannelOf<SGLaneF> ch0 = l.ch[0];
    Equaliser::ChannelOf<SGLaneF> ch1 = l.ch[1];
    float* const* o0 = l.out[0];
    float* const* o1 = l.out[1];
    for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
        SGLaneF v0 = {o0[0][i], o0[1][i], o0[2][i], o0[3][i]};
        SGLaneF v1 = {o1[0][i], o1[1][i], o1[2][i], o1[3][i]};
        v0 = Equaliser::equaliseSample(t, ch0, v0);
        v1 = Equaliser::equaliseSample(t, ch1, v1);
        for (int k = 0; k < SGLaneCount; ++k) {
            o0[k][i] = v0[k];
            o1[k][i] = v1[k];
        }
    }
    l.ch[0] = ch0;
    l.ch[1] = ch1;
}

}  // namespace

void VTParametricEqualiser::processBatch(SGDynSigPipe* const* pipes, int count) {
    SGSignal scratch(0.0f);
    for (int first = 0; first < count; first += SGLaneCount) {
        const int n = std::min(SGLaneCount, count - first);
        Equaliser* eq[SGLaneCount];
        const Taps<double>* taps[SGLaneCount];
        Taps<double> own[SGLaneCount];
        EqualiserLanes l;
        for (int k = 0; k < SGLaneCount; ++k) {
            // Empty lanes repeat the first equaliser on the scratch block.
            eq[k] = static_cast<Equaliser*>(pipes[first + (k < n ? k : 0)]);
            if (k < n) eq[k]->beginBlock();
            own[k] = eq[k]->taps();
            taps[k] = &own[k];
        }
        l.taps = sgGather<Taps, double, SGLaneD>(taps);
        for (int c = 0; c < 2; ++c) {
            const Channel* ch[SGLaneCount];
            for (int k = 0; k < SGLaneCount; ++k) {
                ch[k] = &eq[k]->channels_[static_cast<std::size_t>(c)];
                const bool real = k < n && c < eq[k]->outletCount();
                l.out[c][k] = real ? eq[k]->outletSignal(c).samples() : scratch.samples();
            }
            l.ch[c] = sgGather<ChannelOf, float, SGLaneF>(ch);
        }
        equaliseLanes(l);
        for (int c = 0; c < 2; ++c) {
            // Only the channels an equaliser has take the lanes' state back.
            Channel* ch[SGLaneCount];
            for (int k = 0; k < SGLaneCount; ++k) {
                const bool real = k < n && c < eq[k]->outletCount();
                ch[k] = real ? &eq[k]->channels_[static_cast<std::size_t>(c)] : nullptr;
            }
            sgScatter<ChannelOf, float, SGLaneF>(l.ch[c], ch);
        }
    }
}

void VTParametricEqualiser::forgetNonFiniteState() {
    for (Channel& ch : channels_) ch = Channel{};
}
