// SPDX-License-Identifier: GPL-3.0-or-later
// Edit › Undo and Redo over the patcher's edits: each step gives back the document's text as
// it was, the captions name the step, and the modified marker follows the saved step.
#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <chrono>
#include <sstream>

#include "GuiFixture.h"
#include "document/VTPatchEdits.h"
#include "editors/TContraptionForm.h"
#include "editors/VTPropertiesPane.h"
#include "params/SGPropertyTable.h"

namespace vantrel::test {
namespace {

// The form is built in SetUp, so each undo test starts with an empty patch and history.
class UndoCommands : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        make();
    }

    // A press on the node's middle, dragged by (dx, dy) in two moves, and released.
    void moveNode(KDPatcherNode* node, int dx, int dy) {
        // The grab point is the node's centre, and integer division rounds it down for odd sizes.
        const int x = (node->Left() + node->Right()) / 2;
        const int y = (node->Top() + node->Bottom()) / 2;
        panel().MouseDown({x, y, KDMouseButton::Left, ssLeft});
        // The half-way move makes the drag pass through an intermediate point before it reaches
        // the end.
        panel().MouseMove({x + dx / 2, y + dy / 2, KDMouseButton::None, ssLeft});
        panel().MouseMove({x + dx, y + dy, KDMouseButton::None, ssLeft});
        panel().MouseUp({x + dx, y + dy, KDMouseButton::Left, ssNone});
    }

    // Captions keep their ampersand, so they compare as "&Undo ..." and "&Redo ...".
    std::string undoCaption() const { return form->UndoAction()->text().toStdString(); }
    std::string redoCaption() const { return form->RedoAction()->text().toStdString(); }
};

TEST_F(UndoCommands, EveryPatcherEditUndoesAndRedoesToTheSameText) {
    EXPECT_FALSE(form->UndoAction()->isEnabled());
    EXPECT_FALSE(form->RedoAction()->isEnabled());
    // texts[0] is the empty document. Each step appends the text after the edit, so texts always
    // holds one more entry than captions.
    std::vector<std::string> texts{doc().WriteText()};
    std::vector<std::string> captions;
    auto step = [&](const std::string& caption) {
        texts.push_back(doc().WriteText());
        captions.push_back(caption);
        EXPECT_EQ(undoCaption(), caption);
        EXPECT_TRUE(form->ButtonAction("Undo")->isEnabled());
    };

    VTContraption* gen = addFromMenu("TestGen", 40, 40);
    ASSERT_NE(gen, nullptr);
    step("&Undo New TestGen_1");
    VTContraption* out = addFromMenu("SoundOut", 40, 160);
    ASSERT_NE(out, nullptr);
    step("&Undo New SoundOut");
    drag(nodeOf(gen), 0, nodeOf(out), 1);
    ASSERT_EQ(out->connectionCount(), 1);
    step("&Undo Connect");
    moveNode(nodeOf(gen), 30, 20);
    // The node was placed at 40, so a drag of 30 to the right puts its left edge at 70.
    EXPECT_EQ(nodeOf(gen)->Left(), 70);
    step("&Undo Move");
    form->SetTempo(133.5);
    step("&Undo Tempo Change");

    focusPatcher();
    panel().ClearSelection();
    panel().AddToSelection(nodeOf(gen));
    panel().AddToSelection(nodeOf(out));
    form->EditCut();
    ASSERT_EQ(doc().ContraptionCount(), 0);
    step("&Undo Cut");
    form->EditPaste();
    ASSERT_EQ(doc().ContraptionCount(), 2);
    step("&Undo Paste");
    panel().ClearSelection();
    // Pasted contraptions keep their names, so TestGen_1 can be found again after the cut and
    // paste.
    panel().AddToSelection(nodeOf(doc().FindContraption("TestGen_1")));
    form->EditClear();
    step("&Undo Delete");
    EXPECT_EQ(doc().FindContraption("TestGen_1"), nullptr);

    // Undoing from the newest step must restore texts[k-1]. The redo caption swaps the
    // five-character "&Undo" prefix for "&Redo", so "&Undo Move" becomes "&Redo Move".
    for (std::size_t k = texts.size() - 1; k > 0; --k) {
        form->UndoAction()->trigger();
        ASSERT_EQ(doc().WriteText(), texts[k - 1]) << "undo of " << captions[k - 1];
        EXPECT_EQ(redoCaption(), "&Redo" + captions[k - 1].substr(5));
        EXPECT_EQ(panel().NodeCount(), doc().ContraptionCount());
    }
    EXPECT_FALSE(form->UndoAction()->isEnabled());
    EXPECT_EQ(undoCaption(), "&Undo");
    for (std::size_t k = 1; k < texts.size(); ++k) {
        form->RedoAction()->trigger();
        ASSERT_EQ(doc().WriteText(), texts[k]) << "redo of " << captions[k - 1];
    }
    EXPECT_FALSE(form->RedoAction()->isEnabled());
    // The wire came back with the contraptions, on the patcher too.
    form->UndoAction()->trigger();
    EXPECT_EQ(panel().ConnectionCount(), 1);
}

TEST_F(UndoCommands, ShortcutsAndTheToolbarButton) {
    EXPECT_EQ(form->UndoAction()->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_TRUE(form->RedoAction()->shortcuts().contains(QKeySequence("Ctrl+Y")));
    EXPECT_TRUE(form->RedoAction()->shortcuts().contains(QKeySequence("Ctrl+Shift+Z")));
    ASSERT_NE(addFromMenu("TestGen", 10, 10), nullptr);
    form->ButtonAction("Undo")->trigger();
    EXPECT_EQ(doc().ContraptionCount(), 0);
    EXPECT_FALSE(form->ButtonAction("Undo")->isEnabled());
    EXPECT_TRUE(form->ButtonAction("Redo")->isEnabled());
    form->ButtonAction("Redo")->trigger();
    EXPECT_EQ(doc().ContraptionCount(), 1);
    EXPECT_EQ(panel().NodeCount(), 1);
}

// The saved step is the one right after the add. Undoing the tempo change back to it clears the
// modified marker, and stepping before or after it sets the marker again. Revert is disabled while
// the document is unmodified.
TEST_F(UndoCommands, TheModifiedMarkerFollowsTheSavedStep) {
    ASSERT_NE(addFromMenu("TestGen", 10, 10), nullptr);
    dialogs->savePaths.push_back(path("saved.vtx"));
    form->FileSave();
    ASSERT_FALSE(doc().IsModified());
    form->SetTempo(90);
    EXPECT_TRUE(doc().IsModified());
    form->EditUndo();
    EXPECT_FALSE(doc().IsModified());
    form->UpdateFileCommandState();
    EXPECT_FALSE(form->MenuAction("Revert")->isEnabled());
    form->EditUndo();
    EXPECT_TRUE(doc().IsModified());
    form->EditRedo();
    EXPECT_FALSE(doc().IsModified());
    form->EditRedo();
    EXPECT_TRUE(doc().IsModified());

    // New empties the history.
    dialogs->saveAnswers.push_back(FakeDialogs::Answer::No);
    form->FileNew();
    EXPECT_FALSE(form->UndoAction()->isEnabled());
    EXPECT_FALSE(form->RedoAction()->isEnabled());
}

// While a focused line edit has its own undo, the caption is the plain "&Undo", and EditUndo takes
// back the field's typing without touching the patch.
TEST_F(UndoCommands, AFocusedTextFieldKeepsItsOwnUndo) {
    ASSERT_NE(addFromMenu("TestGen", 10, 10), nullptr);
    auto* field = new QLineEdit(form->PropertiesPane().content());
    field->show();
    field->setFocus();
    settle();
    field->insert("abc");
    form->UpdateEditControls();
    EXPECT_EQ(undoCaption(), "&Undo");
    form->EditUndo();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(doc().ContraptionCount(), 1);
    // With nothing left to take back in the field, the patch's step is next.
    form->UpdateEditControls();
    EXPECT_EQ(undoCaption(), "&Undo New TestGen_1");
    form->EditUndo();
    EXPECT_EQ(doc().ContraptionCount(), 0);
}

TEST_F(UndoCommands, AFocusedNumberFieldUndoesItsTypingFirst) {
    ASSERT_NE(addFromMenu("TestGen", 10, 10), nullptr);
    // One instant for the whole test: the tempo's changes merge however slow the machine.
    doc().Edits().History().setClock([] { return std::chrono::steady_clock::time_point{}; });
    KDNumberEdit& tempo = form->TempoEdit();
    form->TempoWidget().setFocus();
    settle();
    tempo.KeyDown({KDKey::Character, U'a', ssCtrl});
    tempo.TypeText("90");
    EXPECT_EQ(doc().Tempo(), 90.0);
    form->UpdateEditControls();
    EXPECT_EQ(undoCaption(), "&Undo");
    // The first undo takes back the field's last keystroke and leaves "9". The second restores the
    // tempo from before the typing, 120, and leaves no history step for it.
    form->EditUndo();
    EXPECT_EQ(tempo.Text(), "9");
    form->EditUndo();
    EXPECT_EQ(doc().Tempo(), 120.0);
    // Typed and taken back within one step: the history's newest step is the contraption.
    form->UpdateEditControls();
    EXPECT_EQ(undoCaption(), "&Undo New TestGen_1");
    form->EditUndo();
    EXPECT_EQ(doc().ContraptionCount(), 0);
}

// The property's value is written through a stream into text, so values compare as strings such as
// "800".
std::string valueOf(VTContraption& c, const char* property) {
    std::ostringstream out;
    c.processor().propertyTable().findProperty(property).write(out);
    return out.str();
}

void setValue(VTContraption& c, const char* property, const std::string& text) {
    std::istringstream in(text);
    c.processor().propertyTable().findProperty(property).read(in);
}

// A synthetic left-button event is sent at (5,5) inside the widget. The release carries no buttons
// still held.
void sendMouse(QWidget* widget, QEvent::Type type) {
    const QPointF at(5, 5);
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A knob held and turned slowly is one step however long it takes; the next press starts
// another. Undo writes the old value back and the editor shows it; preset actions are steps.
TEST_F(UndoCommands, EditorGesturesAndPresetActionsAreSteps) {
    VTContraption* gen = addFromMenu("TestGen", 10, 10);
    ASSERT_NE(gen, nullptr);
    gen->showEditor();
    auto* editor = dynamic_cast<TContraptionForm*>(gen->formState().editorWindow());
    ASSERT_NE(editor, nullptr);
    VTUndoHistory& history = doc().Edits().History();
    auto now = std::chrono::steady_clock::time_point{};
    // The test moves the clock by hand. The four changes sit 2 s apart between one press and
    // release, yet they count as one step, while the next press makes a second step.
    history.setClock([&now] { return now; });
    const std::size_t before = history.stepCount();

    sendMouse(editor, QEvent::MouseButtonPress);
    for (int f = 500; f <= 800; f += 100) {
        now += std::chrono::seconds(2);
        setValue(*gen, "Frequency", std::to_string(f));
        editor->userEdited();
    }
    sendMouse(editor, QEvent::MouseButtonRelease);
    EXPECT_EQ(history.stepCount(), before + 1);
    EXPECT_EQ(form->UndoAction()->text(), "&Undo Change Frequency");

    now += std::chrono::seconds(2);
    sendMouse(editor, QEvent::MouseButtonPress);
    setValue(*gen, "Frequency", "900");
    editor->userEdited();
    sendMouse(editor, QEvent::MouseButtonRelease);
    EXPECT_EQ(history.stepCount(), before + 2);

    // Per the caption, action 2 stores into preset 4. Undo then goes back in order: the preset,
    // then 900 back to 800, then the whole gesture back to the starting 440. Redo reapplies the
    // gesture, giving 800.
    editor->runPresetAction(2, 4);
    EXPECT_TRUE(gen->isPresetSet(4));
    EXPECT_EQ(form->UndoAction()->text(), "&Undo Store Preset");
    form->EditUndo();
    EXPECT_FALSE(gen->isPresetSet(4));
    form->EditUndo();
    EXPECT_EQ(valueOf(*gen, "Frequency"), "800");
    form->EditUndo();
    EXPECT_EQ(valueOf(*gen, "Frequency"), "440");
    EXPECT_EQ(doc().ContraptionCount(), 1);
    form->EditRedo();
    EXPECT_EQ(valueOf(*gen, "Frequency"), "800");
}

}  // namespace
}  // namespace vantrel::test
