// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/effects/TNastyReverbForm.h"

TNastyReverbForm::TNastyReverbForm(VTContraption& contraption) : TSliderRowsForm(contraption) {
    setWindowTitle("Nasty Reverb");
    // Two captioned sliders, for the properties ReverbTime and WetDryMix, in that order.
    addSlider("Reverb time:", "ReverbTime");
    addSlider("Wet/dry mix:", "WetDryMix");
}
