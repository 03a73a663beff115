// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/generators/TAdditive10Form.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <string>

#include "editors/VTPropertyControlBinding.h"
#include "editors/VTPropertyValue.h"

namespace {

// Every amplitude binding gets this id, so a change to any of the ten reaches the single notifier
// added at the end of the constructor.
constexpr int kAmplitudes = 1;  // the notifier of the ten amplitude sliders
constexpr int kSliderTop = 26;
constexpr int kSliderHeight = 110;

}  // namespace

KDQtHosted<KDDWSlider>* TAdditive10Form::verticalSlider(QWidget* parent, int x, int y, int height) {
    auto* slider = new KDQtHosted<KDDWSlider>(parent);
    slider->setGeometry(x, y, 22, height);
    return slider;
}

QRect TAdditive10Form::readoutPlace(const QWidget& control) const {
    const QRect c = control.geometry();
    constexpr int kWidth = 26;
    // Centred on the slider and as wide as the slider spacing, so neighbouring readouts meet
    // without overlapping: a slider at x 8 and width 22 has centre 18, giving 6 to 31, and the
    // next one, at x 34, gives 32 to 57.
    return {c.center().x() + 1 - kWidth / 2, c.bottom() + 1, kWidth, kReadoutHeight};
}

TAdditive10Form::TAdditive10Form(VTContraption& contraption) : TContraptionForm(contraption) {
    setWindowTitle("10 Harmonics");
    QWidget* client = clientArea();

    addLabel("Frequency", 4, 6, 60, Qt::AlignHCenter);
    frequency_ = verticalSlider(client, 23, kSliderTop, kSliderHeight);
    field_ = new QLineEdit(client);
    field_->setGeometry(6, kSliderTop + kSliderHeight + kReadoutHeight + 6, 56, 21);
    // textEdited comes from typing only, not from the setText in showFrequency, so showing a value
    // never counts as a user edit.
    QObject::connect(field_, &QLineEdit::textEdited, this, [this] { FrequencyFieldChanged(); });

    addLabel("Waveform", 74, 6);
    picture_ = new VTHarmonicsPicture(160, kSliderHeight, client);
    picture_->move(74, kSliderTop);

    addLabel("Gain", 240, 6, 40, Qt::AlignHCenter);
    gain_ = verticalSlider(client, 249, kSliderTop, kSliderHeight);

    auto* group = new QGroupBox("Harmonic Amplitudes", client);
    group->setGeometry(290, 2, 10 * 26 + 12, kSliderTop + kSliderHeight + kReadoutHeight + 30);
    for (int k = 0; k < kHarmonics; ++k) {
        const int x = 8 + 26 * k;
        amps_[k] = verticalSlider(group, x, kSliderTop - 4, kSliderHeight);
        auto* label = new QLabel(QString("f%1").arg(k + 1), group);
        label->setGeometry(x - 4, kSliderTop + kSliderHeight + kReadoutHeight - 2, 30, 16);
        label->setAlignment(Qt::AlignHCenter);
    }
    setClientSize(group->geometry().right() + 8, kSliderTop + kSliderHeight + kReadoutHeight + 34);

    // The property is kept so the field can read and write it directly, without going through the
    // slider.
    frequencyProperty_ = &bindSlider(FrequencySlider(), "Frequency").property;
    // A change to Frequency from anywhere rewrites the field.
    bindNotify([this] { showFrequency(); }, "Frequency");
    bindSlider(GainSlider(), "Gain");
    for (int k = 0; k < kHarmonics; ++k)
        ampProperties_[k] =
            &bindSlider(AmpSlider(k), "Amp_" + std::to_string(k), kAmplitudes).property;
    addNotifier(kAmplitudes, [this] { drawWaveform(); });
}

void TAdditive10Form::showFrequency() {
    // Up to 15 significant digits, so a typed value such as 440.125 comes back as typed rather
    // than rounded.
    field_->setText(QString::number(VTPropertyValue::get(*frequencyProperty_), 'g', 15));
    // The default palette undoes the grey that rejected input left.
    field_->setPalette(QPalette());
}

void TAdditive10Form::FrequencyFieldChanged() {
    const QString text = field_->text().trimmed();
    // An emptied field changes nothing, not even its colour.
    if (text.isEmpty()) return;
    bool ok = false;
    const double v = text.toDouble(&ok);  // always with "." as the decimal point
    QPalette palette;
    if (!ok || v < FrequencySlider().Min() || v > FrequencySlider().Max()) {
        // Not a frequency the slider can take: shown grey, and nothing changes.
        palette.setColor(QPalette::Text, palette.color(QPalette::Disabled, QPalette::Text));
        field_->setPalette(palette);
        return;
    }
    field_->setPalette(palette);
    VTPropertyValue::set(*frequencyProperty_, v);
    // Only the slider follows: rewriting the field would disturb the typing.
    FrequencySlider().SetValue(v);
    userEdited();
}

void TAdditive10Form::drawWaveform() {
    std::array<float, kHarmonics> amplitudes{};
    for (int k = 0; k < kHarmonics; ++k)
        amplitudes[k] = float(VTPropertyValue::get(*ampProperties_[k]));
    picture_->draw(amplitudes);
}
