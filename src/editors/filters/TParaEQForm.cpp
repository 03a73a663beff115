// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/filters/TParaEQForm.h"

namespace {

constexpr int kKnobSize = 35;
constexpr int kFirstColumnLeft = 50;
constexpr int kColumnStep = 45;
constexpr int kFirstRowTop = 22;
// Each row step leaves room for the knob's readout under it, so a readout never runs into the next
// row's knob.
constexpr int kRowStep = 42 + TContraptionForm::kReadoutHeight;

}  // namespace

TParaEQForm::TParaEQForm(VTContraption& contraption) : TContraptionForm(contraption) {
    setWindowTitle("Parametric Equaliser");
    const char* columnCaptions[kColumns] = {"Cf", "Bw", "Gain"};
    // Each caption starts 4 pixels left of its knob and is 8 pixels wider, so centring the text
    // centres it over the column.
    for (int column = 0; column < kColumns; ++column)
        addLabel(columnCaptions[column], kFirstColumnLeft + kColumnStep * column - 4, 4,
                 kKnobSize + 8, Qt::AlignHCenter);
    const char* rowCaptions[kRows] = {"Hi:", "Mid1:", "Mid2:", "Low:"};
    for (int row = 0; row < kRows; ++row)
        addLabel(rowCaptions[row], 6, kFirstRowTop + kRowStep * row + 10);

    // The shelves get no Bw knob, so knobs_[Hi][Bw] and knobs_[Low][Bw] stay null.
    addKnob(Hi, Cf, "HSCutoffFrequency");
    addKnob(Hi, Gain, "HSGain");
    for (auto [row, band] : {std::pair{Mid1, "BP1"}, std::pair{Mid2, "BP2"}}) {
        addKnob(row, Cf, std::string(band) + "CenterFrequency");
        addKnob(row, Bw, std::string(band) + "Bandwidth");
        addKnob(row, Gain, std::string(band) + "Gain");
    }
    addKnob(Low, Cf, "LSCutoffFrequency");
    addKnob(Low, Gain, "LSGain");
    // The width ends one column step past the last column's left edge: 50 + 45 × 3 = 185.
    setClientSize(kFirstColumnLeft + kColumnStep * kColumns, kFirstRowTop + kRowStep * kRows);
}

void TParaEQForm::addKnob(Row row, Column column, const std::string& property) {
    auto* knob = new KDQtHosted<KDDWKnob>(clientArea());
    // For example, Mid2's gain knob sits at x 50 + 45 × 2 = 140 and y 22 + 2 × kRowStep.
    knob->setGeometry(kFirstColumnLeft + kColumnStep * column, kFirstRowTop + kRowStep * row,
                      kKnobSize, kKnobSize);
    // Frequencies and bandwidths span decades; gains are in decibels already.
    if (column != Gain) knob->control().SetScale(ksLogarithmic);
    bindKnob(knob->control(), property);
    knobs_[row][column] = knob;
}
