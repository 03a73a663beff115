// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Mouse.h"
#include "RecordingCanvas.h"
#include "ui/KDPatcherPanel.h"

using namespace mouse;

namespace {

// A 400 by 300 patcher with a host that grants the focus when asked.
struct Patcher : ::testing::Test {
    // The panel's size sets the first extent, 0,0 to 400,300, which the scroll tests check.
    KDPatcherPanel panel{400, 300};
    // The host records the cursor and grants the focus; SetHost in the constructor links the panel
    // back to it.
    RecordingHost host{&panel};
    // The handlers append to events in the order they fire, so tests can check the order of
    // creation and deletion.
    std::vector<std::string> events;

    Patcher() {
        panel.SetHost(&host);
        // The cancel flag is left as it arrives. The drags below still create wires, so its
        // incoming value lets them through.
        panel.OnCreateConnection = [this](KDPatcherPanel&, KDPatcherConnection* c, bool&) {
            events.push_back("create " + c->Source()->Caption() + ":" +
                             std::to_string(c->OutletIndex()) + " -> " +
                             c->Destination()->Caption() + ":" + std::to_string(c->InletIndex()));
        };
        panel.OnDeleteConnection = [this](KDPatcherPanel&, KDPatcherConnection* c, bool&) {
            events.push_back("delete wire " + c->Source()->Caption() + "->" +
                             c->Destination()->Caption());
        };
        // Node deletion has no cancel flag; RefusedConnectionDeletionKeepsItsNode shows that a
        // refused wire deletion stops a node's removal.
        panel.OnDeleteNode = [this](KDPatcherPanel&, KDPatcherNode* n) {
            events.push_back("delete node " + n->Caption());
        };
    }

    // Points inside a node's zones.
    static KDPoint Body(const KDPatcherNode* n) { return {n->Left() + 3, n->Top() + 13}; }
    // Ports sit 20 pixels apart, the first one 12 pixels from the left edge. The y is 2 pixels
    // inside the bottom edge, in the outlet band.
    static KDPoint Outlet(const KDPatcherNode* n, int i) {
        return {n->Left() + 12 + 20 * i, n->Bottom() - 2};
    }
    // 2 pixels below the top lies inside the inlet band, which reaches 5 pixels into the node.
    static KDPoint Inlet(const KDPatcherNode* n, int i) {
        return {n->Left() + 12 + 20 * i, n->Top() + 2};
    }
    // The drag also passes through the midpoint before the end. The shift state is sent on both
    // the press and the release.
    void DragFromTo(KDPoint a, KDPoint b, unsigned shift = 0) {
        Press(panel, a.x, a.y, shift);
        Move(panel, (a.x + b.x) / 2, (a.y + b.y) / 2);
        Move(panel, b.x, b.y);
        Release(panel, b.x, b.y, shift);
    }
};

}  // namespace

// ---- geometry and hit tests ------------------------------------------------------------------

TEST_F(Patcher, NodeSizeFollowsCaptionAndPorts) {
    // Text is 6 pixels a character and 13 high here: "ABCDE" is 30 pixels wide.
    KDPatcherNode* five = panel.AddNode(10, 10, "ABCDE", 5, 0, nullptr);
    // Five inlets make the width 104, which is 20 per port plus 4. With one port the 30-pixel
    // caption decides, giving 44.
    KDPatcherNode* one = panel.AddNode(10, 100, "ABCDE", 1, 1, nullptr);
    EXPECT_EQ(five->Right() - five->Left(), 104);
    EXPECT_EQ(one->Right() - one->Left(), 44);
    // The height of 27 is the 13-pixel text line plus 14.
    EXPECT_EQ(one->Bottom() - one->Top(), 27);
    // An inlet point is 1 pixel above the top (100 - 1) at x 10 + 12. An outlet point is on the
    // bottom edge, at 100 + 27.
    EXPECT_EQ(one->InletPoint(0), (KDPoint{22, 99}));
    EXPECT_EQ(one->OutletPoint(0), (KDPoint{22, 127}));
    // Inlet 4 lies at x 10 + 12 + 4 * 20 = 102.
    EXPECT_EQ(five->InletPoint(4), (KDPoint{102, 9}));
}

// The node's left and top are 10, its right is 54 and its bottom 37. The right edge counts as
// outside, and each case is an offset from the top-left corner.
TEST_F(Patcher, ZonesOfANode) {
    KDPatcherNode* n = panel.AddNode(10, 10, "ABCDE", 2, 1, nullptr);
    struct Case {
        int dx, dy;
        KDNodeZone zone;
        int index;
    } cases[] = {
        {12, 5, KDNodeZone::Inlet, 0},  // 5 pixels below the top: still the inlet band
        {12, 6, KDNodeZone::Body, -1},  // 6 below: the body
        {32, 0, KDNodeZone::Inlet, 1},
        {42, 2, KDNodeZone::Body, -1},    // inlet band right of the last inlet
        {12, 22, KDNodeZone::Outlet, 0},  // bottom - 5
        {12, 21, KDNodeZone::Body, -1},
        {30, 26, KDNodeZone::Body, -1},  // outlet band right of the only outlet
        {44, 10, KDNodeZone::None, -1},  // the right edge is outside
        // Ports reach 4 pixels beyond the edge, so their hit area is at least 8 by 8 pixels
        // while the tabs stay 4 pixels high.
        {12, 27, KDNodeZone::Outlet, 0},
        {12, 30, KDNodeZone::Outlet, 0},
        {12, 31, KDNodeZone::None, -1},
        {30, 27, KDNodeZone::None, -1},  // below, right of the only outlet
        {12, -1, KDNodeZone::Inlet, 0},
        {32, -4, KDNodeZone::Inlet, 1},
        {12, -5, KDNodeZone::None, -1},
        {42, -1, KDNodeZone::None, -1},  // above, right of the last inlet
        {-1, -1, KDNodeZone::None, -1},
    };
    // Each case is tested at 10 plus its offset, and the offset is printed on failure.
    for (const Case& c : cases) {
        const KDNodeHit hit = n->HitTest(10 + c.dx, 10 + c.dy);
        EXPECT_EQ(hit.zone, c.zone) << c.dx << "," << c.dy;
        EXPECT_EQ(hit.index, c.index) << c.dx << "," << c.dy;
    }
}

TEST_F(Patcher, HintsNamePortsAndDescribeTheNode) {
    KDPatcherNode* n = panel.AddNode(10, 10, "ABCDE", 2, 2, nullptr);
    // The empty name for inlet 1 and the missing name for outlet 1 fall back to numbered hints,
    // counted from 1.
    n->SetPortNames({"Left In", ""}, {"Left Out"});
    n->SetHint("Does things");
    // y 8 is 2 pixels above the top, inside the port's 4-pixel reach.
    EXPECT_EQ(panel.HintAt(10 + 12, 10 - 2), "Left In");
    EXPECT_EQ(panel.HintAt(10 + 32, 10 + 2), "In 2") << "an unnamed port is numbered";
    // 1 pixel below the bottom is still within outlet 0's reach.
    EXPECT_EQ(panel.HintAt(10 + 12, n->Bottom() + 1), "Left Out");
    EXPECT_EQ(panel.HintAt(10 + 32, n->Bottom() - 1), "Out 2");
    EXPECT_EQ(panel.HintAt(10 + 5, 10 + 12), "Does things");
    // Empty space gives an empty hint.
    EXPECT_EQ(panel.HintAt(300, 200), "");
}

TEST_F(Patcher, AWireCanEndJustBelowAnOutletAndJustAboveAnInlet) {
    KDPatcherNode* a = panel.AddNode(10, 10, "A", 0, 1, nullptr);
    KDPatcherNode* b = panel.AddNode(10, 100, "B", 1, 0, nullptr);
    // The press lands 3 pixels below a's bottom and the release 4 pixels above b's top; the
    // release is at the very edge of a port's reach.
    DragFromTo({a->Left() + 12, a->Bottom() + 3}, {b->Left() + 12, b->Top() - 4});
    ASSERT_EQ(panel.ConnectionCount(), 1);
    EXPECT_EQ(events, std::vector<std::string>{"create A:0 -> B:0"});
}

TEST_F(Patcher, PressInInletBandBeyondLastInletDragsTheNode) {
    KDPatcherNode* n = panel.AddNode(10, 10, "ABCDE", 1, 1, nullptr);
    // x 45 is past inlet 0 at x 22, while y 12 is in the inlet band. With no port there, the press
    // takes the body and starts a node drag.
    Press(panel, 10 + 35, 12);
    EXPECT_TRUE(panel.DraggingNodes());
    EXPECT_FALSE(panel.DraggingConnection());
    // The move of 10 by 10 carries the node from 10,10 to 20,20.
    Move(panel, 10 + 45, 22);
    Release(panel, 10 + 45, 22);
    EXPECT_EQ(n->Left(), 20);
    EXPECT_EQ(n->Top(), 20);
}

TEST_F(Patcher, OverlapTakesTopNodeButNodeIndexAtTakesOldest) {
    KDPatcherNode* a = panel.AddNode(10, 10, "ABCDE", 0, 0, nullptr);
    KDPatcherNode* b = panel.AddNode(30, 20, "ABCDE", 0, 0, nullptr);
    KDPatcherNode* c = panel.AddNode(200, 200, "ABCDE", 0, 0, nullptr);
    const int x = 40, y = 30;  // inside both a and b
    // NodeIndexAt gives the first node in list order that contains the point, here a at index 0.
    EXPECT_EQ(panel.NodeIndexAt(x, y), 0);
    // A press hits the topmost node, b, which is moved to the end of the list and selected alone.
    Press(panel, x, y);
    Release(panel, x, y);
    EXPECT_EQ(panel.Nodes(2), b);  // brought to the front
    EXPECT_EQ(panel.Nodes(0), a);
    EXPECT_EQ(panel.Nodes(1), c);
    ASSERT_EQ(panel.SelectedNodeCount(), 1);
    EXPECT_EQ(panel.SelectedNode(0), b);
    EXPECT_EQ(panel.NodeIndexAt(x, y), 0);  // the owner's lookup still finds the oldest
}

TEST_F(Patcher, ConnectionHitTest) {
    KDPatcherNode* a = panel.AddNode(38, 10, "A", 0, 1, nullptr);
    KDPatcherNode* b = panel.AddNode(38, 150, "A", 1, 0, nullptr);
    KDPatcherConnection* down = panel.AddConnection(a, 0, b, 0);  // (50,37) to (50,149)
    ASSERT_NE(down, nullptr);
    // The outlet point is 38 + 12 = 50 on the bottom edge, 10 + 27; the inlet point is 1 above b's
    // top, at 150 - 1.
    EXPECT_EQ(down->StartPoint(), (KDPoint{50, 37}));
    EXPECT_EQ(down->EndPoint(), (KDPoint{50, 149}));
    // Between ports one above the other the cable runs straight, and takes presses within
    // two pixels of it.
    EXPECT_TRUE(down->HitTest(50, 100));
    EXPECT_TRUE(down->HitTest(52, 100));
    // x 53 is 3 pixels off the line, one past the tolerance. Likewise y 34 is 3 above the start
    // and y 152 is 3 below the end.
    EXPECT_FALSE(down->HitTest(53, 100));
    EXPECT_TRUE(down->HitTest(50, 35));
    EXPECT_FALSE(down->HitTest(50, 34));
    EXPECT_FALSE(down->HitTest(50, 152));

    // Elsewhere it sags in a curve, and is hit along the curve, not across the box of its ends.
    KDPatcherNode* c = panel.AddNode(100, 200, "A", 0, 1, nullptr);
    KDPatcherNode* d = panel.AddNode(200, 100, "A", 1, 0, nullptr);
    KDPatcherConnection* up = panel.AddConnection(c, 0, d, 0);  // (112,227) to (212,99)
    // Every sampled point of the curve must be hit, from the start (0) to the end (kSegments).
    for (int i = 0; i <= KDPatcherConnection::kSegments; ++i) {
        const KDPoint p = up->CurvePoint(i);
        EXPECT_TRUE(up->HitTest(p.x, p.y)) << i;
    }
    EXPECT_EQ(up->CurvePoint(0), up->StartPoint());
    EXPECT_EQ(up->CurvePoint(KDPatcherConnection::kSegments), up->EndPoint());
    EXPECT_GT(up->CurvePoint(2).y, up->StartPoint().y) << "it leaves the outlet downward";
    EXPECT_LT(up->CurvePoint(14).y, up->EndPoint().y) << "and enters the inlet from above";
    // 112,150 and 212,150 lie inside the box spanned by the ends, but off the curve.
    EXPECT_FALSE(up->HitTest(112, 150));
    EXPECT_FALSE(up->HitTest(212, 150));
}

// ---- drawing connections -----------------------------------------------------------------------

TEST_F(Patcher, DraggingFromOutletToInletCreatesConnection) {
    KDPatcherNode* src = panel.AddNode(10, 10, "Src", 0, 2, nullptr);
    KDPatcherNode* dst = panel.AddNode(100, 120, "Dst", 3, 0, nullptr);
    // The wire goes from outlet 1 of src to inlet 2 of dst, each picked by index.
    DragFromTo(Outlet(src, 1), Inlet(dst, 2));
    ASSERT_EQ(panel.ConnectionCount(), 1);
    KDPatcherConnection* c = panel.Connections(0);
    EXPECT_EQ(c->Source(), src);
    EXPECT_EQ(c->OutletIndex(), 1);
    EXPECT_EQ(c->Destination(), dst);
    EXPECT_EQ(c->InletIndex(), 2);
    // Attached, together with the end points, shows that the wire is bound to both nodes' port
    // points.
    EXPECT_TRUE(c->Attached());
    EXPECT_EQ(c->StartPoint(), src->OutletPoint(1));
    EXPECT_EQ(c->EndPoint(), dst->InletPoint(2));
    EXPECT_EQ(events, std::vector<std::string>{"create Src:1 -> Dst:2"});
    // Creating a wire by dragging marks the patch as modified.
    EXPECT_TRUE(panel.Modified());

    // The wire is drawn from the outlet's point to the inlet's point.
    RecordingCanvas canvas;
    panel.Paint(canvas);
    bool starts = false, ends = false;
    // Some line must start at the outlet point and some line must end at the inlet point; the
    // inner pieces of the curve are not checked.
    for (const auto& l : canvas.Of(RecordingCanvas::Op::Line)) {
        starts |= l.a == src->OutletPoint(1);
        ends |= l.b == dst->InletPoint(2);
    }
    EXPECT_TRUE(starts && ends);
}

TEST_F(Patcher, DraggingFromInletToOutletConnectsOutletToInlet) {
    KDPatcherNode* src = panel.AddNode(10, 10, "Src", 0, 1, nullptr);
    KDPatcherNode* dst = panel.AddNode(100, 120, "Dst", 1, 0, nullptr);
    DragFromTo(Inlet(dst, 0), Outlet(src, 0));
    ASSERT_EQ(panel.ConnectionCount(), 1);
    EXPECT_EQ(panel.Connections(0)->Source(), src);
    EXPECT_EQ(panel.Connections(0)->Destination(), dst);
}

TEST_F(Patcher, ConnectionDragsThatCreateNothing) {
    KDPatcherNode* a = panel.AddNode(10, 10, "A", 1, 1, nullptr);
    KDPatcherNode* b = panel.AddNode(100, 120, "B", 1, 1, nullptr);
    DragFromTo(Outlet(a, 0), Outlet(b, 0));  // outlet to outlet
    DragFromTo(Outlet(a, 0), {300, 250});    // to empty space
    DragFromTo(Outlet(a, 0), Inlet(a, 0));   // to its own node
    DragFromTo(Inlet(a, 0), Inlet(b, 0));    // inlet to inlet
    EXPECT_EQ(panel.ConnectionCount(), 0);
    EXPECT_TRUE(events.empty());
    // Every refused drag still ends the wire drag on release.
    EXPECT_FALSE(panel.DraggingConnection());
}

TEST_F(Patcher, LeavingAPortForOneThatMayNotTakeTheWireDropsTheHighlight) {
    KDPatcherNode* a = panel.AddNode(10, 10, "A", 1, 1, nullptr);
    KDPatcherNode* b = panel.AddNode(100, 120, "B", 1, 1, nullptr);
    const KDPoint from = Outlet(a, 0), good = Inlet(b, 0), own = Inlet(a, 0);
    Press(panel, from.x, from.y);
    Move(panel, good.x, good.y);
    // Over a port that may take the wire, both the node and the inlet index are highlighted.
    EXPECT_EQ(panel.HighlightNode(), b);
    EXPECT_EQ(panel.HighlightInlet(), 0);
    // Over the dragging node's own inlet, which may not take the wire: no highlight stays
    // behind on b, so the release creates nothing.
    Move(panel, own.x, own.y);
    EXPECT_EQ(panel.HighlightInlet(), -1);
    Release(panel, own.x, own.y);
    EXPECT_EQ(panel.ConnectionCount(), 0);
}

TEST_F(Patcher, CancelledAndRepeatedConnections) {
    KDPatcherNode* a = panel.AddNode(10, 10, "A", 0, 1, nullptr);
    KDPatcherNode* b = panel.AddNode(100, 120, "B", 1, 0, nullptr);
    bool refuse = true;
    // Setting cancel to true drops the wire before it reaches either node's list.
    panel.OnCreateConnection = [&](KDPatcherPanel&, KDPatcherConnection*, bool& cancel) {
        cancel = refuse;
    };
    DragFromTo(Outlet(a, 0), Inlet(b, 0));
    EXPECT_EQ(panel.ConnectionCount(), 0);
    EXPECT_TRUE(a->Connections().empty());
    refuse = false;
    DragFromTo(Outlet(a, 0), Inlet(b, 0));
    DragFromTo(Outlet(a, 0), Inlet(b, 0));
    EXPECT_EQ(panel.ConnectionCount(), 2);  // the same wire twice gives two wires
    // Each duplicate wire is listed on both of its nodes.
    EXPECT_EQ(a->Connections().size(), 2u);
    EXPECT_EQ(b->Connections().size(), 2u);
}

TEST_F(Patcher, AddConnectionRefusesPortsTheNodesDoNotHave) {
    KDPatcherNode* a = panel.AddNode(10, 10, "A", 0, 1, nullptr);
    KDPatcherNode* b = panel.AddNode(100, 120, "B", 2, 0, nullptr);
    // a has one outlet, so index 1 is refused. b has two inlets, so inlet index 2 is refused as
    // well.
    EXPECT_EQ(panel.AddConnection(a, 1, b, 0), nullptr);
    EXPECT_EQ(panel.AddConnection(a, 0, b, 2), nullptr);
    EXPECT_EQ(panel.AddConnection(a, -1, b, 0), nullptr);
    // A null source gives nullptr instead of a wire.
    EXPECT_EQ(panel.AddConnection(nullptr, 0, b, 0), nullptr);
    EXPECT_NE(panel.AddConnection(a, 0, b, 1), nullptr);
    EXPECT_TRUE(events.empty());  // adding fires nothing
}

// ---- deletion ----------------------------------------------------------------------------------

TEST_F(Patcher, DeletingANodeReportsItsConnectionsFirst) {
    KDPatcherNode* a = panel.AddNode(10, 10, "A", 1, 1, nullptr);
    KDPatcherNode* b = panel.AddNode(100, 120, "B", 1, 1, nullptr);
    KDPatcherNode* c = panel.AddNode(200, 10, "C", 1, 1, nullptr);
    panel.AddConnection(a, 0, b, 0);
    panel.AddConnection(b, 0, c, 0);
    panel.AddConnection(c, 0, a, 0);
    // RemoveNode reports each of b's wires, in the order they were added, and then the node. The
    // wire from c to a does not touch b and stays.
    EXPECT_TRUE(panel.RemoveNode(b));
    EXPECT_EQ(events,
              (std::vector<std::string>{"delete wire A->B", "delete wire B->C", "delete node B"}));
    EXPECT_EQ(panel.NodeCount(), 2);
    EXPECT_EQ(panel.ConnectionCount(), 1);
    EXPECT_EQ(a->Connections().size(), 1u);
}

TEST_F(Patcher, RefusedConnectionDeletionKeepsItsNode) {
    KDPatcherNode* a = panel.AddNode(10, 10, "A", 1, 1, nullptr);
    KDPatcherNode* b = panel.AddNode(100, 120, "B", 1, 1, nullptr);
    panel.AddConnection(a, 0, b, 0);
    panel.OnDeleteConnection = [](KDPatcherPanel&, KDPatcherConnection*, bool& cancel) {
        cancel = true;
    };
    // A cancelled wire deletion makes RemoveNode return false and leaves both the node and the
    // wire in place.
    EXPECT_FALSE(panel.RemoveNode(b));
    EXPECT_EQ(panel.NodeCount(), 2);
    ASSERT_EQ(panel.ConnectionCount(), 1);
    EXPECT_EQ(panel.Connections(0)->Destination(), b);
}

TEST_F(Patcher, DeleteKeyRemovesSelectionAndCtrlASelectsNodes) {
    KDPatcherNode* a = panel.AddNode(10, 10, "A", 1, 1, nullptr);
    KDPatcherNode* b = panel.AddNode(100, 120, "B", 1, 1, nullptr);
    panel.AddNode(200, 10, "C", 1, 1, nullptr);
    panel.AddConnection(a, 0, b, 0);
    // Ctrl+A selects every node and no wire.
    Char(panel, U'a', ssCtrl);
    EXPECT_EQ(panel.SelectedNodeCount(), 3);
    EXPECT_EQ(panel.SelectedConnectionCount(), 0);

    // Select the wire alone by clicking it, then delete it.
    const KDPoint mid{(a->OutletPoint(0).x + b->InletPoint(0).x) / 2,
                      (a->OutletPoint(0).y + b->InletPoint(0).y) / 2};
    // A plain click on the wire drops the node selection and selects the wire alone.
    Press(panel, mid.x, mid.y);
    Release(panel, mid.x, mid.y);
    EXPECT_EQ(panel.SelectedNodeCount(), 0);
    ASSERT_EQ(panel.SelectedConnectionCount(), 1);
    Key(panel, KDKey::Delete);
    EXPECT_EQ(panel.ConnectionCount(), 0);
    EXPECT_EQ(panel.NodeCount(), 3);

    panel.SelectAll();
    Key(panel, KDKey::Delete);
    EXPECT_EQ(panel.NodeCount(), 0);
    // One event is for the wire deleted first, then three are for the nodes, which have no wires
    // left by then.
    EXPECT_EQ(events.size(), 4u);  // the wire, then three nodes
}

TEST_F(Patcher, ClearRemovesEverythingWithEvents) {
    KDPatcherNode* a = panel.AddNode(10, 10, "A", 1, 1, nullptr);
    KDPatcherNode* b = panel.AddNode(100, 120, "B", 1, 1, nullptr);
    panel.AddConnection(a, 0, b, 0);
    // Clear reports the wires before the nodes, and the nodes in the order they were added.
    panel.Clear();
    EXPECT_EQ(panel.NodeCount(), 0);
    EXPECT_EQ(panel.ConnectionCount(), 0);
    EXPECT_EQ(panel.SelectedNodeCount(), 0);
    EXPECT_EQ(events,
              (std::vector<std::string>{"delete wire A->B", "delete node A", "delete node B"}));
}

// ---- selection ---------------------------------------------------------------------------------

TEST_F(Patcher, ShiftClickTogglesNodes) {
    KDPatcherNode* a = panel.AddNode(10, 10, "A", 0, 0, nullptr);
    KDPatcherNode* b = panel.AddNode(100, 10, "B", 0, 0, nullptr);
    auto click = [&](KDPatcherNode* n, unsigned shift) {
        Press(panel, Body(n).x, Body(n).y, shift);
        Release(panel, Body(n).x, Body(n).y, shift);
    };
    // A plain click selects only a; Shift then adds b.
    click(a, 0);
    click(b, ssShift);
    EXPECT_EQ(panel.SelectedNodeCount(), 2);
    // Clicks without a move leave no node drag running after the release.
    EXPECT_FALSE(panel.DraggingNodes());
    click(a, ssShift);  // one of several: deselected
    ASSERT_EQ(panel.SelectedNodeCount(), 1);
    EXPECT_EQ(panel.SelectedNode(0), b);
    click(b, ssShift);  // the only selected node stays selected
    EXPECT_EQ(panel.SelectedNodeCount(), 1);
    click(a, 0);
    ASSERT_EQ(panel.SelectedNodeCount(), 1);
    EXPECT_EQ(panel.SelectedNode(0), a);
}

TEST_F(Patcher, ShiftClickTogglesConnections) {
    KDPatcherNode* a = panel.AddNode(10, 10, "A", 0, 1, nullptr);
    KDPatcherNode* b = panel.AddNode(10, 150, "B", 1, 0, nullptr);
    KDPatcherConnection* c = panel.AddConnection(a, 0, b, 0);
    // 22,90 lies on the straight wire from a's outlet (22,37) to b's inlet (22,149). b, the node
    // added last, is selected at this point and a is not.
    Press(panel, 22, 90, ssShift);
    Release(panel, 22, 90, ssShift);
    EXPECT_TRUE(c->Selected());
    EXPECT_TRUE(b->Selected()) << "Shift keeps the nodes selected";
    EXPECT_FALSE(a->Selected());
    Press(panel, 22, 90, ssShift);
    Release(panel, 22, 90, ssShift);
    EXPECT_FALSE(c->Selected());
}

TEST_F(Patcher, PressOnEmptySpaceClearsSelectionOnlyWhenFocused) {
    KDPatcherNode* a = panel.AddNode(10, 10, "A", 0, 0, nullptr);
    ASSERT_FALSE(panel.Focused());
    // The panel starts unfocused, and the host grants the focus on this press; a is still selected
    // from being added.
    Press(panel, 300, 250);
    Release(panel, 300, 250);
    EXPECT_TRUE(panel.Focused());
    EXPECT_TRUE(a->Selected()) << "the press that brought the focus keeps the selection";
    // Now that the panel is focused, a press on empty space clears the selection.
    Press(panel, 300, 250);
    Release(panel, 300, 250);
    EXPECT_FALSE(a->Selected());
}

TEST_F(Patcher, RubberBandSelectsOverlappedNodes) {
    KDPatcherNode* a = panel.AddNode(20, 20, "A", 0, 0, nullptr);
    KDPatcherNode* b = panel.AddNode(200, 20, "B", 0, 0, nullptr);
    panel.SetFocused(true);
    // A press on empty space in a focused panel starts a rubber band and clears the selection.
    Press(panel, 100, 100);
    EXPECT_TRUE(panel.RubberBanding());
    EXPECT_EQ(panel.SelectedNodeCount(), 0);
    Move(panel, 30, 30);
    EXPECT_TRUE(a->Selected());
    EXPECT_FALSE(b->Selected());
    {
        RecordingCanvas canvas;
        panel.Paint(canvas);
        // The band is drawn as four XOR lines in mid grey, one for each side.
        const auto band = canvas.Of(RecordingCanvas::Op::XorLine);
        ASSERT_EQ(band.size(), 4u);
        EXPECT_EQ(band[0].color, (KDColor{128, 128, 128}));
    }
    Move(panel, 300, 30);  // now over b only
    EXPECT_FALSE(a->Selected());
    EXPECT_TRUE(b->Selected());
    // a spans y 20 to 47, and the band now spans x 30..100 and y 47..100. They share only a's
    // bottom edge, so a is not selected.
    Move(panel, 30, 47);  // touching a's bottom edge only: no area in common
    EXPECT_FALSE(a->Selected());
    // After the release no band is drawn.
    Release(panel, 30, 47);
    EXPECT_FALSE(panel.RubberBanding());
    RecordingCanvas after;
    panel.Paint(after);
    EXPECT_TRUE(after.Of(RecordingCanvas::Op::XorLine).empty());
}

TEST_F(Patcher, SelectionColoursDependOnFocus) {
    KDPatcherNode* a = panel.AddNode(10, 10, "A", 0, 1, nullptr);
    KDPatcherNode* b = panel.AddNode(10, 150, "B", 1, 0, nullptr);
    KDPatcherConnection* c = panel.AddConnection(a, 0, b, 0);
    Press(panel, 22, 90, ssShift);  // also selects the wire, and focuses the panel
    Release(panel, 22, 90, ssShift);
    ASSERT_TRUE(c->Selected() && b->Selected() && panel.Focused());
    // Returns the width of the line that starts at the wire's start point, or 0 if no such line is
    // drawn.
    auto wireWidth = [&](const RecordingCanvas& canvas) {
        for (const auto& l : canvas.Of(RecordingCanvas::Op::Line))
            if (l.a == c->StartPoint()) return l.width;
        return 0;
    };
    auto filled = [&](const RecordingCanvas& canvas, KDColor colour) {
        // The node's body fill starts 4 pixels below its top, under the inlet tabs.
        for (const auto& r : canvas.Of(RecordingCanvas::Op::FillRect))
            if (r.rect.left == b->Left() && r.rect.top == b->Top() + 4 && r.color == colour)
                return true;
        return false;
    };
    RecordingCanvas focused;
    panel.Paint(focused);
    // When selected in a focused panel, the wire is 2 pixels wide and the body uses the highlight
    // colour. When unfocused, the wire is 1 pixel wide and the body uses the button face.
    EXPECT_EQ(wireWidth(focused), 2);
    EXPECT_TRUE(filled(focused, RecordingCanvas::kHighlight));
    panel.SetFocused(false);
    RecordingCanvas unfocused;
    panel.Paint(unfocused);
    EXPECT_EQ(wireWidth(unfocused), 1);
    EXPECT_FALSE(filled(unfocused, RecordingCanvas::kHighlight));
    EXPECT_TRUE(filled(unfocused, RecordingCanvas::kBtnFace));
}

// ---- moving ------------------------------------------------------------------------------------

TEST_F(Patcher, DraggingMovesEverySelectedNodeAndTheirWires) {
    KDPatcherNode* a = panel.AddNode(10, 10, "A", 0, 1, nullptr);
    KDPatcherNode* b = panel.AddNode(100, 150, "B", 1, 0, nullptr);
    KDPatcherNode* still = panel.AddNode(300, 10, "C", 0, 0, nullptr);
    KDPatcherConnection* c = panel.AddConnection(a, 0, b, 0);
    panel.SelectAll();
    panel.SetModified(false);
    int moveEvents = 0;
    panel.OnMouseMove = [&](KDControl&, const KDMouseEvent&) { ++moveEvents; };
    // The selection stays on the press; the release without any move then narrows it to C.
    Press(panel, 300 + 5, 10 + 12);  // on C, selected: the selection stays
    Release(panel, 305, 22);
    ASSERT_EQ(panel.SelectedNodeCount(), 1) << "a click without moving selects that node only";
    EXPECT_EQ(panel.SelectedNode(0), still);

    panel.SelectAll();
    const KDPoint grip = Body(a);
    Press(panel, grip.x, grip.y);
    // The two moves add up to (15, 7), and every selected node moves by that: a to 25,17, b to
    // 115,157 and C to 315,17.
    Move(panel, grip.x + 10, grip.y + 3);
    Move(panel, grip.x + 15, grip.y + 7);
    Release(panel, grip.x + 15, grip.y + 7);
    EXPECT_EQ(moveEvents, 0) << "a node drag keeps its moves to itself";
    EXPECT_EQ((KDPoint{a->Left(), a->Top()}), (KDPoint{25, 17}));
    EXPECT_EQ((KDPoint{b->Left(), b->Top()}), (KDPoint{115, 157}));
    EXPECT_EQ((KDPoint{still->Left(), still->Top()}), (KDPoint{315, 17}));
    // Both wire ends follow their ports.
    EXPECT_EQ(c->StartPoint(), a->OutletPoint(0));
    EXPECT_EQ(c->EndPoint(), b->InletPoint(0));
    EXPECT_TRUE(panel.Modified());
    EXPECT_EQ(panel.SelectedNodeCount(), 3);
}

// ---- scrolling ---------------------------------------------------------------------------------

TEST_F(Patcher, ScrollRangeAppearsAfterANodeIsDraggedOffTheEdge) {
    KDPatcherNode* n = panel.AddNode(10, 10, "A", 0, 0, nullptr);
    EXPECT_FALSE(panel.HorzScrollBar.Enabled());
    EXPECT_FALSE(panel.VertScrollBar.Enabled());
    // With all content in view, the extent is the panel's own rectangle and neither bar is
    // enabled.
    EXPECT_EQ(panel.Extent(), (KDRect{0, 0, 400, 300}));

    Press(panel, Body(n).x, Body(n).y);
    Move(panel, Body(n).x + 400, Body(n).y);
    EXPECT_FALSE(panel.HorzScrollBar.Enabled()) << "the range follows only on release";
    Release(panel, Body(n).x + 400, Body(n).y);
    EXPECT_TRUE(panel.HorzScrollBar.Enabled());
    // The extent reaches 3 pixels past the node's right edge. The horizontal page is 401, the
    // panel width plus 1, and at position 0 the low arrow is off.
    EXPECT_EQ(panel.Extent().right, n->Right() + 3);
    EXPECT_EQ(panel.HorzScrollBar.Max(), n->Right() + 3);
    EXPECT_EQ(panel.HorzScrollBar.Page(), 401);
    EXPECT_FALSE(panel.HorzScrollBar.LowArrowEnabled());

    // "End" brings the far edge into view by moving the content.
    const int right = n->Right();
    // Bottom on the horizontal bar scrolls to the far end. The content moves left by right + 3 -
    // 400, so the right edge of the extent meets the panel's.
    panel.Scroll(KDScrollBarKind::Horizontal, KDScrollCode::Bottom);
    EXPECT_EQ(panel.Extent().right, 400);
    EXPECT_EQ(n->Right(), right - (right + 3 - 400));
    EXPECT_EQ(panel.HorzScrollBar.Position(), panel.HorzScrollBar.MaxPosition());
    EXPECT_FALSE(panel.HorzScrollBar.HighArrowEnabled());
    // Top moves the content back to where it started.
    panel.Scroll(KDScrollBarKind::Horizontal, KDScrollCode::Top);
    EXPECT_EQ(n->Right(), right);
}

TEST_F(Patcher, ScrollingMovesNodesAndWires) {
    KDPatcherNode* a = panel.AddNode(10, 10, "A", 0, 1, nullptr);
    // b at y 500 lies below the 300-pixel panel, so the vertical bar is enabled at once, without
    // any drag.
    KDPatcherNode* b = panel.AddNode(10, 500, "B", 1, 0, nullptr);
    KDPatcherConnection* c = panel.AddConnection(a, 0, b, 0);
    ASSERT_TRUE(panel.VertScrollBar.Enabled());
    // A line is 8 pixels, so a's top goes from 10 to 2.
    panel.Scroll(KDScrollBarKind::Vertical, KDScrollCode::LineDown);
    EXPECT_EQ(a->Top(), 2);
    EXPECT_EQ(c->EndPoint(), b->InletPoint(0));
    panel.Scroll(KDScrollBarKind::Vertical, KDScrollCode::PageDown);
    EXPECT_EQ(b->Bottom() + 3, 300) << "a page further is limited to the end";
    panel.Scroll(KDScrollBarKind::Vertical, KDScrollCode::LineUp);
    // A line up from the end moves the content 8 pixels down again.
    EXPECT_EQ(b->Bottom() + 3, 308);
    panel.Scroll(KDScrollBarKind::Vertical, KDScrollCode::ThumbTrack, 0);
    EXPECT_EQ(b->Bottom() + 3, 308) << "tracking is off";
    // ThumbPosition 0 scrolls back to the start, which puts a's top at 10 again.
    panel.Scroll(KDScrollBarKind::Vertical, KDScrollCode::ThumbPosition, 0);
    EXPECT_EQ(a->Top(), 10);
}

// ---- cables and ports ---------------------------------------------------------------------------

// Every port takes presses over at least 10 by 8 pixels around its tab: from kPortReach above
// (or below) the node's edge into the node.
TEST_F(Patcher, EveryPortTakesPressesOverAtLeastTenByEightPixels) {
    KDPatcherNode* n = panel.AddNode(40, 40, "Mixer", 4, 3, nullptr);
    // An inlet point is 1 above the top, so dy -3..4 covers 4 pixels above the edge to 3 inside
    // it. dx -5..4 is 10 pixels wide.
    for (int i = 0; i < 4; ++i) {
        const KDPoint p = n->InletPoint(i);
        for (int dx = -5; dx < 5; ++dx)
            for (int dy = -3; dy < 5; ++dy) {
                const KDNodeHit hit = n->HitTest(p.x + dx, p.y + dy);
                EXPECT_EQ(hit.zone, KDNodeZone::Inlet) << i << " " << dx << "," << dy;
                EXPECT_EQ(hit.index, i) << i << " " << dx << "," << dy;
            }
    }
    // An outlet point is on the bottom edge, so dy -4..3 covers 4 pixels inside the edge to 3
    // beyond it.
    for (int i = 0; i < 3; ++i) {
        const KDPoint p = n->OutletPoint(i);
        for (int dx = -5; dx < 5; ++dx)
            for (int dy = -4; dy < 4; ++dy) {
                const KDNodeHit hit = n->HitTest(p.x + dx, p.y + dy);
                EXPECT_EQ(hit.zone, KDNodeZone::Outlet) << i << " " << dx << "," << dy;
                EXPECT_EQ(hit.index, i) << i << " " << dx << "," << dy;
            }
    }
}

TEST_F(Patcher, CablesTakeTheirSourcesColourAndRunUnderTheNodes) {
    KDPatcherNode* a = panel.AddNode(10, 10, "A", 0, 2, nullptr);
    KDPatcherNode* b = panel.AddNode(200, 10, "B", 0, 1, nullptr);
    KDPatcherNode* mix = panel.AddNode(60, 150, "Mix", 3, 0, nullptr);
    // a's two wires and b's one wire feed the three inlets of mix.
    KDPatcherConnection* a0 = panel.AddConnection(a, 0, mix, 0);
    KDPatcherConnection* a1 = panel.AddConnection(a, 1, mix, 1);
    KDPatcherConnection* b0 = panel.AddConnection(b, 0, mix, 2);
    panel.ClearSelection();
    RecordingCanvas canvas;
    panel.Paint(canvas);
    auto colourOf = [&](const KDPatcherConnection* k) {
        for (const auto& l : canvas.Of(RecordingCanvas::Op::Line))
            if (l.a == k->StartPoint()) return l.color;
        // ADD_FAILURE lets the lambda fail the test and still return a colour.
        ADD_FAILURE() << "not drawn";
        return KDColor{};
    };
    EXPECT_EQ(colourOf(a0), colourOf(a1)) << "one source, one colour";
    EXPECT_NE(colourOf(a0), colourOf(b0));
    EXPECT_NE(colourOf(a0), RecordingCanvas::kWindowText);

    // Every cable's line comes before the first thing a node draws.
    int lastCable = -1, firstNode = -1;
    // Lines in b0's colour count as cable lines, and the first Text item marks where node drawing
    // begins; the last such line must come before that text.
    for (std::size_t i = 0; i < canvas.items.size(); ++i) {
        const auto& item = canvas.items[i];
        if (item.op == RecordingCanvas::Op::Line && item.color == colourOf(b0))
            lastCable = int(i);
        if (item.op == RecordingCanvas::Op::Text && firstNode < 0) firstNode = int(i);
    }
    EXPECT_GE(firstNode, 0);
    EXPECT_LT(lastCable, firstNode);

    // Built again in the same order, the patch has the same colours.
    const KDColor before = colourOf(b0);
    // After Clear, rebuilding the nodes in the same order gives b0 its earlier colour, even though
    // a's wires are not added this time.
    panel.Clear();
    a = panel.AddNode(10, 10, "A", 0, 2, nullptr);
    b = panel.AddNode(200, 10, "B", 0, 1, nullptr);
    mix = panel.AddNode(60, 150, "Mix", 3, 0, nullptr);
    b0 = panel.AddConnection(b, 0, mix, 2);
    canvas.items.clear();
    panel.Paint(canvas);
    EXPECT_EQ(colourOf(b0), before);
}

TEST_F(Patcher, AHoveredCableIsDrawnThickerWithItsEndsMarked) {
    KDPatcherNode* a = panel.AddNode(10, 10, "A", 0, 1, nullptr);
    KDPatcherNode* b = panel.AddNode(150, 150, "B", 1, 0, nullptr);
    KDPatcherConnection* c = panel.AddConnection(a, 0, b, 0);
    panel.ClearSelection();
    // Returns the width of the line that leaves the start point, and how many small fill
    // rectangles (at most 8 wide) cover either end.
    auto drawn = [&] {
        RecordingCanvas canvas;
        panel.Paint(canvas);
        int width = 0, ends = 0;
        for (const auto& l : canvas.Of(RecordingCanvas::Op::Line))
            if (l.a == c->StartPoint()) width = l.width;
        for (const auto& r : canvas.Of(RecordingCanvas::Op::FillRect))
            for (KDPoint end : {c->StartPoint(), c->EndPoint()})
                ends += r.rect.Contains(end.x, end.y) && r.rect.Width() <= 8;
        return std::pair{width, ends};
    };
    EXPECT_EQ(drawn(), (std::pair{1, 0}));
    const KDPoint middle = c->CurvePoint(KDPatcherConnection::kSegments / 2);
    // Hovering the middle of the curve highlights the cable: it is drawn 2 pixels wide and both of
    // its ends are marked.
    Move(panel, middle.x, middle.y, 0);
    EXPECT_EQ(panel.HighlightConnection(), c);
    EXPECT_EQ(drawn(), (std::pair{2, 2}));
    // 40 pixels to the side is off the cable, so the plain look returns.
    Move(panel, middle.x + 40, middle.y, 0);
    EXPECT_EQ(panel.HighlightConnection(), nullptr);
    EXPECT_EQ(drawn(), (std::pair{1, 0}));
}

TEST_F(Patcher, WiringNamesThePortItStartsFromAndTheOneUnderTheMouse) {
    KDPatcherNode* src = panel.AddNode(10, 10, "Src", 0, 2, nullptr);
    KDPatcherNode* dst = panel.AddNode(100, 120, "Dst", 3, 0, nullptr);
    src->SetPortNames({}, {"Left", "Right"});
    dst->SetPortNames({"In A", "In B", "Gain"}, {});
    const KDPoint from = Outlet(src, 1), to = Inlet(dst, 2);
    Press(panel, from.x, from.y);
    // Halfway along the drag, only the source port's name is drawn.
    Move(panel, (from.x + to.x) / 2, (from.y + to.y) / 2);
    RecordingCanvas midway;
    panel.Paint(midway);
    EXPECT_GE(midway.TextIndex("Right"), 0);
    EXPECT_LT(midway.TextIndex("Gain"), 0);
    // Over inlet 2 its name "Gain" is added, while the other inlets' names stay hidden.
    Move(panel, to.x, to.y);
    RecordingCanvas over;
    panel.Paint(over);
    EXPECT_GE(over.TextIndex("Right"), 0);
    EXPECT_GE(over.TextIndex("Gain"), 0);
    EXPECT_LT(over.TextIndex("In A"), 0);
    Release(panel, to.x, to.y);
    RecordingCanvas after;
    panel.Paint(after);
    EXPECT_LT(after.TextIndex("Right"), 0) << "only while wiring";
}

// Each case gives a rectangle in view coordinates and how far the origin, and with it the content,
// must move, using a margin of 10.
TEST_F(Patcher, ScrollIntoViewMovesTheViewAsLittleAsShowsTheRectangle) {
    KDPatcherNode* n = panel.AddNode(10, 10, "A", 1, 1, nullptr);
    struct Case {
        KDRect r;
        KDPoint moved;
    } cases[] = {
        {{20, 20, 60, 40}, {0, 0}},       // in view already
        {{380, 20, 420, 40}, {-30, 0}},   // past the right edge: to 10 pixels from it
        {{20, 290, 60, 320}, {0, -30}},   // past the bottom
        {{-50, -20, 0, 0}, {60, 30}},     // above and left
        {{0, 500, 900, 520}, {10, -230}},  // wider than the view: its left edge shows
    };
    // In the worked cases, a right edge at 420 moves by -30 to sit at 390, 10 pixels from the
    // panel's 400. A rectangle at -50,-20 moves by 60,30 to reach 10,10. A rectangle 900 wide
    // cannot fit, so its left edge goes to 10 (+10) while its bottom at 520 goes to 290 (-230).
    for (const Case& k : cases) {
        const KDPoint before = panel.ScrollOrigin();
        const int left = n->Left(), top = n->Top();
        panel.ScrollIntoView(k.r, 10);
        const KDPoint moved{panel.ScrollOrigin().x - before.x, panel.ScrollOrigin().y - before.y};
        EXPECT_EQ(moved, k.moved) << k.r.left << "," << k.r.top;
        EXPECT_EQ(n->Left() - left, moved.x) << "the view moves the content";
        EXPECT_EQ(n->Top() - top, moved.y);
    }
    // ResetScrollOrigin takes back every move: the origin returns to 0,0 and n returns to its
    // first place.
    panel.ResetScrollOrigin();
    EXPECT_EQ(panel.ScrollOrigin(), KDPoint{});
    EXPECT_EQ(n->Left(), 10);
}

// Whoever follows the selection (the keyboard panel) hears of every change of the selected
// nodes, by click, Shift-click, rubber band, Select All, clearing or a deleted node, and of
// nothing else.
TEST_F(Patcher, EveryChangeOfTheSelectedNodesIsTold) {
    KDPatcherNode* a = panel.AddNode(20, 20, "A", 0, 1, nullptr);
    KDPatcherNode* b = panel.AddNode(200, 20, "B", 1, 0, nullptr);
    panel.ClearSelection();
    std::vector<int> counts;
    // Each call records the number of nodes selected at that moment.
    panel.OnSelectionChanged = [&](KDPatcherPanel& p) { counts.push_back(p.SelectedNodeCount()); };
    panel.SetFocused(true);
    Press(panel, a->Left() + 5, a->Top() + 12);
    Release(panel, a->Left() + 5, a->Top() + 12);
    EXPECT_EQ(counts, (std::vector<int>{1}));
    // The same node again: no change.
    Press(panel, a->Left() + 5, a->Top() + 12);
    Release(panel, a->Left() + 5, a->Top() + 12);
    EXPECT_EQ(counts, (std::vector<int>{1}));
    Press(panel, b->Left() + 5, b->Top() + 12, ssShift);
    Release(panel, b->Left() + 5, b->Top() + 12, ssShift);
    EXPECT_EQ(counts.back(), 2);
    counts.clear();
    // Only the first clear changes the selection, so only one 0 is recorded.
    panel.ClearSelection();
    panel.ClearSelection();  // nothing left to clear
    EXPECT_EQ(counts, (std::vector<int>{0}));
    // SelectAll tells once, with both nodes selected.
    panel.SelectAll();
    EXPECT_EQ(counts, (std::vector<int>{0, 2}));
    panel.AddConnection(a, 0, b, 0);
    counts.clear();
    // Delete removes both nodes and the wire, and the last count told is 0.
    Key(panel, KDKey::Delete);
    EXPECT_FALSE(counts.empty());
    EXPECT_EQ(counts.back(), 0);
    EXPECT_EQ(panel.NodeCount(), 0);
}
