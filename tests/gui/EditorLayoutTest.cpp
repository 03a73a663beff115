// SPDX-License-Identifier: GPL-3.0-or-later
// The editor layout (which editors are open, and where) is saved with the document but is no
// edit: opening, moving and closing editors neither mark the document modified nor make undo
// steps, so looking at a document never ends in a question to save it.
#include <QAction>
#include <QMenu>

#include <QScrollBar>

#include "GuiFixture.h"
#include "editors/TContraptionForm.h"
#include "editors/VTFormHeader.h"
#include "editors/VTPresetButton.h"
#include "editors/VTPropertiesPane.h"

namespace vantrel::test {
namespace {

class EditorLayout : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        make();
    }
    static TContraptionForm& formOf(VTContraption* c) {
        return dynamic_cast<TContraptionForm&>(*c->formState().editorWindow());
    }
    // Neither the modified flag nor the history has anything to show.
    void expectUntouched(const char* what) {
        form->UpdateFileCommandState();
        EXPECT_FALSE(doc().IsModified()) << what;
        EXPECT_FALSE(form->UndoAction()->isEnabled()) << what;
        EXPECT_EQ(form->windowTitle().indexOf('*'), -1) << what;
    }
};

TEST_F(EditorLayout, OpeningMovingAndClosingEditorsLeaveTheDocumentUnmodified) {
    VTContraption* gen = addFromMenu("TestGen", 10, 10);
    ASSERT_NE(addFromMenu("TestGen", 10, 80), nullptr);
    gen->showEditor();
    formOf(gen).setContentBounds(QRect(QPoint(40, 30), formOf(gen).size()));
    const std::string file = path("layout.vtx");
    dialogs->savePaths.push_back(file);
    form->FileSave();
    ASSERT_TRUE(form->OpenPath(file));
    gen = doc().ContraptionAt(0);
    VTContraption* reverb = doc().ContraptionAt(1);
    ASSERT_TRUE(gen->formState().hasEditorWindow()) << "the saved layout opens the editor";
    EXPECT_EQ(formOf(gen).contentLeft(), 40);
    EXPECT_EQ(formOf(gen).contentTop(), 30);
    expectUntouched("after opening");

    formOf(gen).setContentBounds(QRect(QPoint(200, 150), formOf(gen).size()));
    expectUntouched("after moving an editor");
    reverb->showEditor();
    settle();
    expectUntouched("after opening an editor");
    gen->formState().closeEditor();
    expectUntouched("after closing an editor");

    // Closing the window asks nothing.
    dialogs->saveAnswers.push_back(FakeDialogs::Answer::Cancel);
    form->FileNew();
    EXPECT_EQ(dialogs->asked, 0);

    // The layout left is the one the next save writes.
    ASSERT_TRUE(form->OpenPath(file));
    gen = doc().ContraptionAt(0);
    reverb = doc().ContraptionAt(1);
    formOf(gen).setContentBounds(QRect(QPoint(200, 150), formOf(gen).size()));
    gen->formState().closeEditor();
    reverb->showEditor();
    form->SetTempo(100);
    ASSERT_TRUE(doc().IsModified());
    form->FileSave();
    ASSERT_TRUE(form->OpenPath(file));
    gen = doc().ContraptionAt(0);
    reverb = doc().ContraptionAt(1);
    EXPECT_FALSE(gen->formState().hasEditorWindow());
    EXPECT_EQ(gen->formState().editorLeft(), 200);
    EXPECT_EQ(gen->formState().editorTop(), 150);
    EXPECT_TRUE(reverb->formState().hasEditorWindow());
}

// A copy's editor opens where a new one would, never on top of its original's; a contraption
// cut and pasted back (the original gone) keeps its editor's place.
TEST_F(EditorLayout, PastedAndDuplicatedEditorsOpenAtAFreePlace) {
    VTContraption* gen = addFromMenu("TestGen", 10, 10);
    ASSERT_NE(gen, nullptr);
    gen->showEditor();
    formOf(gen).setContentBounds(QRect(QPoint(40, 30), formOf(gen).size()));
    settle();
    auto select = [this](VTContraption* c) {
        panel().ClearSelection();
        panel().AddToSelection(nodeOf(c));
        focusPatcher();
    };
    std::vector<VTContraption*> open{gen};
    auto expectApart = [&](VTContraption* c, const char* how) {
        ASSERT_TRUE(c->formState().hasEditorWindow()) << how << ": the copy's editor opens";
        // Beside the others where the pane has room, else cascaded, never over a header.
        const QRect at = formOf(c).geometry();
        for (VTContraption* other : open) {
            const QRect header(formOf(other).pos(),
                               QSize(formOf(other).width(), VTFormHeader::kHeight));
            EXPECT_FALSE(at.intersects(header))
                << how << ": " << c->name() << " over " << other->name();
        }
        open.push_back(c);
    };

    select(gen);
    form->EditCopy();
    form->EditPaste();
    ASSERT_EQ(doc().ContraptionCount(), 2);
    expectApart(doc().ContraptionAt(1), "pasted");
    form->EditPaste();
    ASSERT_EQ(doc().ContraptionCount(), 3);
    expectApart(doc().ContraptionAt(2), "pasted again");

    form->PatcherPressed(nodeOf(gen)->Left() + 4, nodeOf(gen)->Top() + 10, true);
    form->PatcherPopup().hide();
    QAction* duplicate = nullptr;
    for (QAction* a : form->PatcherPopup().actions())
        if (a->text() == "Duplicate") duplicate = a;
    ASSERT_NE(duplicate, nullptr);
    duplicate->trigger();
    ASSERT_EQ(doc().ContraptionCount(), 4);
    expectApart(doc().ContraptionAt(3), "duplicated");
    EXPECT_EQ(formOf(gen).contentLeft(), 40) << "the original stays";
    EXPECT_EQ(formOf(gen).contentTop(), 30);

    // Cut and pasted back: the same name, and its editor where it was.
    const std::string name = gen->name();
    select(gen);
    form->EditCut();
    ASSERT_EQ(doc().FindContraption(name), nullptr);
    form->EditPaste();
    VTContraption* back = doc().FindContraption(name);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->formState().hasEditorWindow());
    EXPECT_EQ(formOf(back).contentLeft(), 40);
    EXPECT_EQ(formOf(back).contentTop(), 30);
}

// Whether a widget shows whole in the properties pane's view.
bool shownInPane(VTPropertiesPane& pane, const QWidget& w) {
    const QRect r(w.mapToGlobal(QPoint(0, 0)), w.size());
    const QRect view(pane.viewport()->mapToGlobal(QPoint(0, 0)), pane.viewport()->size());
    return w.isVisible() && view.contains(r);
}

TEST_F(EditorLayout, AnEditorWiderThanThePaneKeepsItsHeaderButtonsInView) {
    form->resize(1280, 800);
    settle();
    VTContraption* bass = addFromMenu("Bassline", 10, 10);
    ASSERT_NE(bass, nullptr);
    bass->showEditor();
    settle();
    VTPropertiesPane& pane = form->PropertiesPane();
    TContraptionForm& editor = formOf(bass);
    ASSERT_GT(editor.width(), pane.viewport()->width()) << "the case in question";
    VTFormHeader& header = editor.header();
    auto expectReachable = [&](const char* when) {
        EXPECT_TRUE(shownInPane(pane, header.presetButton())) << when;
        EXPECT_TRUE(shownInPane(pane, header.helpButton())) << when;
        EXPECT_TRUE(shownInPane(pane, header.closeButton())) << when;
        EXPECT_GT(header.label().width(), 0) << when;
    };
    expectReachable("opened");
    // Wherever the pane scrolls, the buttons stay at the right edge of what shows.
    QScrollBar* bar = pane.horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the pane scrolls to the rest of the window";
    bar->setValue(bar->maximum() / 2);
    settle();
    expectReachable("scrolled half way");
    bar->setValue(bar->maximum());
    settle();
    expectReachable("scrolled to the end");
    EXPECT_EQ(header.groupLeft(), header.width() - VTFormHeader::kControlsWidth)
        << "at the window's own edge once it shows";
    bar->setValue(0);
    form->SetPatcherWidth(form->PatcherWidth() + 200);
    settle();
    expectReachable("the pane made narrower");

    QTest::mouseClick(&header.closeButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(bass->formState().hasEditorWindow()) << "the close button does its work";
}

TEST_F(EditorLayout, EditorsReopenWithoutCoveringEachOthersHeaders) {
    VTContraption* a = addFromMenu("TestGen", 10, 10);
    VTContraption* b = addFromMenu("TestGen", 10, 80);
    VTContraption* c = addFromMenu("Bassline", 10, 150);
    for (VTContraption* x : {a, b, c}) x->showEditor();
    // Kept one on another, as a document from a larger screen or an older version may keep
    // them: b's body over a's header, c's header under a's body.
    formOf(a).setContentBounds(QRect(QPoint(20, 40), formOf(a).size()));
    formOf(b).setContentBounds(QRect(QPoint(30, 30), formOf(b).size()));
    formOf(c).setContentBounds(QRect(QPoint(20, 60), formOf(c).size()));
    const std::string file = path("piled.vtx");
    dialogs->savePaths.push_back(file);
    form->FileSave();
    ASSERT_TRUE(form->OpenPath(file));
    std::vector<QRect> windows;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(doc().ContraptionAt(i)->formState().hasEditorWindow());
        windows.push_back(formOf(doc().ContraptionAt(i)).geometry());
    }
    EXPECT_EQ(windows[0].topLeft(), QPoint(20, 40)) << "the first keeps its place";
    for (std::size_t i = 0; i < windows.size(); ++i)
        for (std::size_t k = 0; k < windows.size(); ++k) {
            if (i == k) continue;
            const QRect header(windows[k].topLeft(),
                               QSize(windows[k].width(), VTFormHeader::kHeight));
            EXPECT_FALSE(windows[i].intersects(header)) << i << " over the header of " << k;
        }
}

}  // namespace
}  // namespace vantrel::test
