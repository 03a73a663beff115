// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/effects/TRingAMForm.h"

#include "editors/VTPropertyControlBinding.h"
#include "editors/VTPropertyValue.h"
#include "editors/VTRadioPair.h"

TRingAMForm::TRingAMForm(VTContraption& contraption) : TContraptionForm(contraption) {
    setWindowTitle("RingAM");
    QWidget* client = clientArea();

    frequency_ = new KDQtHosted<KDDWKnob>(client);
    frequency_->setGeometry(14, 6, 40, 40);
    // The caption sits below the knob and its readout: knob bottom 46, plus 4, plus
    // kReadoutHeight.
    addLabel("Frequency", 4, 50 + kReadoutHeight, 60, Qt::AlignHCenter);

    // The pair reports 0 for Ring Mod and 1 for AM; only 1 sets AM.
    mode_ = std::make_unique<VTRadioPair>(client, "Ring Mod", QPoint(72, 10), "AM", QPoint(72, 34),
                                          [this](int which) { modeClicked(which == 1); });

    setClientSize(160, 70 + kReadoutHeight);
    bindKnob(FrequencyKnob(), "Frequency");
    // The notifier keeps the pair in step with AM, and the property is kept so modeClicked can
    // write it.
    amProperty_ = &bindNotify([this] { showMode(); }, "AM").property;
}

// Any non-zero AM value counts as AM.
void TRingAMForm::showMode() { mode_->show(VTPropertyValue::get(*amProperty_) != 0.0 ? 1 : 0); }

void TRingAMForm::modeClicked(bool am) {
    VTPropertyValue::set(*amProperty_, am ? 1.0 : 0.0);
    userEdited();
}
