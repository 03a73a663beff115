// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/mixers/TChannelMixerForm.h"

#include <QLabel>

namespace {

constexpr int kTop = 8;
constexpr int kMasterLeft = 8;
constexpr int kFirstChannelLeft = 58;
// Labels sit 2 pixels below the knob and its readout.
constexpr int kLabelTop = kTop + TMixerForm::kKnobSize + TMixerForm::kReadoutHeight + 2;

}  // namespace

TChannelMixerForm::TChannelMixerForm(VTContraption& contraption, const ChannelLabels& labels)
    : TMixerForm(contraption) {
    setMasterKnob(addKnob(kMasterLeft, kTop, "MasterGain"));
    // The label is 8 pixels wider than the knob and starts 4 pixels left of it, so it is centred
    // under the knob.
    addLabel(labels.master, kMasterLeft - 4, kLabelTop, kKnobSize + 8, Qt::AlignHCenter);
    for (int n = 0; n < channelCount(); ++n) {
        // Channel n sits at 58 + 45n, so channel 2 starts at 148.
        const int left = kFirstChannelLeft + kChannelStep * n;
        knobs_.push_back(addKnob(left, kTop, "Gain_" + std::to_string(n)));
        labels_.push_back(
            addLabel(labels.text(n), left - 4, kLabelTop, kKnobSize + 8, labels.alignment));
    }
    // With no channels, the width still leaves room for one slot. With 8 channels, the last knob
    // is at 373 and the width is 418.
    const int lastLeft = kFirstChannelLeft + kChannelStep * std::max(0, channelCount() - 1);
    setClientSize(lastLeft + kChannelStep, kLabelTop + 18);
}

TMonoMixerForm::TMonoMixerForm(VTContraption& contraption)
    : TChannelMixerForm(contraption,
                        {"M", [](int n) { return QString::number(n + 1); }, Qt::AlignRight}) {
    setWindowTitle("Mono Mixer");
}

// Channel n covers inlets 2n+1 and 2n+2, so channel 1 reads "3 & 4".
TStereoMixerForm::TStereoMixerForm(VTContraption& contraption)
    : TChannelMixerForm(
          contraption,
          {"Master", [](int n) { return QString("%1 & %2").arg(2 * n + 1).arg(2 * n + 2); },
           Qt::AlignHCenter}) {
    setWindowTitle("SMixer");
}
