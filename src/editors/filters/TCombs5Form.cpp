// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/filters/TCombs5Form.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <cmath>
#include <string>

#include "editors/TPianoNotes.h"
#include "editors/VTDecimalText.h"
#include "editors/VTPropertyControlBinding.h"
#include "editors/VTPropertyValue.h"
#include "params/SGValueFormat.h"
#include "platform/VTMessageBox.h"

namespace {

constexpr int kTop = 22;
// Each row holds a control, its readout below it and 6 pixels to spare.
constexpr int kRowHeight = 28 + TContraptionForm::kReadoutHeight;
constexpr int kControlHeight = 22;
// Column lefts: row number, frequency slider, field, note, reverb time, gain.
constexpr int kFrequencyLeft = 22, kFrequencyWidth = 140;
constexpr int kFieldLeft = 166, kFieldWidth = 62;
constexpr int kNoteLeft = 232, kNoteWidth = 40;
constexpr int kReverbLeft = 280, kReverbWidth = 120;
constexpr int kGainLeft = 408, kGainWidth = 100;

// Takes the disabled text colours so a widget can look grey while staying enabled.
QPalette greyText() {
    QPalette palette;
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Disabled, QPalette::WindowText));
    palette.setColor(QPalette::Text, palette.color(QPalette::Disabled, QPalette::Text));
    return palette;
}

KDQtHosted<KDDWSlider>* horizontalSlider(QWidget* parent, int left, int top, int width,
                                         KDSliderScale scale = scLinear) {
    auto* slider = new KDQtHosted<KDDWSlider>(parent);
    slider->control().SetOrientation(soHorizontal);
    slider->control().SetScale(scale);
    slider->setGeometry(left, top, width, kControlHeight);
    return slider;
}

}  // namespace

// Each readout sits just under its control, as wide as it: bottom() is the last pixel inside, so +
// 1 is the first row below.
QRect TCombs5Form::readoutPlace(const QWidget& control) const {
    const QRect c = control.geometry();
    return {c.left(), c.bottom() + 1, c.width(), kReadoutHeight};
}

TCombs5Form::TCombs5Form(VTContraption& contraption) : TContraptionForm(contraption) {
    setWindowTitle("5 Combs");
    QWidget* client = clientArea();
    addLabel("Frequency:", kFrequencyLeft, 4);
    addLabel("Reverb time:", kReverbLeft, 4);
    addLabel("Gain:", kGainLeft, 4);
    // Properties carry a zero-based suffix, from Frequency_0 up, while the row labels count from
    // 1.
    for (int n = 0; n < kCombs; ++n) {
        const int top = kTop + kRowHeight * n;
        const std::string k = std::to_string(n);
        addLabel(QString::number(n + 1), 6, top, 12)->setFixedHeight(kControlHeight);
        frequency_[n] =
            horizontalSlider(client, kFrequencyLeft, top, kFrequencyWidth, scLogarithmic);
        field_[n] = new QLineEdit(client);
        field_[n]->setGeometry(kFieldLeft, top, kFieldWidth, kControlHeight);
        // textEdited comes only from typing, so setText in showFrequency and pickNote does not
        // lead back here.
        QObject::connect(field_[n], &QLineEdit::textEdited, this,
                         [this, n] { FrequencyFieldChanged(n); });
        note_[n] = addLabel("", kNoteLeft, top, kNoteWidth, Qt::AlignHCenter);
        note_[n]->setFixedHeight(kControlHeight);
        note_[n]->setFrameShape(QFrame::StyledPanel);
        // A label has no click signal; eventFilter takes its mouse release to open the note
        // picker.
        note_[n]->installEventFilter(this);
        reverbTime_[n] = horizontalSlider(client, kReverbLeft, top, kReverbWidth);
        gain_[n] = horizontalSlider(client, kGainLeft, top, kGainWidth);

        frequencyProperty_[n] = &bindSlider(FrequencySlider(n), "Frequency_" + k).property;
        // A second binding on the same property, so the field and the note name follow the
        // frequency when it changes elsewhere.
        bindNotify([this, n] { showFrequency(n); }, "Frequency_" + k);
        bindSlider(ReverbTimeSlider(n), "ReverbTime_" + k);
        bindSlider(GainSlider(n), "Gain_" + k);
    }
    // The master row follows the last comb row with 6 pixels more, and its slider starts at the
    // field column.
    const int masterTop = kTop + kRowHeight * kCombs + 6;
    addLabel("Master Gain:", kFrequencyLeft, masterTop)->setFixedHeight(kControlHeight);
    master_ = horizontalSlider(client, kFieldLeft, masterTop, kFrequencyWidth);
    bindSlider(MasterGainSlider(), "InputGain");
    setClientSize(kGainLeft + kGainWidth + 8, masterTop + kRowHeight + 4);
}

QString TCombs5Form::twoDecimals(double frequency) { return twoDecimalsText(frequency); }

int TCombs5Form::nearestNote(double frequency) {
    // Inverse of noteFrequency: the factor is the reciprocal of 1.021975, log2 minus 3 gives the
    // octaves above 8, times 12 gives semitones, and + 0.5 with truncation rounds positive values.
    // Example: 440 × 0.97850 = 430.54, log2 gives 8.75, minus 3 gives 5.75, times 12 gives 69.
    return int(std::trunc((std::log2(frequency * 0.9784975170625504) - 3) * 12 + 0.5));
}

// Note 0 is 8 × 1.021975, about 8.18, doubling every 12 notes; e.g. note 69 gives about 440.0.
double TCombs5Form::noteFrequency(int note) { return 8 * 1.021975 * std::pow(2.0, note / 12.0); }

void TCombs5Form::showFrequency(int n) {
    const double f = VTPropertyValue::get(*frequencyProperty_[n]);
    field_[n]->setText(twoDecimals(f));
    // The value shown clears any grey left by an out-of-range entry.
    field_[n]->setPalette(QPalette());
    showNote(n, f);
}

void TCombs5Form::showNote(int n, double frequency) {
    const int note = nearestNote(frequency);
    note_[n]->setText(QString::fromStdString(SGValueFormat::noteName(note)));
    // In tune within 0.05 %: the name in the normal colour, else grey.
    const double tuned = noteFrequency(note);
    // Example: for note 69, at about 440, the accepted window is about ±0.22.
    const bool inTune = std::abs(frequency - tuned) <= tuned * 0.0005;
    note_[n]->setPalette(inTune ? QPalette() : greyText());
}

void TCombs5Form::FrequencyFieldChanged(int n) {
    const QString text = field_[n]->text();
    // Blank text is left alone, so clearing the field to retype brings no message.
    if (text.trimmed().isEmpty()) return;
    bool ok = false;
    const double f = text.trimmed().toDouble(&ok);  // always with "." as the decimal point
    if (!ok) {
        // Text that does not parse as a number is checked on every edit; it brings up a stop
        // message and changes nothing.
        const QString message = QString("'%1' is not a valid floating point value").arg(text);
        VTMessageBox::show(message.toStdString(), "Vantrel", VTMessageButtons::Ok,
                           VTMessageIcon::Stop);
        return;
    }
    // A number outside the slider's range greys the field and leaves the property as it was.
    if (f < FrequencySlider(n).Min() || f > FrequencySlider(n).Max()) {
        field_[n]->setPalette(greyText());
        return;
    }
    field_[n]->setPalette(QPalette());
    takeFrequency(n, f);
}

void TCombs5Form::takeFrequency(int n, double frequency) {
    VTPropertyValue::set(*frequencyProperty_[n], frequency);
    // The property, the slider and the note name are each set here, while the field keeps the text
    // as typed.
    FrequencySlider(n).SetValue(frequency);
    showNote(n, frequency);
    userEdited();
}

bool TCombs5Form::eventFilter(QObject* watched, QEvent* event) {
    // Only a release on one of the note labels is taken and consumed; every other event goes to
    // the base class's filter.
    if (event->type() == QEvent::MouseButtonRelease)
        for (int n = 0; n < kCombs; ++n)
            if (watched == note_[n]) {
                pickNote(n, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
                return true;
            }
    return TContraptionForm::eventFilter(watched, event);
}

void TCombs5Form::pickNote(int n, QPoint globalPosition) {
    const double present = VTPropertyValue::get(*frequencyProperty_[n]);
    // The picker opens at the release point, starting from the note nearest the present frequency.
    const int note = TPianoNotes::pick(globalPosition, 12, 84, nearestNote(present));
    // A result below 1 leaves the frequency unchanged.
    if (note < 1) return;
    const double f = noteFrequency(note);
    // Unlike typing, picking rewrites the field with the note's frequency to two decimals.
    field_[n]->setText(twoDecimals(f));
    field_[n]->setPalette(QPalette());
    takeFrequency(n, f);
}
