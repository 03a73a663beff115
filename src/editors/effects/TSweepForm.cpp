// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/effects/TSweepForm.h"

TSweepForm::TSweepForm(VTContraption& contraption, const char* title, const char* lastCaption,
                       const char* lastProperty)
    : TSliderRowsForm(contraption) {
    setWindowTitle(title);
    // Range and Rate use logarithmic scales; the last row's caption and property are passed in by
    // TFlangerForm or TPhaserForm.
    addRangeSlider("Range:", "FrequencyRange", rscLogarithmic);
    addSlider("Rate:", "Rate", scLogarithmic);
    addSlider("Feedback:", "Feedback");
    addSlider(lastCaption, lastProperty);
}
