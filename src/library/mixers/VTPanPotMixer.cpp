// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/mixers/VTPanPotMixer.h"

#include "library/VTInlets.h"
#include "params/SGPropertyUnits.h"
#include "signal/SGStableValues.h"

// Every pan starts at 0.5, the centre, and the pan curve is filled before any lookup through
// panLaw_.
VTPanPotMixer::VTPanPotMixer(int channels) : SGSignalProcessor(channels, 2), channels_(channels) {
    for (SGDoubleProperty& p : pans) p.setValue(0.5);
    panTable_.fillPanCurve();
}

SGPropertyTable& VTPanPotMixer::bindTable(SGStaticPropertyTable::ClassInfo& info) {
    // The description belongs to one class, so one per N; buildOnce adds the properties only on
    // its first run, and each instance then binds its own table_ to it.
    info.buildOnce([this](auto& add) {
        add(table_, masterGain, "MasterGain", SGGainUnits::instance(), 0.0, 1.0);
        for (int k = 0; k < channels_; ++k) {
            const std::string n = std::to_string(k);
            add(table_, gains[k], "Gain_" + n, SGGainUnits::instance(), 0.0, 1.0);
            add(table_, pans[k], "Pan_" + n, SGPanningUnits::instance(), 0.0, 1.0);
        }
    });
    return table_.bind(info);
}

void VTPanPotMixer::retarget(int k, bool masterChanged) {
    // A pan change seen in the same block as a gain change stays pending and repeats the same
    // computation next block; the result does not change.
    const bool gainChanged = gains[k].testAndClearChanged();
    const bool panChanged = !gainChanged && pans[k].testAndClearChanged();
    if (!gainChanged && !panChanged && !masterChanged) return;
    // The channel gain is multiplied by the master before SGStable::gain; for example, gain 0.8
    // with master 0.5 gives 0.4.
    const double g = SGStable::gain(gains[k].value() * masterGain.value());
    const double p = pans[k].value();
    // Left takes pan(p) and right takes pan(1 - p), so at p = 0.5 both sides get pan(0.5) * g;
    // SGBlockSize is the ramp length.
    leftRamps_[k].setTarget(pan(p) * g, SGBlockSize);
    rightRamps_[k].setTarget(pan(1.0 - p) * g, SGBlockSize);
}

void VTPanPotMixer::process() {
    const bool masterChanged = masterGain.testAndClearChanged();
    SGSignal& left = outletSignal(0);
    SGSignal& right = outletSignal(1);
    bool first = true;
    for (int k = 0; k < channels_; ++k) {
        const SGSignal& in = inletSignal(k);
        if (!isConnectedInlet(in)) continue;
        retarget(k, masterChanged);
        // The first connected channel overwrites both outlets and later ones add to them; with
        // none connected, both are zeroed below.
        if (first) {
            leftRamps_[k].applyTo(in, left);
            rightRamps_[k].applyTo(in, right);
        } else {
            leftRamps_[k].addTo(in, left);
            rightRamps_[k].addTo(in, right);
        }
        first = false;
    }
    if (first) {
        left.fill(0.0f);
        right.fill(0.0f);
    }
}
