// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/mixers/TPanPotMixerForm.h"

#include <QLabel>

namespace {

constexpr int kPanTop = 8;
// The gain row starts below the pan row's knob and its readout, with a 6-pixel gap.
constexpr int kGainTop = kPanTop + TMixerForm::kKnobSize + TMixerForm::kReadoutHeight + 6;
// The number labels sit 2 pixels under the gain row's readouts.
constexpr int kLabelTop = kGainTop + TMixerForm::kKnobSize + TMixerForm::kReadoutHeight + 2;
constexpr int kMasterLeft = 8;
constexpr int kRowLabelLeft = 54;
constexpr int kFirstChannelLeft = 92;

}  // namespace

TPanPotMixerForm::TPanPotMixerForm(VTContraption& contraption) : TMixerForm(contraption) {
    setWindowTitle("Pan-Pot Mixer");
    // The master knob's top is the midpoint of the two rows' tops, so it sits level between the
    // pan and gain rows.
    const int masterTop = (kPanTop + kGainTop) / 2;
    setMasterKnob(addKnob(kMasterLeft, masterTop, "MasterGain"));
    addLabel("Master", kMasterLeft - 4, masterTop + kKnobSize + kReadoutHeight + 2, kKnobSize + 8,
             Qt::AlignHCenter);
    addLabel("Pan:", kRowLabelLeft, kPanTop + 10);
    addLabel("Gain:", kRowLabelLeft, kGainTop + 10);
    for (int n = 0; n < channelCount(); ++n) {
        const int left = kFirstChannelLeft + kChannelStep * n;
        pans_.push_back(addKnob(left, kPanTop, "Pan_" + std::to_string(n)));
        gains_.push_back(addKnob(left, kGainTop, "Gain_" + std::to_string(n)));
        labels_.push_back(
            addLabel(QString::number(n + 1), left - 4, kLabelTop, kKnobSize + 8, Qt::AlignRight));
    }
    // std::max keeps the last column at the first one's position when there are no channels; with
    // 2 channels it is kFirstChannelLeft + kChannelStep.
    const int lastLeft = kFirstChannelLeft + kChannelStep * std::max(0, channelCount() - 1);
    // The width reaches one channel step past the last column's left edge, so 2 channels give
    // kFirstChannelLeft + 2 * kChannelStep.
    setClientSize(lastLeft + kChannelStep, kLabelTop + 18);
}
