// SPDX-License-Identifier: GPL-3.0-or-later
// The effects' editors: labelled sliders for the reverb, flanger and phaser, a knob and a choice
// of modulation for the ring modulator, each tied to its parameter.
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <cmath>

#include "EditorFixture.h"
#include "editors/effects/TNastyReverbForm.h"
#include "editors/effects/TRingAMForm.h"
#include "editors/effects/TSDelayForm.h"
#include "editors/effects/TSweepForm.h"

namespace vantrel::test {
namespace {

using EffectEditor = KindFormTest;

// One expected slider row. The caption is looked for among the form's label texts, the property is
// the parameter the slider drives, and min and max are the slider's bounds. A property named
// "Rate" also decides the expected logarithmic scale.
struct SliderRow {
    const char* caption;
    const char* property;
    double min, max;
};

// One form to check. The maker name is opened as a TSliderRowsForm. The sliders are listed in the
// order of form.Slider(index). hasRange adds one row to the count in the height check at the end
// of the test.
struct SliderFormCase {
    const char* maker;
    bool hasRange;  // the first row is the range slider over "FrequencyRange"
    std::vector<SliderRow> sliders;
};

// A function-local static, so the table is built on first call and then shared by every later
// call.
const std::vector<SliderFormCase>& sliderForms() {
    static const std::vector<SliderFormCase> cases = {
        {"NastyReverb",
         false,
         {{"Reverb time:", "ReverbTime", 0.1, 10.0}, {"Wet/dry mix:", "WetDryMix", 0.0, 1.0}}},
        {"Flanger",
         true,
         {{"Rate:", "Rate", 0.001, 100.0},
          {"Feedback:", "Feedback", 0.0, 0.95},
          {"Wet/dry mix:", "WetDryMix", 0.0, 1.0}}},
        {"Phaser",
         true,
         {{"Rate:", "Rate", 0.001, 100.0},
          {"Feedback:", "Feedback", 0.0, 0.95},
          {"Depth:", "Depth", 0.0, 1.0}}},
    };
    return cases;
}

// findChildren searches recursively, so labels nested in layouts count too. An elided label's text
// is shortened, so a nonempty tool tip is taken as the full caption.
QStringList captionsOf(QWidget& form) {
    QStringList texts;
    // A caption too wide for its column is elided, whole in its tool tip.
    for (QLabel* l : form.findChildren<QLabel*>())
        texts << (l->toolTip().isEmpty() ? l->text() : l->toolTip());
    return texts;
}

TEST_F(EffectEditor, SliderFormsShowEveryParameterWithItsCaptionAndRange) {
    for (const SliderFormCase& k : sliderForms()) {
        SCOPED_TRACE(k.maker);
        // The form stays open until preview->clear() at the end of this iteration, so each case
        // starts with an empty preview.
        auto& form = open<TSliderRowsForm>(k.maker);
        const QStringList captions = captionsOf(*form.clientArea());
        // Only the Flanger and Phaser have the range slider. It is expected at index 0 of the
        // range sliders, spanning 20 to 4000 on a logarithmic scale.
        if (k.hasRange) {
            EXPECT_TRUE(captions.contains("Range:"));
            EXPECT_DOUBLE_EQ(form.RangeSlider(0).Min(), 20.0);
            EXPECT_DOUBLE_EQ(form.RangeSlider(0).Max(), 4000.0);
            EXPECT_EQ(form.RangeSlider(0).Scale(), rscLogarithmic);
        }
        for (size_t row = 0; row < k.sliders.size(); ++row) {
            const SliderRow& r = k.sliders[row];
            KDDWSlider& slider = form.Slider(int(row));
            EXPECT_TRUE(captions.contains(r.caption)) << r.caption;
            EXPECT_EQ(slider.Orientation(), soHorizontal);
            EXPECT_DOUBLE_EQ(slider.Min(), r.min) << r.property;
            EXPECT_DOUBLE_EQ(slider.Max(), r.max) << r.property;
            // Rate spans 0.001 to 100, which is why it alone is expected to be logarithmic; every
            // other row is linear.
            EXPECT_EQ(slider.Scale(), std::string(r.property) == "Rate" ? scLogarithmic : scLinear);

            // The property is set to the row's maximum first, so a leftward drag from x 120 to x
            // 20 must come out below it.
            setFromOutside(form, r.property, r.max);
            EXPECT_DOUBLE_EQ(slider.Value(), r.max) << "shown from the processor";
            // Storing preset 0 makes the drag's edit visible: a change made in the window drops
            // currentPreset to -1.
            c->storePreset(0);
            dragAcross(form.SliderWidget(int(row)), 120, 20);
            EXPECT_LT(valueOf(r.property), r.max) << "dragged down from the top";
            // The value written to the parameter must be exactly the value the slider shows, with
            // no separate rounding.
            EXPECT_DOUBLE_EQ(valueOf(r.property), slider.Value());
            EXPECT_EQ(c->currentPreset(), -1);
        }
        // Each row needs at least 30 pixels. For the Flanger, 3 sliders plus the range row give 4
        // rows, so the height must exceed 119. The NastyReverb's 2 rows need more than 59.
        EXPECT_GT(form.clientArea()->height(), 30 * int(k.sliders.size() + k.hasRange) - 1)
            << "one row per control";
        preview->clear();
    }
}

TEST_F(EffectEditor, TheRangeSliderShowsAndSetsTheSweptFrequencies) {
    auto& form = open<TFlangerForm>("Flanger");
    auto& range = static_cast<SGRangeProperty&>(property("FrequencyRange"));
    // Setting the property alone does not update the form; propertyChanged pushes the new pair
    // into the range slider.
    range.setValue(100.0f, 2000.0f);
    form.propertyChanged(range, true);
    EXPECT_NEAR(form.RangeSlider(0).Value0(), 100.0, 1e-3);
    EXPECT_NEAR(form.RangeSlider(0).Value1(), 2000.0, 1e-3);

    // The high thumb's middle: its position on the logarithmic scale along the travel.
    QWidget& slider = form.RangeSliderWidget(0);
    // The thumbs can travel the widget's width less one thumb length at each end.
    const double travel = slider.width() - 2 * KDRangeSlider::kThumbLength;
    // 2000 lies log(100)/log(200), about 0.869, of the way along the scale from 20 to 4000. With a
    // travel of 200 that gives 173, plus the fixed 11.
    const int high = int(std::log(2000.0 / 20.0) / std::log(4000.0 / 20.0) * travel) + 11;
    // A drag 30 pixels to the left on the high thumb must lower only the high end.
    dragAcross(slider, high, high - 30);
    EXPECT_LT(range.high(), 2000.0f);
    EXPECT_NEAR(range.low(), 100.0f, 1e-3) << "the low end stays";
}

TEST_F(EffectEditor, RingModulatorChoosesItsModulationByRadioButton) {
    auto& form = open<TRingAMForm>("RingAM");
    // A new RingAM form starts on ring modulation, with the AM button off.
    EXPECT_TRUE(form.RingModRadioButton().isChecked());
    EXPECT_FALSE(form.AMRadioButton().isChecked());
    EXPECT_DOUBLE_EQ(form.FrequencyKnob().Min(), 20.0);
    EXPECT_DOUBLE_EQ(form.FrequencyKnob().Max(), 1500.0);

    // Any preset number works here; the click must reset it to -1.
    c->storePreset(2);
    QTest::mouseClick(&form.AMRadioButton(), Qt::LeftButton);
    // The radio pair maps to one parameter: AM stores 1.0 and ring modulation stores 0.0.
    EXPECT_EQ(valueOf("AM"), 1.0);
    EXPECT_EQ(c->currentPreset(), -1);
    QTest::mouseClick(&form.RingModRadioButton(), Qt::LeftButton);
    EXPECT_EQ(valueOf("AM"), 0.0);

    // Changes from outside must move the checked button both ways, not only the first time.
    setFromOutside(form, "AM", 1.0);
    EXPECT_TRUE(form.AMRadioButton().isChecked());
    EXPECT_FALSE(form.RingModRadioButton().isChecked());
    setFromOutside(form, "AM", 0.0);
    EXPECT_TRUE(form.RingModRadioButton().isChecked());

    const double before = valueOf("Frequency");
    dragUp(form.FrequencyKnobWidget(), 30);
    EXPECT_GT(valueOf("Frequency"), before);
}

// At the starting tempo of 120 beats a minute a semiquaver lasts 125 ms.
TEST_F(EffectEditor, StereoDelayConvertsBothTimesWhenTheUnitChanges) {
    auto& form = open<TSDelayForm>("SDelay");
    EXPECT_EQ(form.UnitsList().currentText(), "Milliseconds");
    // In milliseconds the delay fields span 20 to 2000, and the right delay starts at 200.
    EXPECT_DOUBLE_EQ(form.LeftEdit().Min(), 20.0);
    EXPECT_DOUBLE_EQ(form.LeftEdit().Max(), 2000.0);
    EXPECT_DOUBLE_EQ(form.RightEdit().Value(), 200.0);
    EXPECT_EQ(form.RightEdit().Text(), "200") << "whole numbers";

    // units is the index passed to UnitsChosen. left and right are written in the unit already in
    // force, and min and max are the field bounds expected in the new unit.
    struct Step {
        int units;
        int left, right;  // before the change, in the old unit
        int wantLeft, wantRight;
        double min, max;
    };
    // The first step gives trunc(201/125)=1 and trunc(501/125)=4. The second gives 3×125=375 and
    // 16×125=2000. The third gives trunc(21/125)=0, raised to 1, and trunc(2000/125)=16.
    const Step steps[] = {
        {TSDelayForm::Semiquavers, 200, 500, 1, 4, 1, 32},  // trunc((v + 1) / 125), at least 1
        {TSDelayForm::Milliseconds, 3, 16, 375, 2000, 20, 2000},  // trunc(v * 125)
        {TSDelayForm::Semiquavers, 20, 1999, 1, 16, 1, 32},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.units);
        setFromOutside(form, "LeftDelay", s.left);
        setFromOutside(form, "RightDelay", s.right);
        c->storePreset(0);
        // UnitsChosen is called directly, as a choice made in the list would call it.
        form.UnitsChosen(s.units);
        EXPECT_EQ(valueOf("DelayUnits"), s.units);
        EXPECT_EQ(valueOf("LeftDelay"), s.wantLeft);
        EXPECT_EQ(valueOf("RightDelay"), s.wantRight);
        EXPECT_DOUBLE_EQ(form.LeftEdit().Value(), s.wantLeft) << "the fields show them";
        EXPECT_DOUBLE_EQ(form.RightEdit().Min(), s.min);
        EXPECT_DOUBLE_EQ(form.RightEdit().Max(), s.max);
        EXPECT_EQ(form.UnitsList().currentIndex(), s.units);
        EXPECT_EQ(c->currentPreset(), -1);
    }

    // After the last step the unit is already Semiquavers. Choosing it again must write nothing,
    // so preset 1 survives.
    c->storePreset(1);
    form.UnitsChosen(TSDelayForm::Semiquavers);
    EXPECT_EQ(valueOf("LeftDelay"), 1) << "the same unit again converts nothing";
    EXPECT_EQ(c->currentPreset(), 1);
}

TEST_F(EffectEditor, StereoDelayFollowsItsUnitsFromAnywhere) {
    auto& form = open<TSDelayForm>("SDelay");
    // A unit changed elsewhere updates the list and the field bounds, but leaves the stored delays
    // in their old numbers.
    setFromOutside(form, "DelayUnits", TSDelayForm::Semiquavers);
    EXPECT_EQ(form.UnitsList().currentText(), "Semiquavers");
    EXPECT_DOUBLE_EQ(form.LeftEdit().Max(), 32.0);
    EXPECT_EQ(valueOf("LeftDelay"), 200) << "only a choice in the window converts";

    KDNumberEdit& edit = form.RightEdit();
    // Ctrl+A selects the old text so the typed digits replace it rather than append to it.
    edit.KeyDown({KDKey::Character, U'a', ssCtrl});
    edit.TypeText("12");
    EXPECT_EQ(valueOf("RightDelay"), 12);

    const double feedback = valueOf("Feedback");
    // The Feedback knob is checked only for direction: an upward drag raises the value.
    dragUp(form.FeedbackKnobWidget(), 20);
    EXPECT_GT(valueOf("Feedback"), feedback);
}

}  // namespace
}  // namespace vantrel::test
