// SPDX-License-Identifier: GPL-3.0-or-later
// The generic editor of LV2 plug-ins, over Debian's mda-lv2 and swh-lv2 and the host's own
// test plug-in (which has control outputs).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <cmath>

#include "EditorFixture.h"
#include "contraptions/VTContraptionFactory.h"
#include "editors/plugins/TLV2ContraptionForm.h"
#include "library/plugins/lv2/LV2SignalProcessor.h"
#include "makers/VTPluginMakers.h"
#include "ui/KDDWSlider.h"
#include "ui/KDNumberEdit.h"

namespace vantrel::test {
namespace {

// Fixture that makes each test's LV2 contraption in open() and keeps it in c. Every open()
// replaces the previous contraption, so plugin() always refers to the most recently opened one.
class LV2Editor : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The LV2 plug-ins are registered before any test asks the factory for a URI.
        registeredLV2Plugins();
    }
    void TearDown() override {
        // The contraption is released before the base fixture's tear-down runs.
        c.reset();
        EditorTest::TearDown();
    }
    // Creates the plug-in's contraption and opens its editor; false when it is not installed.
    TLV2ContraptionForm* open(const char* uri) {
        // Assigning to the unique_ptr destroys the previously opened contraption. A form pointer
        // taken from an earlier open() must not be used after this.
        c = VTContraptionFactory::instance().createContraption(uri, {});
        if (!c) return nullptr;
        c->showEditor();
        // The dynamic_cast yields nullptr when the editor window is some other form. The callers'
        // ASSERT_NE therefore catches both a missing plug-in and a wrong editor.
        return dynamic_cast<TLV2ContraptionForm*>(c->formState().editorWindow());
    }
    // The static_cast holds only after a successful open() of an LV2 URI.
    LV2SignalProcessor& plugin() { return static_cast<LV2SignalProcessor&>(c->processor()); }
    template <class Widget>
    QList<Widget*> all(TLV2ContraptionForm& form) {
        // findChildren searches recursively, so widgets nested inside layouts or hosts are
        // included.
        return form.clientArea()->findChildren<Widget*>();
    }

    std::unique_ptr<VTContraption> c;
};

TEST_F(LV2Editor, ContinuousPortsGetSlidersOverTheirRange) {
    TLV2ContraptionForm* form = open("http://drobilla.net/plugins/mda/Delay");
    ASSERT_NE(form, nullptr);
    KDDWSlider& feedback = form->Slider(2);
    EXPECT_DOUBLE_EQ(feedback.Min(), 0.0);
    EXPECT_DOUBLE_EQ(feedback.Max(), 1.0);
    EXPECT_NEAR(feedback.Value(), 0.7, 1e-6);
    plugin().parameter(2).setValue(0.25);
    // Passing true makes the form pull every value back from the processor into its widgets.
    form->refreshAll(true);
    EXPECT_NEAR(feedback.Value(), 0.25, 1e-6) << "a loaded value reaches the slider";
}

TEST_F(LV2Editor, TogglesAreCheckBoxesAndEnumerationsListTheirScalePoints) {
    TLV2ContraptionForm* flanger = open("http://plugin.org.uk/swh-plugins/djFlanger");
    ASSERT_NE(flanger, nullptr);
    QList<QCheckBox*> boxes = all<QCheckBox>(*flanger);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_FALSE(boxes[0]->isChecked());
    // Ticking the box writes the port's maximum, 1.0.
    boxes[0]->click();
    EXPECT_EQ(plugin().parameter(0).value(), 1.0) << "ticked: the port's maximum";

    // This replaces the flanger's contraption, so flanger is stale from here on and plugin() is
    // the Combo.
    TLV2ContraptionForm* combo = open("http://drobilla.net/plugins/mda/Combo");
    ASSERT_NE(combo, nullptr);
    QList<QComboBox*> lists = all<QComboBox>(*combo);
    ASSERT_EQ(lists.size(), 1);
    ASSERT_GE(lists[0]->count(), 5);
    EXPECT_EQ(lists[0]->itemText(0), "D.I. (flat frequency response)");
    // Each scale point is a pair whose first member is the port value. Index 1 is the second entry
    // in the list.
    const double second = plugin().parameterPort(0).scalePoints[1].first;
    plugin().parameter(0).setValue(second);
    combo->refreshAll(true);
    EXPECT_EQ(lists[0]->currentIndex(), 1);
    // Emitting activated directly acts like a user's choice. It should write the value of scale
    // point 2.
    lists[0]->activated(2);
    EXPECT_EQ(plugin().parameter(0).value(), double(plugin().parameterPort(0).scalePoints[2].first));
}

TEST_F(LV2Editor, IntegerPortsGetWholeNumberFields) {
    TLV2ContraptionForm* form = open("http://plugin.org.uk/swh-plugins/amPitchshift");
    ASSERT_NE(form, nullptr);
    // "Buffer size": 1 ... 7, starting at 4.
    int bufferSizeFields = 0;
    // The hosts are templates without a meta-object of their own, so Qt's look-up cannot tell
    // them apart: every widget is asked by dynamic_cast instead.
    for (QWidget* widget : all<QWidget>(*form)) {
        auto* field = dynamic_cast<KDQtHosted<KDNumberEdit>*>(widget);
        // The bools add up as 0 or 1. Exactly one field must be integer-only, at 4, with a maximum
        // of 7.
        bufferSizeFields += field && field->control().IntegersOnly() &&
                            field->control().Value() == 4.0 && field->control().Max() == 7.0;
    }
    EXPECT_EQ(bufferSizeFields, 1);
    // Its "latency" output is shown, read-only.
    ASSERT_EQ(form->OutputCount(), 1);
    // A disabled label is how the form shows an output as read-only.
    EXPECT_FALSE(form->OutputLabel(0).isEnabled());
    EXPECT_FALSE(form->OutputLabel(0).text().isEmpty());
}

TEST_F(LV2Editor, ManyPortsFillSeveralColumns) {
    TLV2ContraptionForm* form = open("http://drobilla.net/plugins/mda/JX10");
    ASSERT_NE(form, nullptr);
    // The index kRowsPerColumn must exist for it to be the first slider of a second column.
    ASSERT_GT(plugin().parameterCount(), TLV2ContraptionForm::kRowsPerColumn);
    EXPECT_GT(form->Slider(TLV2ContraptionForm::kRowsPerColumn).Value(), -1.0);
    // The second column starts to the right of the first, at the same top.
    EXPECT_GT(form->SliderWidget(TLV2ContraptionForm::kRowsPerColumn).x(),
              form->SliderWidget(0).x());
    EXPECT_EQ(form->SliderWidget(TLV2ContraptionForm::kRowsPerColumn).y(),
              form->SliderWidget(0).y());
}

TEST_F(LV2Editor, CaptionsTakeTheLongestNameAndElideInTheMiddlePastTheLimit) {
    // swh's gate names its ports at length: "Output select (-1 = key listen, 0 = gate, ...)".
    TLV2ContraptionForm* gate = open("http://plugin.org.uk/swh-plugins/gate");
    ASSERT_NE(gate, nullptr);
    int elided = 0;
    for (QLabel* caption : all<QLabel>(*gate)) {
        // Only elided captions carry a tooltip, which holds the full name. Unelided captions are
        // skipped.
        if (caption->toolTip().isEmpty()) continue;
        ++elided;
        EXPECT_NE(caption->text(), caption->toolTip());
        // U+2026 is the horizontal ellipsis.
        EXPECT_TRUE(caption->text().contains(QChar(0x2026))) << caption->text().toStdString();
        EXPECT_TRUE(caption->toolTip().startsWith(caption->text().left(3)));
        // The first and last three characters match the tooltip's ends, so the cut was made in the
        // middle.
        EXPECT_TRUE(caption->toolTip().endsWith(caption->text().right(3))) << "both ends kept";
        EXPECT_LE(caption->width(), 200);
        EXPECT_LE(caption->geometry().right(), gate->SliderWidget(0).x()) << "clear of the sliders";
    }
    EXPECT_GE(elided, 1) << "the longest names go past the limit";

    // mda's Delay has short names: all whole, and a column no wider than they need.
    TLV2ContraptionForm* delay = open("http://drobilla.net/plugins/mda/Delay");
    ASSERT_NE(delay, nullptr);
    int widest = 0;
    for (QLabel* caption : all<QLabel>(*delay)) {
        // This skips empty labels and disabled ones; the disabled labels show output values, not
        // names.
        if (caption->text().isEmpty() || !caption->isEnabled()) continue;  // outputs: values
        EXPECT_TRUE(caption->toolTip().isEmpty()) << caption->text().toStdString();
        widest = std::max(widest, caption->fontMetrics().horizontalAdvance(caption->text()));
    }
    // The caption column spans 8 plus max(widest + 8, 80). With widest 50 the slider's x must lie
    // in 58..88; with widest 100 it must lie in 108..116.
    EXPECT_LT(delay->SliderWidget(0).x(), 8 + std::max(widest + 8, 80) + 1);
    EXPECT_GE(delay->SliderWidget(0).x(), 8 + widest);
}

}  // namespace
}  // namespace vantrel::test
