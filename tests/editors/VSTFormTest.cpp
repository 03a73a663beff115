// SPDX-License-Identifier: GPL-3.0-or-later
// A hosted plug-in's generic editor, over the test plug-in the host's own tests load.
#include <QApplication>
#include <QLabel>
#include <QTableWidget>

#include "EditorFixture.h"
#include "PluginFixtures.h"
#include "editors/plugins/TVSTContraptionForm.h"

namespace vantrel::test {
namespace {

// Tests the generic editor that a hosted plug-in gets, over the "Replacing" test plug-in. The
// editor shows a grid with one row per parameter (name, display and unit), plus captions and a
// slider for the selected row. SetUp needs the fixture library loaded, creates the contraption,
// shows its editor and takes the editor window as a TVSTContraptionForm. The library's probe
// counts the plug-in's setParameter calls, and `modified` counts changes to the document. Tests
// compare both before and after an action to see whether a value reached the plug-in, the property
// and the document.
class VSTEditor : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(lib.loaded());
        c = maker.create({});
        ASSERT_NE(c, nullptr);
        c->showEditor();
        form = dynamic_cast<TVSTContraptionForm*>(c->formState().editorWindow());
        ASSERT_NE(form, nullptr) << "every plug-in gets the plug-in editor";
    }
    void TearDown() override {
        // The contraption, and with it the editor window it showed, is destroyed before the base
        // fixture tears down.
        c.reset();
        EditorTest::TearDown();
    }
    // Reads one cell's text; only rows and columns the grid fills have an item to read.
    QString cell(int row, int column) { return form->Grid().item(row, column)->text(); }
    // The plug-in's own effect structure, so values can be read back through its getParameter
    // entry rather than the host's property.
    VSTABI::Effect& effect() { return vstProcessor(*c).effect(); }

    // Both fixtures name the same plug-in. Because lib is declared first, it is built before the
    // maker and destroyed after it.
    FixtureLibrary lib{"Replacing"};
    VSTContraptionMaker maker{"Replacing", fixturePath("Replacing")};
    std::unique_ptr<VTContraption> c;
    TVSTContraptionForm* form = nullptr;
};

TEST_F(VSTEditor, TheGridListsEveryParameterAndRowZeroIsSelected) {
    // Five parameters give five rows. Names are cut to 8 characters, so the fifth becomes
    // "AVeryLon", and the displays are cut to 9.
    ASSERT_EQ(form->Grid().rowCount(), 5);
    EXPECT_GE(form->width(), 250) << "at least 250 x 210 and the header, on the grid";
    EXPECT_EQ(form->height(), 230);
    EXPECT_EQ(cell(0, 0), "Cutoff") << "names trimmed to 8";
    EXPECT_EQ(cell(4, 0), "AVeryLon");
    EXPECT_EQ(cell(0, 1), "0.2500000") << "the display, trimmed to 9";
    EXPECT_EQ(cell(1, 1), "0.5000000");
    EXPECT_EQ(cell(1, 2), "dB");
    // Row 0 starts selected, so the captions and the slider show its name, its display and its
    // value 0.25.
    EXPECT_EQ(form->selectedRow(), 0);
    EXPECT_EQ(form->NameCaption().text(), "Cutoff");
    EXPECT_EQ(form->ValueCaption().text(), "0.2500000");
    EXPECT_DOUBLE_EQ(form->Slider().Value(), 0.25);
}

// Names as wide as "Waveform" or "VCF Reso" are read whole; a wider one keeps both ends.
TEST_F(VSTEditor, TheNameColumnFitsTheLongestNameAndElidesPastItsLimit) {
    QTableWidget& grid = form->Grid();
    // The name column is at least as wide as its widest name, yet no wider than kNameColumnLimit.
    EXPECT_GE(grid.columnWidth(0), static_cast<QAbstractItemView&>(grid).sizeHintForColumn(0)) << "every name whole";
    EXPECT_LE(grid.columnWidth(0), TVSTContraptionForm::kNameColumnLimit);
    EXPECT_EQ(grid.textElideMode(), Qt::ElideMiddle);
    for (int row = 0; row < grid.rowCount(); ++row)
        EXPECT_EQ(grid.item(row, 0)->toolTip(), cell(row, 0)) << "the full name as its tip";
    EXPECT_LE(grid.geometry().right(), form->NameCaption().x()) << "the captions beside";
    EXPECT_LE(form->NameCaption().geometry().right(), form->clientArea()->width());

    // In a large font the column stops at its limit, and the names are elided in the middle.
    struct LargeFont {
        // The usual font is kept so the destructor can restore it even when an assert returns
        // early, and later tests then lay out at the usual size.
        QFont usual = QApplication::font();
        LargeFont() {
            QFont large = usual;
            large.setPointSize(40);
            QApplication::setFont(large);
        }
        ~LargeFont() { QApplication::setFont(usual); }
    } largeFont;
    // This second contraption is created after the large font is set, so its editor is laid out in
    // that font.
    std::unique_ptr<VTContraption> big = maker.create({});
    ASSERT_NE(big, nullptr);
    big->showEditor();
    auto* bigForm = dynamic_cast<TVSTContraptionForm*>(big->formState().editorWindow());
    ASSERT_NE(bigForm, nullptr);
    QTableWidget& bigGrid = bigForm->Grid();
    EXPECT_EQ(bigGrid.columnWidth(0), TVSTContraptionForm::kNameColumnLimit);
    EXPECT_LE(bigGrid.geometry().right(), bigForm->NameCaption().x()) << "the captions beside";
    EXPECT_LE(bigForm->NameCaption().geometry().right(), bigForm->clientArea()->width());
    // Row 4's name must be elided in the caption. The tooltip holds "AVeryLon" whole, while the
    // text keeps the first and last letters and is not the full name.
    bigForm->selectRow(4);
    EXPECT_EQ(bigForm->NameCaption().toolTip(), "AVeryLon");
    EXPECT_TRUE(bigForm->NameCaption().text().startsWith('A')) << "both ends kept";
    EXPECT_TRUE(bigForm->NameCaption().text().endsWith('n'));
    EXPECT_NE(bigForm->NameCaption().text(), "AVeryLon");
}

TEST_F(VSTEditor, SelectingACellShowsItsRowAndTheSliderSetsTheParameter) {
    // Asking for column 2 still leaves row 3 current at column 0. Row 3 is the second "Gain", and
    // its value is 0.75.
    form->Grid().setCurrentCell(3, 2);
    EXPECT_EQ(form->selectedRow(), 3);
    EXPECT_EQ(form->Grid().currentColumn(), 0) << "always the row's first column";
    EXPECT_EQ(form->NameCaption().text(), "Gain");
    EXPECT_DOUBLE_EQ(form->Slider().Value(), 0.75);

    const int before = lib.probe().setParameterCalls;
    const int modifiedBefore = modified;
    // One slider change must make exactly one setParameter call with index 3, reread the display,
    // set the property, clear its changed flag and count a modification.
    form->SliderChanged(0.5);
    EXPECT_EQ(lib.probe().setParameterCalls, before + 1) << "the plug-in has it at once";
    EXPECT_EQ(lib.probe().lastSetIndex, 3);
    EXPECT_FLOAT_EQ(effect().getParameter(&effect(), 3), 0.5f);
    EXPECT_EQ(cell(3, 1), "0.5000000") << "the display is read again";
    EXPECT_EQ(form->ValueCaption().text(), "0.5000000");
    SGDoubleProperty& gain = vstProcessor(*c).parameter(3);
    EXPECT_DOUBLE_EQ(gain.value(), 0.5) << "the property, which the document keeps, follows";
    EXPECT_FALSE(gain.testAndClearChanged()) << "pushed, so not pushed again at the next block";
    EXPECT_GT(modified, modifiedBefore) << "a change of the user's";
    EXPECT_EQ(form->presetButton().control().Caption(), "--");
}

TEST_F(VSTEditor, ARefreshedParameterReachesThePluginAtOnce) {
    SGDoubleProperty& gain = vstProcessor(*c).parameter(1);
    gain.setValue(0.125);
    form->selectRow(1);
    // Refreshing property 1 pushes 0.125 to the plug-in straight away and clears the changed flag,
    // so block processing does not send it a second time.
    form->propertyChanged(1, true);
    EXPECT_FLOAT_EQ(effect().getParameter(&effect(), 1), 0.125f);
    EXPECT_FALSE(gain.testAndClearChanged()) << "pushed, so not pushed again at the next block";
    EXPECT_EQ(cell(1, 1), "0.1250000");
    EXPECT_DOUBLE_EQ(form->Slider().Value(), 0.125);

    // The second "Gain" is a parameter of its own, though the names are the same.
    SGDoubleProperty& second = vstProcessor(*c).parameter(3);
    second.setValue(0.0);
    // Refreshing row 3 pushes only index 3: index 1 keeps 0.125, and the slider keeps showing the
    // selected row 1.
    form->propertyChanged(3, true);
    EXPECT_FLOAT_EQ(effect().getParameter(&effect(), 3), 0.0f);
    EXPECT_FLOAT_EQ(effect().getParameter(&effect(), 1), 0.125f);
    EXPECT_EQ(cell(3, 1), "0.0000000");
    EXPECT_DOUBLE_EQ(form->Slider().Value(), 0.125) << "row 1 is still the selected one";
}

TEST_F(VSTEditor, ARightPressOnARowOpensItsParameterMenu) {
    QWidget* viewport = form->Grid().viewport();
    const QRect row2 = form->Grid().visualItemRect(form->Grid().item(2, 0));
    // The close is queued before the press, because the right press opens the menu.
    Later([this] { form->parameterMenu().close(); });
    Press(viewport, row2.center(), Qt::RightButton);
    // The menu remembers the property of the pressed row, 2.
    EXPECT_EQ(form->parameterMenuProperty(), 2);
    // The menu closes before the window goes, not in the next test.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form->parameterMenu().isVisible(); }));
}

TEST_F(VSTEditor, WhatThePluginAutomatesReachesTheRowsAndMarksTheDocument) {
    form->selectRow(1);
    const int before = modified;
    // Automation from the plug-in's side changes only the plug-in; the grid keeps showing 0.5
    // until IdleTick reads the new value.
    lib.automate(effect(), 1, 0.625f);
    EXPECT_EQ(cell(1, 1), "0.5000000") << "the window follows on its idle call";
    form->IdleTick();
    EXPECT_DOUBLE_EQ(vstProcessor(*c).parameter(1).value(), 0.625);
    EXPECT_EQ(cell(1, 1), "0.6250000");
    EXPECT_DOUBLE_EQ(form->Slider().Value(), 0.625);
    EXPECT_GT(modified, before) << "a change of the user's, made in the plug-in";
    EXPECT_EQ(form->presetButton().control().Caption(), "--");
    const int after = modified;
    // A second tick with nothing new must not count another change.
    form->IdleTick();
    EXPECT_EQ(modified, after) << "taken once";
    // Automating 0.625 again only repeats the property's value, so the tick counts no change.
    lib.automate(effect(), 1, 0.625f);
    form->IdleTick();
    EXPECT_EQ(modified, after) << "an echo of the value the property has is no change";
}

// Uses the plain fixture with the "EditorNoOpen" plug-in, which reports an editor of its own. The
// form must keep the parameter grid, show the note and the switch button, and never send
// effEditGetRect or effEditOpen.
TEST_F(EditorTest, WithoutX11APluginsOwnEditorLeavesTheGenericOneWithANote) {
    FixtureLibrary lib("EditorNoOpen");
    ASSERT_TRUE(lib.loaded());
    VSTContraptionMaker maker("EditorNoOpen", fixturePath("EditorNoOpen"));
    std::unique_ptr<VTContraption> c = maker.create({});
    ASSERT_NE(c, nullptr);
    c->showEditor();
    auto* form = dynamic_cast<TVSTContraptionForm*>(c->formState().editorWindow());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->HasPluginEditor());
    EXPECT_FALSE(form->ShowsPluginEditor());
    EXPECT_EQ(form->Note(),
              "The plug-in's own editor needs an X11 display; its parameters are shown.");
    EXPECT_TRUE(form->SwitchButton().isVisible());
    EXPECT_EQ(lib.count(VSTABI::effEditGetRect), 0);
    EXPECT_EQ(lib.count(VSTABI::effEditOpen), 0);
}

// The "Replacing" plug-in reports no editor of its own, so the form has neither a switch nor a
// note.
TEST_F(VSTEditor, APluginWithoutAnEditorHasNoSwitch) {
    EXPECT_FALSE(form->HasPluginEditor());
    EXPECT_FALSE(form->SwitchButton().isVisible());
    EXPECT_TRUE(form->Note().isEmpty());
}

}  // namespace
}  // namespace vantrel::test
