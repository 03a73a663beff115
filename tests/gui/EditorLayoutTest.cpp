// SPDX-License-Identifier: GPL-3.0-or-later
// The editor layout (which editors are open, and where) is saved with the document but is no
// edit: opening, moving and closing editors neither mark the document modified nor make undo
// steps, so looking at a document never ends in a question to save it.
#include <QAction>
#include <QMenu>

#include "GuiFixture.h"
#include "editors/TContraptionForm.h"
#include "editors/VTFormHeader.h"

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

}  // namespace
}  // namespace vantrel::test
