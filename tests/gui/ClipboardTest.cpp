// SPDX-License-Identifier: GPL-3.0-or-later
// Contraptions through the clipboard as patch text, and the Edit menu's enabling.
#include <QLineEdit>

#include "GuiFixture.h"
#include "app/gui/VTPatchClipboard.h"
#include "editors/VTPropertiesPane.h"

namespace vantrel::test {
namespace {

class Clipboard : public MainFormTest {
protected:
    // Each test starts from the base fixture's setup followed by make.
    void SetUp() override {
        MainFormTest::SetUp();
        make();
    }
    // The KDTextClipboard that current returns; tests set and read its text directly.
    KDTextClipboard& clip() { return KDTextClipboard::current(); }
    // Replaces the selection with exactly the nodes of the given contraptions.
    void selectOnly(std::initializer_list<VTContraption*> cs) {
        panel().ClearSelection();
        for (VTContraption* c : cs) panel().AddToSelection(nodeOf(c));
    }
    // Captions of the selected nodes in selection order, for comparing with contraption names.
    std::vector<std::string> selectedNames() {
        std::vector<std::string> out;
        for (int i = 0; i < panel().SelectedNodeCount(); ++i)
            out.push_back(panel().SelectedNode(i)->Caption());
        return out;
    }
};

TEST_F(Clipboard, PatchTextNeedsMoreThanTheSectionLine) {
    struct Case {
        std::string text;
        bool patch;
    };
    const Case cases[] = {
        {"contraptions:", false},
        {"contraptions:\n", true},
        {"contraptions:x", true},
        {"Contraptions:\n", false},
        {" contraptions:\n", false},
        {"preset: TestGen { 1 }", false},
        {"", false},
    };
    // The text check and the clipboard check must agree on each row: the lower-case section line
    // must start the text and be followed by at least one more character; an empty string is not
    // patch text.
    for (const Case& c : cases) {
        EXPECT_EQ(VTPatchClipboard::IsPatchText(c.text), c.patch) << c.text;
        clip().setText(c.text);
        EXPECT_EQ(VTPatchClipboard::ClipboardHasPatch(clip()), c.patch) << c.text;
    }
}

TEST_F(Clipboard, CopyWritesTheSelectionRelativeToItsCorner) {
    VTContraption* a = addFromMenu("TestGen", 40, 60);
    VTContraption* b = addFromMenu("TestGen", 100, 50);
    selectOnly({a, b});
    focusPatcher();
    // a at (40,60) and b at (100,50) have their corner at (40,50); the copy writes each position
    // from that corner, so a becomes (0,10) and b (60,0), and the paste origin is set 25 pixels
    // past the corner, at (65,75).
    form->EditCopy();
    const std::string text = clip().text();
    // rfind from 0 checks that the text starts with the section line and the first contraption.
    EXPECT_EQ(text.rfind("contraptions:\n\tTestGen\tTestGen_1\t", 0), 0u) << text;
    EXPECT_NE(text.find("\n\tTestGen\tTestGen_2\t"), std::string::npos);
    // The connections section is there and empty, followed by end.
    EXPECT_NE(text.find("\nconnections:\nend\n"), std::string::npos);
    EXPECT_EQ(a->nodePosition(), std::make_pair(0, 10));
    EXPECT_EQ(b->nodePosition(), std::make_pair(60, 0));
    EXPECT_EQ(form->PatchClipboard().OriginX(), 40 + 25);
    EXPECT_EQ(form->PatchClipboard().OriginY(), 50 + 25);
}

TEST_F(Clipboard, CopyAndPasteMakesTheNextNameTwentyFivePixelsOnAndSelectsIt) {
    VTContraption* a = addFromMenu("TestGen", 40, 60);
    selectOnly({a});
    focusPatcher();
    form->EditCopy();
    // Device updates counted before the paste.
    const int updates = engine.deviceUpdates;
    // Pasted at the origin the copy set, 25 pixels right and down of a's corner: (65,85).
    form->EditPaste();
    ASSERT_EQ(doc().ContraptionCount(), 2);
    VTContraption* copy = doc().ContraptionAt(1);
    // TestGen_1 is taken, so the copy gets the next name.
    EXPECT_EQ(copy->name(), "TestGen_2");
    EXPECT_EQ(nodeOf(copy)->Left(), 65);
    EXPECT_EQ(nodeOf(copy)->Top(), 85);
    EXPECT_EQ(selectedNames(), std::vector<std::string>{"TestGen_2"});
    // One paste makes one device update.
    EXPECT_EQ(engine.deviceUpdates, updates + 1);
}

TEST_F(Clipboard, CutAndPasteBringsBackTheNameAndThePlace) {
    VTContraption* a = addFromMenu("TestGen", 40, 60);
    addFromMenu("TestGen", 200, 60);
    selectOnly({a});
    focusPatcher();
    // Cut takes TestGen_1 out of the document and its node off the panel.
    form->EditCut();
    EXPECT_EQ(doc().FindContraption("TestGen_1"), nullptr);
    EXPECT_EQ(panel().NodeCount(), 1);
    // The freed name comes back, and the node returns to its place with no 25-pixel step.
    form->EditPaste();
    VTContraption* back = doc().FindContraption("TestGen_1");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(nodeOf(back)->Left(), 40);
    EXPECT_EQ(nodeOf(back)->Top(), 60);
}

// Whether a node shows whole in the patcher's view, with its port tabs.
bool inView(KDPatcherPanel& panel, const KDPatcherNode* node) {
    // Inflated by 5 vertically so the port tabs count as part of the node.
    const KDRect r = node->BoundsRect().Inflated(0, 5);
    return r.left >= 0 && r.top >= 0 && r.right <= panel.Width() && r.bottom <= panel.Height();
}

TEST_F(Clipboard, APasteOutOfViewScrollsTheViewAndMovesNoNode) {
    VTContraption* a = addFromMenu("TestGen", 40, 60);
    VTContraption* b = addFromMenu("TestGen", 90, 140);
    selectOnly({a});
    focusPatcher();
    form->EditCopy();
    // The paste point moves far past the edge of the view.
    form->PatchClipboard().SetOrigin(3000, 2000);
    form->EditPaste();
    ASSERT_EQ(doc().ContraptionCount(), 3);
    VTContraption* copy = doc().ContraptionAt(2);
    // The view scrolls to show the copy instead of the copy being moved.
    EXPECT_TRUE(inView(panel(), nodeOf(copy)))
        << nodeOf(copy)->Left() << ", " << nodeOf(copy)->Top();
    EXPECT_NE(panel().ScrollOrigin(), KDPoint{}) << "the view moved";
    // The nodes stand where they stood towards each other, and the document keeps every place.
    EXPECT_EQ(nodeOf(copy)->Left() - nodeOf(a)->Left(), 3000 - 40);
    EXPECT_EQ(nodeOf(copy)->Top() - nodeOf(a)->Top(), 2000 - 60);
    // StoreNodePositions writes the panel's places back in document terms, without the scroll
    // offset.
    form->StoreNodePositions();
    EXPECT_EQ(a->nodePosition(), std::make_pair(40, 60));
    EXPECT_EQ(b->nodePosition(), std::make_pair(90, 140));
    EXPECT_EQ(copy->nodePosition(), std::make_pair(3000, 2000));
    const std::string pasted = doc().WriteText();

    // The history puts things back where they were, in the view as it is.
    form->EditUndo();
    form->EditRedo();
    // Redo rebuilds the same document text, character for character.
    EXPECT_EQ(doc().WriteText(), pasted);
    // The contraption is looked up again at index 2 after undo and redo rather than through the
    // earlier pointer.
    copy = doc().ContraptionAt(2);
    EXPECT_TRUE(inView(panel(), nodeOf(copy)));
    EXPECT_EQ(nodeOf(copy)->Left() - nodeOf(a)->Left(), 3000 - 40);

    // A node moved in the scrolled view is kept where it was dropped, in the document's terms.
    const KDPoint origin = panel().ScrollOrigin();
    panel().ClearSelection();
    // Grabbed 5 right and 12 down of the node's corner, inside its body.
    const int x = nodeOf(copy)->Left() + 5, y = nodeOf(copy)->Top() + 12;
    // Press, drag by (10,20) and release: a move in view coordinates that must land at (3010,2020)
    // in the document.
    panel().MouseDown({x, y, KDMouseButton::Left, ssLeft});
    panel().MouseMove({x + 10, y + 20, KDMouseButton::None, ssLeft});
    panel().MouseUp({x + 10, y + 20, KDMouseButton::Left, ssNone});
    EXPECT_EQ(copy->nodePosition(), std::make_pair(3010, 2020));
    // Dragging a node does not scroll the view.
    EXPECT_EQ(panel().ScrollOrigin(), origin);

    // A new document is shown from its own origin.
    dialogs->saveAnswers.push_back(FakeDialogs::Answer::No);
    form->FileNew();
    EXPECT_EQ(panel().ScrollOrigin(), KDPoint{});
}

TEST_F(Clipboard, ANodeInsertedAtTheViewsEdgeIsScrolledIntoView) {
    VTContraption* a = addFromMenu("TestGen", 40, 60);
    // 10 and 8 pixels inside the view's bottom-right corner, too near the edge for a new node to
    // show whole.
    const KDPoint edge{panel().Width() - 10, panel().Height() - 8};
    VTContraption* c = addFromMenu("M2Mixer", edge.x, edge.y);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(inView(panel(), nodeOf(c)));
    form->StoreNodePositions();
    // The view scrolls for it, but the stored place is the press point.
    EXPECT_EQ(c->nodePosition(), std::make_pair(edge.x, edge.y)) << "where the press was";
    EXPECT_EQ(a->nodePosition(), std::make_pair(40, 60));
}

TEST_F(Clipboard, ThreePastesFanOutBy25Pixels) {
    VTContraption* a = addFromMenu("TestGen", 40, 60);
    selectOnly({a});
    focusPatcher();
    form->EditCopy();
    // Each paste moves the origin another 25 pixels, so the i-th copy stands at (40 + 25i, 60 +
    // 25i).
    for (int i = 1; i <= 3; ++i) {
        form->EditPaste();
        VTContraption* c = doc().ContraptionAt(doc().ContraptionCount() - 1);
        EXPECT_EQ(nodeOf(c)->Left(), 40 + 25 * i) << i;
        EXPECT_EQ(nodeOf(c)->Top(), 60 + 25 * i) << i;
    }
}

TEST_F(Clipboard, OnlyConnectionsAmongTheCopiesAreCopiedAndTheyJoinTheCopies) {
    VTContraption* gen = addFromMenu("TestGen", 20, 20);
    VTContraption* mixer = addFromMenu("M2Mixer", 20, 120);
    VTContraption* lone = addFromMenu("TestGen", 200, 20);
    VTContraption* out = addFromMenu("SoundOut", 20, 220);
    ASSERT_TRUE(gen && mixer && lone && out);
    // Outlet 0 to inlet 0 by dragging between the nodes.
    drag(nodeOf(gen), 0, nodeOf(mixer), 0);
    drag(nodeOf(mixer), 0, nodeOf(out), 0);
    ASSERT_EQ(panel().ConnectionCount(), 2);
    selectOnly({gen, mixer, lone});
    focusPatcher();
    form->EditCopy();
    const std::string text = clip().text();
    // From the connections section to the end of the text.
    const std::string connections = text.substr(text.find("connections:\n"));
    // Only gen→mixer lies inside the selection; mixer→out leaves it and lone has none, so there is
    // one line, written with the originals' names.
    EXPECT_EQ(connections, "connections:\n\tTestGen_1\t0\t" + mixer->name() + "\t0\nend\n");

    form->EditPaste();
    // Four originals and three copies after them, gen's copy at index 4 and mixer's at 5.
    ASSERT_EQ(doc().ContraptionCount(), 7);
    VTContraption* genCopy = doc().ContraptionAt(4);
    VTContraption* mixerCopy = doc().ContraptionAt(5);
    // TestGen_1 and TestGen_2 are in use, so gen's copy is TestGen_3.
    EXPECT_EQ(genCopy->name(), "TestGen_3");
    ASSERT_EQ(mixerCopy->connectionCount(), 1);
    // The copied wire joins the copies, not the originals.
    EXPECT_EQ(mixerCopy->connection(0).source, genCopy);
    EXPECT_EQ(mixer->connectionCount(), 1) << "the original keeps its one wire";
    // The two original wires plus the copied one; the three pasted nodes are what is now selected.
    EXPECT_EQ(panel().ConnectionCount(), 3);
    EXPECT_EQ(panel().SelectedNodeCount(), 3);
}

TEST_F(Clipboard, UnknownMakersAndUnfinishedTextAreSkipped) {
    focusPatcher();
    // A maker nothing knows, then a line cut short after the name.
    clip().setText("contraptions:\n\tNoSuchKind\tX_1\t{ }\t\n\tTestGen\tTestGen_9\t");
    form->EditPaste();
    // At most the TestGen line is made; the unknown kind is not.
    EXPECT_LE(doc().ContraptionCount(), 1);
    // An unknown section and a connection to a contraption that does not exist do not stop the
    // known contraption from being made.
    clip().setText(
        "contraptions:\n\tTestGen\tTestGen_1\t{ 0, 1, 440 }\t{ }\t0\t0\t0\t0\t5\t5\t\n"
        "weird:\n\tstuff\nconnections:\n\tTestGen_1\t0\tNobody\t0\n");
    form->EditPaste();
    EXPECT_NE(doc().FindContraption("TestGen_1"), nullptr);
}

TEST_F(Clipboard, EditEnablingFollowsTheFocusAndTheSelection) {
    VTContraption* gen = addFromMenu("TestGen", 20, 20);
    focusPatcher();
    panel().ClearSelection();
    // Plain words are not patch text, so Paste stays off.
    clip().setText("plain words");
    form->UpdateEditControls();
    // Actions are looked up by menu caption with its mnemonic, or by toolbar button name.
    EXPECT_FALSE(form->MenuAction("Cu&t")->isEnabled());
    EXPECT_FALSE(form->ButtonAction("Copy")->isEnabled());
    EXPECT_FALSE(form->MenuAction("Cle&ar")->isEnabled());
    EXPECT_FALSE(form->MenuAction("&Paste")->isEnabled());
    // Select All needs only nodes in the panel, not a selection.
    EXPECT_TRUE(form->MenuAction("Select A&ll")->isEnabled());
    form->MenuAction("Select A&ll")->trigger();
    EXPECT_EQ(panel().SelectedNodeCount(), 1);
    EXPECT_TRUE(form->MenuAction("Cu&t")->isEnabled());
    EXPECT_TRUE(form->MenuAction("&Copy")->isEnabled());
    EXPECT_TRUE(form->MenuAction("Cle&ar")->isEnabled());
    form->EditCopy();
    // The copy put patch text on the clipboard, which turns Paste on.
    EXPECT_TRUE(form->MenuAction("&Paste")->isEnabled());
    EXPECT_TRUE(form->ButtonAction("Paste")->isEnabled());
    // Making the contraption is a step of the history; copying is none.
    EXPECT_TRUE(form->ButtonAction("Undo")->isEnabled());
    // The undo caption names the step and the contraption it made.
    EXPECT_EQ(form->UndoAction()->text(), "&Undo New " + QString::fromStdString(gen->name()));
}

TEST_F(Clipboard, AFocusedTextFieldGetsTheTextCommandsEvenForPatchText) {
    // A line edit in the properties pane takes the focus from the patcher.
    auto* field = new QLineEdit(form->PropertiesPane().content());
    field->show();
    field->setFocus();
    settle();
    clip().setText("contraptions:\n\tTestGen\tTestGen_1\t\nend\n");
    form->UpdateEditControls();
    // With a text field focused Paste is on for any text, and Copy is off while the field has
    // nothing selected.
    EXPECT_TRUE(form->MenuAction("&Paste")->isEnabled());
    EXPECT_FALSE(form->MenuAction("&Copy")->isEnabled());
    form->EditPaste();
    // The patch text went into the field as plain text; the document gained nothing.
    EXPECT_EQ(doc().ContraptionCount(), 0);
    EXPECT_TRUE(field->text().startsWith("contraptions:"));
    // Undo now follows the field's own edits.
    EXPECT_TRUE(form->MenuAction("&Undo")->isEnabled());
    form->EditSelectAll();
    EXPECT_TRUE(form->MenuAction("Cle&ar")->isEnabled());
    form->EditClear();
    EXPECT_TRUE(field->text().isEmpty());
    form->EditUndo();
    EXPECT_FALSE(field->text().isEmpty()) << "clearing is an undoable edit";
}

}  // namespace
}  // namespace vantrel::test

namespace vantrel::test {
namespace {

TEST_F(Clipboard, ClearAndSelectAllReachAFocusedNumberField) {
    form->TempoWidget().setFocus();
    settle();
    ASSERT_EQ(form->focusWidget(), &form->TempoWidget()) << "in view at the first width";
    form->EditSelectAll();
    // Select All selects the field's text, not the patch.
    EXPECT_TRUE(form->TempoEdit().AllSelected());
    EXPECT_TRUE(form->MenuAction("Cle&ar")->isEnabled());
    form->EditClear();
    EXPECT_TRUE(form->TempoEdit().Text().empty());
    // Clear empties the field and leaves the patch as it was.
    EXPECT_EQ(doc().ContraptionCount(), 0);
}

TEST_F(Clipboard, CutCopyAndPasteReachAFocusedNumberField) {
    form->TempoWidget().setFocus();
    settle();
    ASSERT_EQ(form->focusWidget(), &form->TempoWidget());
    KDNumberEdit& tempo = form->TempoEdit();
    // The text before the edits, to compare the clipboard and the field with.
    const std::string shown = tempo.Text();
    form->EditSelectAll();
    form->UpdateEditControls();
    EXPECT_TRUE(form->MenuAction("Cu&t")->isEnabled());
    EXPECT_TRUE(form->MenuAction("&Copy")->isEnabled());
    // Copy puts the field's text on the clipboard and leaves it in the field.
    form->EditCopy();
    EXPECT_EQ(KDTextClipboard::current().text(), shown);
    EXPECT_EQ(tempo.Text(), shown) << "copying leaves the field";
    // Cut empties the field and leaves its text on the clipboard.
    form->EditCut();
    EXPECT_TRUE(tempo.Text().empty());
    EXPECT_EQ(KDTextClipboard::current().text(), shown);

    KDTextClipboard::current().setText("9x5");
    form->UpdateEditControls();
    EXPECT_TRUE(form->MenuAction("&Paste")->isEnabled());
    // Pasting drops the x and keeps 9 and 5, and the document's tempo takes the pasted value.
    form->EditPaste();
    EXPECT_EQ(tempo.Text(), "95") << "as if typed: what a number field does not take is left out";
    EXPECT_DOUBLE_EQ(doc().Tempo(), 95.0);
    EXPECT_EQ(doc().ContraptionCount(), 0) << "nothing was pasted into the patch";
}

}  // namespace
}  // namespace vantrel::test
