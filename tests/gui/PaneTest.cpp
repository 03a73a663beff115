// SPDX-License-Identifier: GPL-3.0-or-later
// The patcher and properties panes: the two commands, the width rule, the resize rule and the
// layout sections of a document.
#include "GuiFixture.h"
#include "ui/KDWinSplit.h"
#include "ui/qt/KDQtWinSplit.h"

namespace vantrel::test {
namespace {

// Fixture that builds and lays out a main window before each test; client() is the width the two
// panes and the 6-pixel splitter share, 706 at the window's starting size, and properties() gives
// the properties pane as a QWidget so its x and width can be checked.
class Panes : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        make();
    }
    int client() const { return form->ClientWidth(); }
    QWidget& properties() const { return reinterpret_cast<QWidget&>(form->PropertiesPane()); }
};

TEST_F(Panes, StartWithBothPanesThePatcherTakingTwoThirds) {
    EXPECT_EQ(client(), 706);
    EXPECT_TRUE(form->PatcherPaneShown());
    EXPECT_TRUE(form->PropertiesPaneShown());
    // The default share uses integer division: 706 * 2 / 3 = 470, so the properties pane starts
    // after the splitter, at 470 + 6 = 476.
    EXPECT_EQ(form->PatcherWidth(), 706 * 2 / 3);
    EXPECT_EQ(form->PatcherPane().width(), 706 * 2 / 3);
    EXPECT_EQ(form->Splitter().width(), 6) << "a bar wide enough to find";
    EXPECT_EQ(properties().x(), 706 * 2 / 3 + 6);
    // The splitter keeps at least 30 pixels on each side: the patcher can be no narrower than 30
    // and no wider than 706 - 30 = 676.
    EXPECT_EQ(form->Splitter().control().MinTargetSize(), 30);
    EXPECT_EQ(form->Splitter().control().MaxTargetSize(), 706 - 30);

    // Until a width is chosen, the share follows the window (a first start maximises it).
    form->resize(form->width() + 300, form->height());
    // Widened by 300, the client is 1006, and the share no one has chosen becomes 1006 * 2 / 3 =
    // 670.
    settle();
    EXPECT_EQ(form->PatcherWidth(), 1006 * 2 / 3);
    // A width set here counts as chosen, so the next resize keeps 400 instead of recomputing two
    // thirds.
    form->SetPatcherWidth(400);
    form->resize(form->width() + 100, form->height());
    settle();
    EXPECT_EQ(form->PatcherWidth(), 400) << "a chosen width stays";
}

TEST_F(Panes, HidingThePropertiesPaneLetsThePatcherFillTheWindow) {
    // The command toggles the pane; hidden, the splitter hides with it and the patcher takes the
    // whole client width.
    form->PropertiesPaneCommand();
    settle();
    EXPECT_FALSE(form->PropertiesPaneShown());
    EXPECT_TRUE(form->Splitter().isHidden());
    EXPECT_EQ(form->PatcherPane().width(), client());
    // Shown again: a pane as wide as the window less 30 or more becomes half of it.
    form->PropertiesPaneCommand();
    settle();
    EXPECT_EQ(form->PatcherWidth(), 706 / 2);
    EXPECT_FALSE(form->Splitter().isHidden());
    // The bar sits right after the patcher pane.
    EXPECT_EQ(form->Splitter().x(), form->PatcherPane().x() + form->PatcherPane().width());
}

// Both commands are toggles; with both panes off, showing the patcher alone lets it fill the
// client.
TEST_F(Panes, WithoutPanesShowingThePatcherMakesItFillTheWindow) {
    form->PatcherPaneCommand();
    EXPECT_FALSE(form->PatcherPaneShown());
    EXPECT_TRUE(form->Splitter().isHidden());
    form->PropertiesPaneCommand();
    EXPECT_FALSE(form->PatcherPaneShown());
    EXPECT_FALSE(form->PropertiesPaneShown());
    form->PatcherPaneCommand();
    settle();
    EXPECT_TRUE(form->PatcherPaneShown());
    EXPECT_EQ(form->PatcherPane().width(), client());
    // The menu's check marks are refreshed from the panes' state only by UpdateViewMenu, so the
    // test calls it before reading them.
    form->UpdateViewMenu();
    EXPECT_TRUE(form->MenuAction("&Patcher Pane")->isChecked());
    EXPECT_FALSE(form->MenuAction("P&roperties Pane")->isChecked());
}

TEST_F(Panes, ShrinkingTheWindowShrinksBothPanesInProportion) {
    form->SetPatcherWidth(300);
    settle();
    form->resize(353, form->height());
    settle();
    ASSERT_EQ(client(), 353);
    EXPECT_EQ(form->PatcherWidth(), 150) << "353 * 300 / 706";
    // The properties pane takes what is left after the bar: 353 - 150 - 6 = 197; the largest size
    // follows the client too.
    EXPECT_EQ(properties().width(), 353 - 150 - 6);
    EXPECT_EQ(form->Splitter().control().MaxTargetSize(), 353 - 30);

    // A wide patcher pane is held to the window's width less 30.
    form->resize(706, form->height());
    settle();
    form->SetPatcherWidth(670);
    settle();
    form->resize(400, form->height());
    settle();
    ASSERT_EQ(client(), 400);
    // The proportional 379 is over the new limit 400 - 30 = 370 and is held there, leaving 400 -
    // 370 - 6 = 24 for the properties pane.
    EXPECT_EQ(form->PatcherWidth(), 370) << "not 400 * 670 / 706 = 379";
    EXPECT_EQ(properties().width(), 400 - 370 - 6);
}

// A document carries a "splitter:" section with the patcher width and a "visual1:" section with
// the width and the two shown flags, patcher first; opening holds a stored width to the splitter's
// limit.
TEST_F(Panes, TheDocumentKeepsTheLayoutWithinTheWindowsLimit) {
    form->SetPatcherWidth(250);
    form->PropertiesPaneCommand();
    const std::string file = path("layout.vtx");
    dialogs->savePaths = {file};
    form->FileSaveAs();
    const std::string text = read(file);
    // Hiding the properties pane leaves the patcher at the full 706, which both sections record,
    // followed by the flags 1 (patcher shown) and 0 (properties hidden).
    EXPECT_NE(text.find("splitter:\n\t706\nvisual1:\n\t706\n\t1\n\t0\n"), std::string::npos)
        << text;

    form->PropertiesPaneCommand();
    form->SetPatcherWidth(100);
    // With both sections present, visual1's width 260 is the one taken, not the splitter's 5000.
    write(file,
          ".vtx 0.6\nsplitter:\n\t5000\nvisual1:\n\t260\n\t1\n\t1\ncontraptions:\n"
          "connections:\ncontrollers:\nend\n");
    ASSERT_TRUE(form->OpenPath(file));
    settle();
    EXPECT_TRUE(form->PatcherPaneShown());
    EXPECT_TRUE(form->PropertiesPaneShown());
    EXPECT_EQ(form->PatcherWidth(), 260);

    // With only a splitter section, its 5000 is held to 706 - 30 = 676.
    write(file, ".vtx 0.6\nsplitter:\n\t5000\ncontraptions:\nconnections:\ncontrollers:\nend\n");
    ASSERT_TRUE(form->OpenPath(file));
    EXPECT_EQ(form->PatcherWidth(), 706 - 30) << "limited to the splitter's largest size";

    // A patcher flag of 0 with a properties flag of 1 opens the document with the patcher pane
    // hidden.
    write(file,
          ".vtx 0.6\nvisual1:\n\t200\n\t0\n\t1\ncontraptions:\nconnections:\ncontrollers:\n"
          "end\n");
    ASSERT_TRUE(form->OpenPath(file));
    EXPECT_FALSE(form->PatcherPaneShown());
    EXPECT_TRUE(form->PropertiesPaneShown());
}

}  // namespace
}  // namespace vantrel::test

namespace vantrel::test {
namespace {

// Pressing at x 1 and releasing at 101 moves the bar 100 pixels, from 470 to 570; the properties
// pane gets 706 - 570 - 6 = 130.
TEST_F(Panes, DraggingTheSplitterMovesBothPanesWithinItsLimits) {
    KDWinSplit& split = form->Splitter().control();
    split.MouseDown({1, 50, KDMouseButton::Left, ssLeft});
    split.MouseMove({101, 50, KDMouseButton::None, ssLeft});
    split.MouseUp({101, 50, KDMouseButton::Left, ssNone});
    settle();
    const int dragged = 706 * 2 / 3 + 100;
    EXPECT_EQ(form->PatcherWidth(), dragged);
    EXPECT_EQ(form->Splitter().x(), dragged);
    EXPECT_EQ(properties().x(), dragged + 6);
    EXPECT_EQ(properties().width(), 706 - dragged - 6);
    form->resize(form->width() - 20, form->height());
    settle();
    // A dragged width counts as chosen, so 20 pixels narrower scales it to about 570 * 686 / 706 =
    // 553, not the two-thirds share (706 - 20) * 2 / 3 = 457.
    EXPECT_LT(form->PatcherWidth(), dragged) << "shrunk in proportion, no longer two thirds";
    EXPECT_NE(form->PatcherWidth(), (706 - 20) * 2 / 3);
    // Widening back brings the client to 706 again before the second drag.
    form->resize(form->width() + 20, form->height());
    settle();

    // The move that would bring the patcher exactly to 30 from its present width; the later move
    // to -1000 asks for far less, and the control stops at its smallest target size.
    const int smallest = 1 + 30 - form->PatcherWidth();
    split.MouseDown({1, 50, KDMouseButton::Left, ssLeft});
    split.MouseMove({smallest, 50, KDMouseButton::None, ssLeft});
    split.MouseMove({-1000, 50, KDMouseButton::None, ssLeft});
    split.MouseUp({-1000, 50, KDMouseButton::Left, ssNone});
    settle();
    EXPECT_EQ(form->PatcherWidth(), 30) << "the smallest target size";
    EXPECT_EQ(form->PatcherPane().width(), 30);
}

}  // namespace
}  // namespace vantrel::test
