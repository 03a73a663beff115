// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/mixers/TMixerForm.h"

#include "contraptions/VTContraption.h"
#include "params/SGPropertyTable.h"
#include "params/SGSignalProcessor.h"

namespace {

// Names are counted from "Gain_0" and stop at the first gap, so Gain_0 and Gain_1 give 2 channels.
int countGains(VTContraption& contraption) {
    SGPropertyTable& table = contraption.processor().propertyTable();
    int n = 0;
    while (table.indexOf("Gain_" + std::to_string(n)) >= 0) ++n;
    return n;
}

}  // namespace

TMixerForm::TMixerForm(VTContraption& contraption)
    : TContraptionForm(contraption), channels_(countGains(contraption)) {}

// The knob is parented to the client area, which owns and deletes it. It is sized kKnobSize square
// and bound to the named property.
TMixerForm::HostedKnob* TMixerForm::addKnob(int x, int y, const std::string& property) {
    auto* knob = new HostedKnob(clientArea());
    knob->setGeometry(x, y, kKnobSize, kKnobSize);
    bindKnob(knob->control(), property);
    return knob;
}
