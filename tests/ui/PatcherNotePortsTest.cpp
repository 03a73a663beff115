// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "RecordingCanvas.h"
#include "ui/KDPatcherPanel.h"

namespace {

// Note ports follow the signal ports in their rows, take room in the node's width, and are
// drawn with a notch of their own that no signal tab has.
TEST(PatcherNotePorts, FollowTheSignalPortsAndLookTheirOwn) {
    KDPatcherPanel panel{400, 300};
    KDPatcherNode* node = panel.AddNode(10, 10, "AB", 1, 0, nullptr);
    node->SetNotePorts(1, 2);
    RecordingCanvas canvas;
    panel.Paint(canvas);
    // Two note outlets after no signal outlet: two ports' width, where the caption needs less.
    EXPECT_EQ(node->Right() - node->Left(), 44);
    EXPECT_EQ(node->NoteInletPoint(0), node->InletPoint(1));
    EXPECT_EQ(node->NoteOutletPoint(1), node->OutletPoint(1));

    const auto notches = canvas.Of(RecordingCanvas::Op::Polygon);
    ASSERT_EQ(notches.size(), 3u);
    EXPECT_EQ(notches[0].a.x, node->NoteInletPoint(0).x - 3);
    EXPECT_EQ(notches[0].a.y, node->Top() + 1);
    EXPECT_EQ(notches[2].a.x, node->NoteOutletPoint(1).x - 3);
    EXPECT_EQ(notches[2].a.y, node->Bottom() - 4);

    // A note port is no signal port to the mouse: a press there is on the body.
    EXPECT_NE(node->HitTest(node->NoteInletPoint(0).x, node->Top() + 2).zone, KDNodeZone::Inlet);

    // Without note ports nothing of the kind is drawn.
    node->SetNotePorts(0, 0);
    RecordingCanvas plain;
    panel.Paint(plain);
    EXPECT_TRUE(plain.Of(RecordingCanvas::Op::Polygon).empty());
}

}  // namespace
