// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/mixers/TCrossfaderForm.h"

namespace {

constexpr int kTop = 8;
constexpr int kLabelTop = kTop + TMixerForm::kKnobSize + TMixerForm::kReadoutHeight + 2;
constexpr int kFaderHeight = 30;

}  // namespace

TCrossfaderForm::TCrossfaderForm(VTContraption& contraption) : TMixerForm(contraption) {
    setWindowTitle("Crossfader");
    int left = 8;
    auto labelUnder = [this](int x, const char* text) {
        addLabel(text, x - 4, kLabelTop, kKnobSize + 8, Qt::AlignHCenter);
    };
    setMasterKnob(addKnob(left, kTop, "MasterGain"));
    labelUnder(left, "Master");
    // An extra 8 pixels separate the master from trim A.
    left += kChannelStep + 8;
    trimA_ = addKnob(left, kTop, "TrimA");
    labelUnder(left, "1 & 2");
    left += kChannelStep;

    fader_ = new KDQtHosted<KDDWSlider>(clientArea());
    Fader().SetOrientation(soHorizontal);
    // The fader is centred on the knob row: (35 - 30) / 2 puts it 2 pixels below kTop.
    fader_->setGeometry(left, kTop + (kKnobSize - kFaderHeight) / 2, kFaderWidth, kFaderHeight);
    bindSlider(Fader(), "Fade");
    addLabel("A", left, kLabelTop);
    addLabel("B", left + kFaderWidth - 10, kLabelTop);
    left += kFaderWidth + 10;

    trimB_ = addKnob(left, kTop, "TrimB");
    labelUnder(left, "3 & 4");
    // The layout runs master at 8, trim A at 61, the fader from 106 to 250, and trim B at 260,
    // giving a width of 305.
    setClientSize(left + kChannelStep, kLabelTop + 18);
}
