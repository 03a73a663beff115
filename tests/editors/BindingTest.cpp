// SPDX-License-Identifier: GPL-3.0-or-later
// Bindings between controls and properties: user changes write the property and forget the
// current preset, refreshes copy the property into the control without echoing back, and
// controller moves reach the controls once per refresh tick.
#include <QCheckBox>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <optional>

#include "EditorFixture.h"
#include "editors/VTParameterDialogs.h"
#include "editors/VTTypedValue.h"
#include "editors/VTValueReadout.h"
#include "editors/VTRangeSliderBinding.h"
#include "editors/VTValueHintWindow.h"
#include "ui/KDDWKnob.h"
#include "ui/KDDWSlider.h"
#include "ui/KDNumberEdit.h"
#include "ui/KDRangeSlider.h"
#include "ui/qt/KDQtHosted.h"

namespace vantrel::test {
namespace {

// Notifier group shared by the knob's Gain binding and the Steps notify binding, so a tick that
// refreshes both runs the group notifier once.
constexpr int kGroup = 7;

// Every binding kind over BindingParams.
class BindingForm : public TContraptionForm {
public:
    // Places each control at a fixed spot in the client area, since the tests press at coordinates
    // inside them, then binds them; Gain is bound three times (knob, slider, number field), so an
    // edit through one must reach the other two.
    explicit BindingForm(VTContraption& c) : TContraptionForm(c) {
        QWidget* area = clientArea();
        knob = new KDQtHosted<KDDWKnob>(area);
        knob->setGeometry(0, 0, 40, 40);
        slider = new KDQtHosted<KDDWSlider>(area);
        slider->setGeometry(50, 0, 24, 100);
        range = new KDQtHosted<KDRangeSlider>(area);
        range->setGeometry(80, 0, 24, 100);
        steps = new KDQtHosted<KDNumberEdit>(area);
        steps->setGeometry(110, 0, 80, 21);
        gainEdit = new KDQtHosted<KDNumberEdit>(area);
        gainEdit->setGeometry(110, 30, 80, 21);
        mute = new QCheckBox("On", area);
        mute->move(110, 60);
        setClientSize(200, 110);
        bindKnob(knob->control(), "Gain", kGroup);
        bindSlider(slider->control(), "Gain");
        bindRangeSlider(range->control(), "Band");
        bindNumberEdit(steps->control(), "Steps");
        bindNumberEdit(gainEdit->control(), "Gain");
        // The false argument makes the box ticked exactly when Mute is false.
        bindCheckBox(*mute, "Mute", false);
        // stepsShown counts each refresh of Steps; the refresh made when the editor opens leaves
        // it at 1.
        bindNotify([this] { ++stepsShown; }, "Steps", kGroup);
        // A name absent from the parameter table; the form is built all the same.
        bindNull("No Such Parameter");
        addNotifier(kGroup, [this] { ++groupCalls; });
    }
    KDQtHosted<KDDWKnob>* knob;
    KDQtHosted<KDDWSlider>* slider;
    KDQtHosted<KDRangeSlider>* range;
    KDQtHosted<KDNumberEdit>* steps;
    KDQtHosted<KDNumberEdit>* gainEdit;
    QCheckBox* mute;
    int stepsShown = 0;
    int groupCalls = 0;
};

class Bindings : public EditorTest {
protected:
    // Registers a factory for BindingForm under BindingTest, then creates and shows a contraption
    // and casts its editor and processor to the test's own types.
    void SetUp() override {
        EditorTest::SetUp();
        preview->factory().addForm("BindingTest", [](VTContraption& c) {
            return std::make_unique<BindingForm>(c);
        });
        contraption = maker.create("");
        contraption->showEditor();
        form = &static_cast<BindingForm&>(formOf(*contraption));
        params = static_cast<BindingParams*>(&contraption->processor());
    }
    void TearDown() override {
        // The contraption, and with it its editor, goes before the base fixture's teardown runs.
        contraption.reset();
        EditorTest::TearDown();
    }

    // A preset made current, to see edits forget it.
    void makeCurrentPreset() {
        // Stores preset 4 and sets the button's caption to "5", so an edit can be seen clearing
        // both: the current preset becomes -1 and the caption "--".
        contraption->storePreset(4);
        form->presetButton().control().SetCaption("5");
        ASSERT_EQ(contraption->currentPreset(), 4);
    }

    BindingParamsMaker maker;
    std::unique_ptr<VTContraption> contraption;
    BindingForm* form = nullptr;
    BindingParams* params = nullptr;
};

// Each control starts at its property's value and takes the property's range: Gain 0.25, Band 20 …
// 4000 holding 100 … 1000, Steps 3 of at most 10.
TEST_F(Bindings, ControlsShowThePropertiesAndTakeTheirRanges) {
    EXPECT_DOUBLE_EQ(form->knob->control().Value(), 0.25);
    EXPECT_DOUBLE_EQ(form->slider->control().Value(), 0.25);
    EXPECT_DOUBLE_EQ(form->range->control().Min(), 20.0);
    EXPECT_DOUBLE_EQ(form->range->control().Max(), 4000.0);
    EXPECT_NEAR(form->range->control().Value0(), 100.0, 1e-9);
    EXPECT_NEAR(form->range->control().Value1(), 1000.0, 1e-9);
    EXPECT_DOUBLE_EQ(form->steps->control().Value(), 3.0);
    EXPECT_DOUBLE_EQ(form->steps->control().Max(), 10.0);
    EXPECT_EQ(form->stepsShown, 1);
}

TEST_F(Bindings, RefreshingAControlIsNoEdit) {
    // The knob reports programmatic changes; a refresh must not take them for the user's.
    makeCurrentPreset();
    // modified counts edits reported to the fixture; only a refresh follows, so it must stay 0.
    modified = 0;
    params->gain.setValue(0.75);
    form->refreshAll(true);
    EXPECT_DOUBLE_EQ(form->knob->control().Value(), 0.75);
    EXPECT_EQ(contraption->currentPreset(), 4);
    EXPECT_EQ(form->presetButton().control().Caption(), "5");
    EXPECT_EQ(modified, 0);
}

TEST_F(Bindings, DraggingTheKnobWritesTheValueShowsTheHintAndForgetsThePreset) {
    makeCurrentPreset();
    QWidget* knob = form->knob;
    const int groupBefore = form->groupCalls;
    // A press at the knob's centre shows the hint with the current gain, formatted in gain units.
    Press(knob, {20, 20});
    VTValueHintWindow& hint = form->hintWindow();
    ASSERT_TRUE(hint.isShowing());
    EXPECT_EQ(hint.lines().size(), 1u);
    EXPECT_EQ(hint.lines()[0], SGGainUnits::instance()->format(0.25));
    MoveHeld(knob, {20, 10});  // ten pixels up: +0.1
    EXPECT_NEAR(params->gain.value(), 0.35, 1e-9);
    EXPECT_EQ(hint.lines()[0], SGGainUnits::instance()->format(params->gain.value()));
    EXPECT_EQ(contraption->currentPreset(), -1);
    EXPECT_EQ(form->presetButton().control().Caption(), "--");
    // One drag step runs the group notifier exactly once.
    EXPECT_EQ(form->groupCalls, groupBefore + 1);
    Release(knob, {20, 10});
    EXPECT_FALSE(hint.isShowing());
}

TEST_F(Bindings, NumberFieldsWriteTheirTypes) {
    KDNumberEdit& steps = form->steps->control();
    // Ctrl+A selects the field's text so the typed text replaces it.
    steps.KeyDown({KDKey::Character, U'a', ssCtrl});
    steps.TypeText("7.9");
    EXPECT_EQ(params->steps.value(), 7) << "an int property takes the value truncated";
    KDNumberEdit& gain = form->gainEdit->control();
    gain.KeyDown({KDKey::Character, U'a', ssCtrl});
    gain.TypeText("0.5");
    EXPECT_DOUBLE_EQ(params->gain.value(), 0.5);
    EXPECT_EQ(contraption->currentPreset(), -1);
}

TEST_F(Bindings, CheckBoxWithCheckedMeansFalse) {
    ASSERT_TRUE(params->mute.value());
    EXPECT_FALSE(form->mute->isChecked()) << "ticked exactly when the property is false";
    makeCurrentPreset();
    QTest::mouseClick(form->mute, Qt::LeftButton);
    EXPECT_TRUE(form->mute->isChecked());
    EXPECT_FALSE(params->mute.value()) << "a click writes the opposite of the tick";
    EXPECT_EQ(contraption->currentPreset(), -1);
    params->mute.setValue(true);
    // Passing true refreshes the box now rather than at the next tick.
    form->propertyChanged(params->mute, true);
    EXPECT_FALSE(form->mute->isChecked());
}

TEST_F(Bindings, RangeSliderWritesSinglePrecisionAndHintsHighAboveLow) {
    KDRangeSlider& range = form->range->control();
    // The band holds single precision: the doubles given are stored rounded to float.
    range.OnChange(range, 200.123456789, 3000.0);
    EXPECT_EQ(params->band.low(), 200.123456789f);
    EXPECT_EQ(params->band.high(), 3000.0f);
    Press(form->range, {12, 50});
    VTValueHintWindow& hint = form->hintWindow();
    ASSERT_TRUE(hint.isShowing());
    ASSERT_EQ(hint.lines().size(), 2u);
    EXPECT_EQ(hint.lines()[0], SGFrequencyUnits::instance()->format(3000.0f));
    EXPECT_EQ(hint.lines()[1], SGFrequencyUnits::instance()->format(200.123456789f));
    // Two lines, high above low, plus 4 pixels make the height; the width is that of the widest
    // sample text for the 20 … 4000 range plus 6.
    EXPECT_EQ(hint.height(), 2 * hint.lineHeight() + 4);
    const int widest =
        hint.textWidth(SGFrequencyUnits::instance()->sampleText(20.0, 4000.0));
    EXPECT_EQ(hint.width(), widest + 6);
    Release(form->range, {12, 50});
}

TEST_F(Bindings, HundredControllerMovesBetweenTicksUpdateTheControlOnce) {
    // A first tick clears whatever was pending, so the counts below start from a quiet state.
    form->refreshTick();
    const int shownBefore = form->stepsShown;
    const int groupBefore = form->groupCalls;
    VTStaleControls& stale = contraption->staleControls();
    const int stepsIndex = params->table.indexOf("Steps");
    for (int i = 0; i < 100; ++i) {
        params->steps.setValue(i % 11);
        stale.mark(stepsIndex);  // what a MIDI controller does on its thread
    }
    EXPECT_EQ(form->stepsShown, shownBefore) << "controllers never touch the controls";
    form->refreshTick();
    EXPECT_EQ(form->stepsShown, shownBefore + 1);
    // Only the last value written shows: 99 % 11 = 0.
    EXPECT_DOUBLE_EQ(form->steps->control().Value(), 99 % 11);
    // Two bindings of the group were refreshed, but the group's notifier runs once.
    EXPECT_EQ(form->groupCalls, groupBefore + 1);
    form->refreshTick();
    EXPECT_EQ(form->stepsShown, shownBefore + 1) << "nothing new, nothing redrawn";
}

TEST_F(Bindings, PropertyChangedNowOrAtTheNextTick) {
    params->gain.setValue(0.9);
    // false defers the refresh to the next tick: the knob keeps showing 0.25 until then, and the
    // tick updates every control bound to Gain.
    form->propertyChanged(params->gain, false);
    EXPECT_DOUBLE_EQ(form->knob->control().Value(), 0.25);
    form->refreshTick();
    EXPECT_DOUBLE_EQ(form->knob->control().Value(), 0.9);
    EXPECT_DOUBLE_EQ(form->slider->control().Value(), 0.9);
    params->gain.setValue(0.1);
    form->propertyChanged(params->gain, true);
    EXPECT_DOUBLE_EQ(form->knob->control().Value(), 0.1);
}

TEST_F(Bindings, RefreshAllLaterWaitsForTheTick) {
    params->gain.setValue(0.6);
    params->steps.setValue(9);
    // false queues a refresh of every binding; the static refreshTickAll carries it out.
    form->refreshAll(false);
    EXPECT_DOUBLE_EQ(form->knob->control().Value(), 0.25);
    TContraptionForm::refreshTickAll();
    EXPECT_DOUBLE_EQ(form->knob->control().Value(), 0.6);
    EXPECT_DOUBLE_EQ(form->steps->control().Value(), 9.0);
}

// Records what the parameter pop-up asks for.
struct RecordingDialogs : VTParameterDialogs {
    // Installs itself as the current dialogs for its lifetime and clears them on destruction, so
    // the parameter menu reaches it only while it exists.
    RecordingDialogs() { setCurrent(this); }
    ~RecordingDialogs() override { setCurrent(nullptr); }
    // Records the contraption and property index of each request instead of opening a dialog.
    void setupModulation(VTContraption& c, int index) override {
        modulation.emplace_back(&c, index);
    }
    void quickMapMidi(VTContraption& c, int index, const SGPropertyInfo& info) override {
        quickMap.emplace_back(&c, index);
        quickMapName = info.name;
    }
    std::vector<std::pair<VTContraption*, int>> modulation, quickMap;
    std::string quickMapName;
};

TEST_F(Bindings, RightPressOpensTheParameterMenuForThatProperty) {
    // A right press on the range slider opens the menu for Band, the property bound to that
    // control.
    Press(form->range, {12, 50}, Qt::RightButton);
    QMenu& menu = form->parameterMenu();
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(form->parameterMenuProperty(), params->table.indexOf("Band"));
    QStringList texts, enabled;
    for (QAction* a : menu.actions()) {
        if (a->isSeparator()) {
            texts << "-";
            continue;
        }
        texts << a->text();
        if (a->isEnabled()) enabled << a->text();
    }
    EXPECT_EQ(texts, QStringList({"Set Value...", "-", "Setup Modulation...", "-",
                                  "Quick-map MIDI Controller...", "Quick-map Automation"}));
    EXPECT_EQ(enabled, QStringList({"Setup Modulation...", "Quick-map MIDI Controller..."}));
    menu.close();

    // Without dialogs the items do nothing; with them they open for this property.
    menu.actions()[2]->trigger();
    RecordingDialogs dialogs;
    menu.actions()[2]->trigger();
    menu.actions()[4]->trigger();
    ASSERT_EQ(dialogs.modulation.size(), 1u);
    EXPECT_EQ(dialogs.modulation[0].first, contraption.get());
    EXPECT_EQ(dialogs.modulation[0].second, params->table.indexOf("Band"));
    ASSERT_EQ(dialogs.quickMap.size(), 1u);
    EXPECT_EQ(dialogs.quickMapName, "Band");

    // The menu can also be opened by property name at a point of the form, here for Gain.
    form->popupParameterMenu(QPoint(5, 5), "Gain");
    EXPECT_EQ(form->parameterMenuProperty(), params->table.indexOf("Gain"));
    menu.close();
}

TEST(HintWindow, PlacementKeepsTheHintOnTheScreen) {
    const QSize screen(800, 600);
    const QSize hint(60, 20);
    struct Case {
        QRect control;
        QPoint at;
    };
    // With an 800×600 screen and a 60×20 hint: right of the control at its top; a top of 590 would
    // end at 610, so it is pulled up to 580; right of a control ending at 790 it would reach 850,
    // so it flips left to 750 - 60 - 6 = 684; flipped left of x 30 it would start at -36, so it is
    // held at 0.
    const Case cases[] = {
        {{100, 100, 40, 40}, {140, 100}},  // right of the control, at its top
        {{100, 590, 40, 40}, {140, 580}},  // pulled up to end at the bottom
        {{750, 100, 40, 40}, {684, 100}},  // flipped to the left, 6 pixels apart
        {{30, 100, 780, 40}, {0, 100}},    // never left of 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(VTValueHintWindow::placement(c.control, hint, screen), c.at) << c.control.x();
}

TEST(HintWindow, TextSplitsAtCarriageReturns) {
    using Lines = std::vector<std::string>;
    // Lines split at \r\n or at a lone \r; as the later cases show, a third line is dropped and a
    // long line is cut to 49 characters.
    EXPECT_EQ(VTValueHintWindow::splitLines("high\r\nlow"), Lines({"high", "low"}));
    EXPECT_EQ(VTValueHintWindow::splitLines("a\rb"), Lines({"a", "b"}));
    EXPECT_EQ(VTValueHintWindow::splitLines("one"), Lines({"one"}));
    EXPECT_EQ(VTValueHintWindow::splitLines("1\r\n2\r\n3"), Lines({"1", "2"}));
    EXPECT_EQ(VTValueHintWindow::splitLines(std::string(60, 'x'))[0].size(), 49u);
}

// The readout a binding placed beside or under a control.
VTValueReadout* readoutOf(const QWidget& control) {
    // Takes a readout that starts on the row just under the control (QRect::bottom() is its last
    // row) and overlaps it horizontally, or one to its right that overlaps it vertically; if
    // several match, the last one found wins.
    VTValueReadout* nearest = nullptr;
    for (VTValueReadout* r : control.parentWidget()->findChildren<VTValueReadout*>()) {
        const QRect c = control.geometry(), g = r->geometry();
        const bool under =
            g.top() == c.bottom() + 1 && g.left() < c.right() && g.right() > c.left();
        const bool beside = g.left() > c.right() && g.top() < c.bottom() && g.bottom() > c.top();
        if (under || beside) nearest = r;
    }
    return nearest;
}

// Types into a readout's field and ends with a key.
void typeInto(VTValueReadout& readout, const QString& text, Qt::Key end) {
    // The field must already be open; selecting its text first makes the typed text replace the
    // value, and the final key either commits it (Return) or cancels (Escape).
    ASSERT_TRUE(readout.typing());
    QLineEdit* field = readout.field();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, end);
}

TEST_F(Bindings, KnobsAndSlidersShowTheirValueAtRest) {
    VTValueReadout* knob = readoutOf(*form->knob);
    VTValueReadout* slider = readoutOf(*form->slider);
    ASSERT_TRUE(knob && slider);
    EXPECT_NE(knob, slider);
    EXPECT_FALSE(knob->isHidden());
    // 0.25 shows as 20·log10(0.25) ≈ -12.04 dB.
    EXPECT_EQ(knob->text().toStdString(), "-12.04 dB");
    EXPECT_EQ(slider->text().toStdString(), "-12.04 dB");
    EXPECT_FALSE(form->hintWindow().isShowing()) << "no hint at rest: the readout says it";

    // Dragged, both controls of the property follow; written from outside (a preset, a
    // controller), too.
    Press(form->knob, {20, 20});
    MoveHeld(form->knob, {20, 10});
    Release(form->knob, {20, 10});
    EXPECT_EQ(knob->text().toStdString(), SGGainUnits::instance()->format(params->gain.value()));
    // A gain of 1.0 is 0 dB, and the immediate refresh updates both readouts of Gain.
    params->gain.setValue(1.0);
    form->propertyChanged(params->gain, true);
    EXPECT_EQ(knob->text().toStdString(), "+0.00 dB");
    EXPECT_EQ(slider->text().toStdString(), "+0.00 dB");
}

TEST_F(Bindings, ADoubleClickTypesAValueInTheUnitsShown) {
    makeCurrentPreset();
    VTValueReadout* readout = readoutOf(*form->knob);
    ASSERT_NE(readout, nullptr);
    QTest::mouseDClick(form->knob, Qt::LeftButton, Qt::NoModifier, {20, 20});
    ASSERT_TRUE(readout->typing()) << "a double click on the knob opens the field";
    EXPECT_EQ(readout->field()->text().toStdString(), "-12.04 dB") << "holding the value";
    typeInto(*readout, "-6", Qt::Key_Return);
    EXPECT_FALSE(readout->typing());
    // 10^(-6/20) ≈ 0.501: the typed number is read in the dB units the readout shows.
    EXPECT_NEAR(params->gain.value(), std::pow(10.0, -6.0 / 20.0), 1e-9) << "-6 dB";
    EXPECT_NEAR(form->knob->control().Value(), params->gain.value(), 1e-9);
    EXPECT_EQ(readout->text().toStdString(), "-6.00 dB");
    EXPECT_EQ(contraption->currentPreset(), -1) << "an edit like a drag";

    struct Case {
        const char* typed;
        Qt::Key end;
        double expected;
    } cases[] = {
        {"+20 dB", Qt::Key_Return, 1.0},   // above the range: its top
        {"nothing", Qt::Key_Return, 1.0},  // no number: no change
        {"-40", Qt::Key_Escape, 1.0},      // Escape keeps the value
        {"-oo", Qt::Key_Return, 0.0},
    };
    // Cases run in order, each from the value the one before left: +20 dB is held to the range top
    // 1.0, the next two leave it there, and -oo sets 0.
    for (const Case& k : cases) {
        QTest::mouseDClick(readout, Qt::LeftButton);
        typeInto(*readout, k.typed, k.end);
        EXPECT_FALSE(readout->typing()) << k.typed;
        EXPECT_DOUBLE_EQ(params->gain.value(), k.expected) << k.typed;
        EXPECT_EQ(readout->text().toStdString(), SGGainUnits::instance()->format(k.expected))
            << k.typed;
    }
}

TEST(TypedValue, ReadsTheTermsEachUnitShowsItsValuesIn) {
    struct Case {
        const SGPropertyUnits* units;
        const char* text;
        // nullopt marks text with no number to read.
        std::optional<double> value;
    } cases[] = {
        {SGFrequencyUnits::instance(), "440.5 Hz", 440.5},
        {SGFrequencyUnits::instance(), "1e3", 1000.0},
        {SGFrequencyUnits::instance(), "Hz", std::nullopt},
        {SGGainUnits::instance(), "+0.00 dB", 1.0},
        {SGGainUnits::instance(), "-20", 0.1},
        {SGGainUnits::instance(), "-oo dB", 0.0},
        {SGFractionUnits::instance(), "50%", 0.5},
        {SGPanningUnits::instance(), "  ><  ", 0.5},
        {SGPanningUnits::instance(), "<  40%", 0.3},
        {SGPanningUnits::instance(), "-40", 0.3},
        {SGPanningUnits::instance(), " 40% >", 0.7},
        {SGTranspositionUnits::instance(), "1200 cents", 2.0},
        {SGTimeSecondsUnits::instance(), "0.5 secs", 0.5},
        {nullptr, "3", 3.0},
    };
    // Gain -20 reads as 10^(-20/20) = 0.1; 40% to the left reads as 0.5 - 0.4/2 = 0.3 whether
    // written with < or a minus sign, and 40% to the right as 0.7; 1200 cents is a factor of 2;
    // with no units a bare number is taken as it is.
    for (const Case& k : cases) {
        const std::optional<double> v = VTTypedValue::parse(k.units, k.text);
        ASSERT_EQ(v.has_value(), k.value.has_value()) << k.text;
        if (!v) continue;
        EXPECT_NEAR(*v, *k.value, 1e-6) << k.text;
        // What the units show of the value reads back as the same text.
        if (k.units) {
            // The round trip compares formatted text, so a parsed value within the tolerance must
            // show the same digits as the expected one.
            EXPECT_EQ(k.units->format(*v), k.units->format(*k.value)) << k.text;
        }
    }
}

}  // namespace
}  // namespace vantrel::test
