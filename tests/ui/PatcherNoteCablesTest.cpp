// SPDX-License-Identifier: GPL-3.0-or-later
// Note cables on the patcher: dragged between note ports only, drawn with a look of their own,
// selected and deleted as signal cables are.
#include <gtest/gtest.h>

#include <vector>

#include "Mouse.h"
#include "RecordingCanvas.h"
#include "ui/KDPatcherPanel.h"

namespace {

// A source with one signal outlet and one note outlet above a reader with one signal inlet and
// two note inlets.
struct NotePatch {
    NotePatch() {
        source = panel.AddNode(20, 20, "Source", 0, 1, nullptr);
        source->SetNotePorts(0, 1);
        reader = panel.AddNode(20, 120, "Reader", 1, 0, nullptr);
        reader->SetNotePorts(2, 0);
        // The sizes follow the note ports once metrics are at hand, as painting gives them.
        RecordingCanvas canvas;
        panel.Paint(canvas);
        panel.ClearSelection();
        panel.OnCreateConnection = [this](KDPatcherPanel&, KDPatcherConnection* c, bool& cancel) {
            made.push_back(*c);
            cancel = false;
        };
        panel.OnDeleteConnection = [this](KDPatcherPanel&, KDPatcherConnection* c, bool& cancel) {
            deleted.push_back(*c);
            cancel = false;
        };
    }
    // A press on a port's tab, 2 pixels inside the node's edge.
    static KDPoint OnOutlet(KDPoint port) { return {port.x, port.y - 2}; }
    static KDPoint OnInlet(KDPoint port) { return {port.x, port.y + 3}; }
    void Drag(KDPoint from, KDPoint to) {
        mouse::Press(panel, from.x, from.y);
        mouse::Move(panel, (from.x + to.x) / 2, (from.y + to.y) / 2);
        mouse::Move(panel, to.x, to.y);
        mouse::Release(panel, to.x, to.y);
    }

    KDPatcherPanel panel{400, 300};
    KDPatcherNode* source = nullptr;
    KDPatcherNode* reader = nullptr;
    std::vector<KDPatcherConnection> made;
    std::vector<KDPatcherConnection> deleted;
};

TEST(PatcherNoteCables, ANoteOutletDraggedToANoteInletMakesANoteCable) {
    NotePatch p;
    const KDPoint from = NotePatch::OnOutlet(p.source->NoteOutletPoint(0));
    const KDPoint to = NotePatch::OnInlet(p.reader->NoteInletPoint(1));
    mouse::Press(p.panel, from.x, from.y);
    mouse::Move(p.panel, to.x, to.y);
    // The note inlet lights up under the wire, and the hints name both ends.
    EXPECT_EQ(p.panel.HighlightPort().zone, KDNodeZone::NoteInlet);
    EXPECT_EQ(p.panel.HighlightPort().index, 1);
    EXPECT_EQ(p.panel.HighlightInlet(), -1);
    mouse::Release(p.panel, to.x, to.y);

    ASSERT_EQ(p.made.size(), 1u);
    EXPECT_TRUE(p.made[0].Notes());
    EXPECT_EQ(p.made[0].OutletIndex(), 0);
    EXPECT_EQ(p.made[0].InletIndex(), 1);
    ASSERT_EQ(p.panel.ConnectionCount(), 1);
    const KDPatcherConnection* cable = p.panel.Connections(0);
    EXPECT_TRUE(cable->Notes());
    EXPECT_EQ(cable->StartPoint(), p.source->NoteOutletPoint(0));
    EXPECT_EQ(cable->EndPoint(), p.reader->NoteInletPoint(1));

    // Dragged from the inlet end, the same.
    p.Drag(NotePatch::OnInlet(p.reader->NoteInletPoint(0)), from);
    ASSERT_EQ(p.made.size(), 2u);
    EXPECT_TRUE(p.made[1].Notes());
    EXPECT_EQ(p.made[1].InletIndex(), 0);
}

// A note port and a signal port never meet, whichever end the drag starts from; nothing lights
// up on the way.
TEST(PatcherNoteCables, NotesAndSignalsRefuseEachOther) {
    NotePatch p;
    struct Case {
        const char* what;
        KDPoint from, to;
    };
    const Case cases[] = {
        {"note outlet to signal inlet", NotePatch::OnOutlet(p.source->NoteOutletPoint(0)),
         NotePatch::OnInlet(p.reader->InletPoint(0))},
        {"signal outlet to note inlet", NotePatch::OnOutlet(p.source->OutletPoint(0)),
         NotePatch::OnInlet(p.reader->NoteInletPoint(0))},
        {"note inlet to signal outlet", NotePatch::OnInlet(p.reader->NoteInletPoint(0)),
         NotePatch::OnOutlet(p.source->OutletPoint(0))},
        {"signal inlet to note outlet", NotePatch::OnInlet(p.reader->InletPoint(0)),
         NotePatch::OnOutlet(p.source->NoteOutletPoint(0))},
    };
    for (const Case& c : cases) {
        mouse::Press(p.panel, c.from.x, c.from.y);
        EXPECT_TRUE(p.panel.DraggingConnection()) << c.what;
        mouse::Move(p.panel, c.to.x, c.to.y);
        EXPECT_EQ(p.panel.HighlightNode(), nullptr) << c.what;
        mouse::Release(p.panel, c.to.x, c.to.y);
    }
    EXPECT_TRUE(p.made.empty());
    EXPECT_EQ(p.panel.ConnectionCount(), 0);
    // The signal ports still meet each other.
    p.Drag(NotePatch::OnOutlet(p.source->OutletPoint(0)),
           NotePatch::OnInlet(p.reader->InletPoint(0)));
    ASSERT_EQ(p.made.size(), 1u);
    EXPECT_FALSE(p.made[0].Notes());
}

TEST(PatcherNoteCables, AddNoteConnectionTakesNotePortsOnly) {
    NotePatch p;
    EXPECT_EQ(p.panel.AddNoteConnection(p.source, 1, p.reader, 0), nullptr);
    EXPECT_EQ(p.panel.AddNoteConnection(p.source, 0, p.reader, 2), nullptr);
    EXPECT_EQ(p.panel.AddNoteConnection(p.reader, 0, p.source, 0), nullptr);
    KDPatcherConnection* c = p.panel.AddNoteConnection(p.source, 0, p.reader, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Notes());
    EXPECT_EQ(c->EndPoint(), p.reader->NoteInletPoint(1));
    // Moving a node carries the cable's end with it.
    const KDPoint body{p.reader->Left() + 30, p.reader->Top() + 12};
    p.Drag(body, {body.x + 40, body.y + 10});
    EXPECT_EQ(c->EndPoint(), p.reader->NoteInletPoint(1));
}

// Dark and wider than a signal cable, with a light core, as the note tabs are dark with a light
// notch; thicker still when selected in a focused patcher.
TEST(PatcherNoteCables, AreDrawnDarkWithALightCore) {
    NotePatch p;
    p.panel.AddConnection(p.source, 0, p.reader, 0);
    KDPatcherConnection* notes = p.panel.AddNoteConnection(p.source, 0, p.reader, 0);
    // The pieces of the note cable's curve drawn in a width and colour.
    auto cableLines = [&](int width, KDColor colour) {
        RecordingCanvas canvas;
        p.panel.Paint(canvas);
        int n = 0;
        for (const auto& item : canvas.Of(RecordingCanvas::Op::Line))
            for (int i = 1; i <= KDPatcherConnection::kSegments; ++i)
                n += item.width == width && item.color == colour &&
                     item.a == notes->CurvePoint(i - 1) && item.b == notes->CurvePoint(i);
        return n;
    };
    const KDColor dark{64, 64, 64}, core{254, 254, 254};
    EXPECT_EQ(cableLines(5, dark), KDPatcherConnection::kSegments);
    EXPECT_EQ(cableLines(1, core), KDPatcherConnection::kSegments);
    // The signal cable keeps its source's colour.
    RecordingCanvas canvas;
    p.panel.Paint(canvas);
    const KDColor signal = KDPatcherConnection::SourceColour(p.source->ColourIndex());
    int signalLines = 0;
    for (const auto& item : canvas.Of(RecordingCanvas::Op::Line))
        signalLines += item.color == signal && item.width == 1;
    EXPECT_EQ(signalLines, KDPatcherConnection::kSegments);

    p.panel.SetFocused(true);
    const KDPoint mid = notes->CurvePoint(KDPatcherConnection::kSegments / 2);
    mouse::Press(p.panel, mid.x, mid.y);
    mouse::Release(p.panel, mid.x, mid.y);
    ASSERT_EQ(p.panel.SelectedConnectionCount(), 1);
    EXPECT_EQ(p.panel.SelectedConnection(0), notes);
    EXPECT_EQ(cableLines(7, dark), KDPatcherConnection::kSegments);
}

TEST(PatcherNoteCables, ASelectedNoteCableIsDeletedWithTheDeleteKey) {
    NotePatch p;
    p.panel.AddConnection(p.source, 0, p.reader, 0);
    KDPatcherConnection* notes = p.panel.AddNoteConnection(p.source, 0, p.reader, 1);
    const KDPoint mid = notes->CurvePoint(KDPatcherConnection::kSegments / 2);
    mouse::Press(p.panel, mid.x, mid.y);
    mouse::Release(p.panel, mid.x, mid.y);
    ASSERT_EQ(p.panel.SelectedConnectionCount(), 1);
    mouse::Key(p.panel, KDKey::Delete);
    ASSERT_EQ(p.deleted.size(), 1u);
    EXPECT_TRUE(p.deleted[0].Notes());
    EXPECT_EQ(p.deleted[0].InletIndex(), 1);
    ASSERT_EQ(p.panel.ConnectionCount(), 1);
    EXPECT_FALSE(p.panel.Connections(0)->Notes());
    EXPECT_TRUE(p.source->Connections().size() == 1 && p.reader->Connections().size() == 1);
}

TEST(PatcherNoteCables, HoveringANotePortNamesIt) {
    NotePatch p;
    const KDPoint out = NotePatch::OnOutlet(p.source->NoteOutletPoint(0));
    EXPECT_EQ(p.panel.HintAt(out.x, out.y), "Notes Out");
    const KDPoint in = NotePatch::OnInlet(p.reader->NoteInletPoint(1));
    EXPECT_EQ(p.panel.HintAt(in.x, in.y), "Notes In 2");
    // Just above the tab, within the port's reach, too.
    EXPECT_EQ(p.panel.HintAt(in.x, p.reader->Top() - 2), "Notes In 2");
    const KDPoint signal = NotePatch::OnInlet(p.reader->InletPoint(0));
    EXPECT_EQ(p.panel.HintAt(signal.x, signal.y), "In 1");
}

}  // namespace
