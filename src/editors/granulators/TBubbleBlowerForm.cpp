// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/granulators/TBubbleBlowerForm.h"

#include <QComboBox>

#include "editors/VTFilePanel.h"

TBubbleBlowerForm::TBubbleBlowerForm(VTContraption& contraption) : TSliderRowsForm(contraption) {
    setWindowTitle("Bubble Blower");
    file_ = new VTFilePanel(*this, clientArea());
    // The file panel's row is widened 80 pixels to the right of the place nextRow gives.
    placeControl(file_, nextRow("File:").adjusted(0, 0, 80, 0));
    addRangeSlider("Inskip", "Inskip");
    addRangeSlider("Amp", "Amplitude");
    addRangeSlider("Pan", "Panning");
    // The transposition slider is marked at a scaler of 1.0, the unchanged pitch.
    markAt(addRangeSlider("Trans", "PitchScaler", rscOctave), 1.0);
    addRangeSlider("GDur", "GrainDuration", rscLogarithmic);
    addRangeSlider("Shape", "AttDecRatio");
    markAt(addRangeSlider("Skew", "GrainSkew"), 0.5);

    startColumn();
    nextRow(nullptr);  // level with the first range
    addSlider("Density", "Density", scLogarithmic);
    addSlider("Quant", "QuantizeAmount");
    maxGrains_ = &addNumberField("Max Grains:", "MaxGrains");
    // The list is made empty here; VTQuantizeList fills it with its items and keeps it tied to
    // QuantizeClocks.
    quantize_ = &addList("Quantize:", {});
    quantizeList_ = std::make_unique<VTQuantizeList>(*this, *quantize_);
}
