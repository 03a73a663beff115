// SPDX-License-Identifier: GPL-3.0-or-later
// Note cables on the main window's patcher: wiring, deleting and undoing them edit the
// document's note connections, and a document read shows its note connections as cables.
#include "GuiFixture.h"
#include "support/NoteKinds.h"

namespace vantrel::test {
namespace {

class NoteCables : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // Note kinds are registered before make, so the window is created with the note makers
        // already known.
        registerNoteKinds();
        make();
    }
    VTContraption* add(const char* maker, int x, int y) {
        return form->AddContraptionAt(makerIndex(maker), {x, y});
    }
    // A wire dragged between two ports' points through the patcher's mouse events, pressed
    // and released 2 pixels inside the nodes' edges.
    void dragPorts(KDPoint outlet, KDPoint inlet) {
        // The press lands 2 pixels above the outlet point and the release 3 pixels below the inlet
        // point; an outlet at (50, 80) is pressed at (50, 78).
        const KDPoint from{outlet.x, outlet.y - 2}, to{inlet.x, inlet.y + 3};
        panel().MouseDown({from.x, from.y, KDMouseButton::Left, ssLeft});
        // A move through the midpoint makes the panel treat it as a drag before the release.
        panel().MouseMove({(from.x + to.x) / 2, (from.y + to.y) / 2, KDMouseButton::None, ssLeft});
        panel().MouseMove({to.x, to.y, KDMouseButton::None, ssLeft});
        panel().MouseUp({to.x, to.y, KDMouseButton::Left, ssNone});
    }
    KDPatcherConnection* onlyCable() {
        // Returns nullptr unless there is exactly one cable, so tests that dereference it first
        // assert it is not null.
        return panel().ConnectionCount() == 1 ? panel().Connections(0) : nullptr;
    }
};

TEST_F(NoteCables, ADraggedNoteCableConnectsTheNotesAndUndoTakesItBack) {
    VTContraption* source = add("NoteSource", 20, 20);
    VTContraption* recorder = add("NoteRecorder", 20, 140);
    ASSERT_TRUE(source && recorder);
    // Success is checked in the document's note connections, on the panel as a note cable, and as
    // a "Connect" undo step.
    dragPorts(nodeOf(source)->NoteOutletPoint(0), nodeOf(recorder)->NoteInletPoint(0));
    ASSERT_EQ(recorder->noteConnectionCount(), 1);
    EXPECT_EQ(recorder->noteConnection(0).source, source);
    ASSERT_NE(onlyCable(), nullptr);
    EXPECT_TRUE(onlyCable()->Notes());
    EXPECT_EQ(doc().Edits().History().undoLabel(), "Connect");

    form->EditUndo();
    EXPECT_EQ(recorder->noteConnectionCount(), 0);
    EXPECT_EQ(panel().ConnectionCount(), 0);
    form->EditRedo();
    EXPECT_EQ(recorder->noteConnectionCount(), 1);
    ASSERT_NE(onlyCable(), nullptr);
    EXPECT_TRUE(onlyCable()->Notes());
}

TEST_F(NoteCables, ANoteOutletDraggedToASignalInletConnectsNothing) {
    VTContraption* source = add("NoteSource", 20, 20);
    VTContraption* out = add("SoundOut", 20, 140);
    ASSERT_TRUE(source && out);
    // The undo state is recorded first, so the test can show that a refused drag adds no history
    // entry.
    const bool undoBefore = doc().Edits().History().canUndo();
    dragPorts(nodeOf(source)->NoteOutletPoint(0), nodeOf(out)->InletPoint(0));
    EXPECT_EQ(out->connectionCount(), 0);
    EXPECT_EQ(panel().ConnectionCount(), 0);
    EXPECT_EQ(doc().Edits().History().canUndo(), undoBefore);
}

TEST_F(NoteCables, DeletingANoteCableDisconnectsTheNotes) {
    VTContraption* source = add("NoteSource", 20, 20);
    VTContraption* recorder = add("NoteRecorder", 20, 140);
    ASSERT_TRUE(doc().Edits().ConnectNotes(source, 0, recorder, 0));
    form->RebuildPatcher();
    ASSERT_NE(onlyCable(), nullptr);
    focusPatcher();
    // The click lands halfway along the cable's curve, which selects the cable rather than either
    // node.
    const KDPoint mid = onlyCable()->CurvePoint(KDPatcherConnection::kSegments / 2);
    panel().MouseDown({mid.x, mid.y, KDMouseButton::Left, ssLeft});
    panel().MouseUp({mid.x, mid.y, KDMouseButton::Left, ssNone});
    ASSERT_EQ(panel().SelectedConnectionCount(), 1);
    // Clearing with the cable selected deletes only the note connection; it is recorded as a
    // "Delete" step that undo restores.
    form->EditClear();
    EXPECT_EQ(recorder->noteConnectionCount(), 0);
    EXPECT_EQ(panel().ConnectionCount(), 0);
    EXPECT_EQ(doc().Edits().History().undoLabel(), "Delete");
    form->EditUndo();
    EXPECT_EQ(recorder->noteConnectionCount(), 1);
    ASSERT_NE(onlyCable(), nullptr);
    EXPECT_TRUE(onlyCable()->Notes());
}

TEST_F(NoteCables, ADocumentOpensWithItsNoteCablesDrawn) {
    VTContraption* source = add("NoteSource", 20, 20);
    VTContraption* shift = add("NoteShift", 20, 100);
    VTContraption* recorder = add("NoteRecorder", 20, 180);
    ASSERT_TRUE(doc().Edits().ConnectNotes(source, 0, shift, 0));
    ASSERT_TRUE(doc().Edits().ConnectNotes(shift, 0, recorder, 0));
    ASSERT_TRUE(doc().Edits().ConnectNotes(source, 0, recorder, 0));
    const std::string file = path("notes.vtx");
    // Saved, then replaced by a new empty document, so every cable seen afterwards comes from
    // reading the file.
    dialogs->savePaths.push_back(file);
    form->FileSaveAs();
    form->FileNew();
    ASSERT_EQ(doc().ContraptionCount(), 0);

    ASSERT_TRUE(form->OpenPath(file));
    settle();
    ASSERT_EQ(panel().ConnectionCount(), 3);
    int fromShift = 0;
    for (int i = 0; i < panel().ConnectionCount(); ++i) {
        const KDPatcherConnection* c = panel().Connections(i);
        EXPECT_TRUE(c->Notes());
        // Both ends must sit on note ports, not on signal ports.
        EXPECT_EQ(c->StartPoint(), c->Source()->NoteOutletPoint(0));
        EXPECT_EQ(c->EndPoint(), c->Destination()->NoteInletPoint(0));
        // The comparison adds 0 or 1; exactly one of the three cables, shift to recorder, starts
        // at the contraption named NoteShift_1.
        fromShift += c->Source()->Data() == doc().FindContraption("NoteShift_1");
    }
    EXPECT_EQ(fromShift, 1);
}

}  // namespace
}  // namespace vantrel::test
