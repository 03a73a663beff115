// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/KDPatcherConnection.h"
#include "ui/KDPatcherNode.h"
#include "ui/KDScrollingCanvas.h"

// The patcher canvas: nodes with inlet and outlet tabs, wires between them, selection by click,
// Shift-click and rubber band, moving by drag, wiring by dragging from a tab to a tab of the
// other direction: a signal outlet to a signal inlet, a note outlet to a note inlet, never a
// signal port to a note port. The panel knows nothing of what the nodes stand for; it reports
// the user's edits through its events and leaves the rest to its owner.
class KDPatcherPanel : public KDScrollingCanvas {
public:
    using NodeEvent = std::function<void(KDPatcherPanel& sender, KDPatcherNode* node)>;
    using ConnectionEvent =
        std::function<void(KDPatcherPanel& sender, KDPatcherConnection* connection, bool& cancel)>;

    KDPatcherPanel(int width = 400, int height = 300);
    ~KDPatcherPanel() override;

    int NodeCount() const { return int(nodes_.size()); }
    KDPatcherNode* Nodes(int i) const { return nodes_[i].get(); }
    int ConnectionCount() const { return int(connections_.size()); }
    KDPatcherConnection* Connections(int i) const { return connections_[i].get(); }

    KDPatcherNode* AddNode(int x, int y, const std::string& caption, int inletCount,
                           int outletCount, VTContraption* data);
    // Returns nullptr, adding nothing, for a missing node or a port the node does not have.
    KDPatcherConnection* AddConnection(KDPatcherNode* source, int outletIndex,
                                       KDPatcherNode* destination, int inletIndex);
    // A note cable between a note outlet and a note inlet, by their note port numbers.
    KDPatcherConnection* AddNoteConnection(KDPatcherNode* source, int noteOutletIndex,
                                           KDPatcherNode* destination, int noteInletIndex);
    void RemoveConnection(KDPatcherConnection* c);
    // A node's new caption (its contraption renamed); the node's width follows it.
    void SetNodeCaption(KDPatcherNode* n, const std::string& caption);
    // Returns false when the owner refused to let one of the node's connections go: the node
    // stays then, with that connection.
    bool RemoveNode(KDPatcherNode* n);
    void Clear();
    void DeleteSelection();
    void SelectAll();
    void ClearSelection();
    // Adds one of the panel's nodes to the selection (a paste selects every node it made).
    void AddToSelection(KDPatcherNode* n);

    int SelectedNodeCount() const { return int(selectedNodes_.size()); }
    KDPatcherNode* SelectedNode(int i) const { return selectedNodes_[i]; }
    int SelectedConnectionCount() const { return int(selectedConnections_.size()); }
    KDPatcherConnection* SelectedConnection(int i) const { return selectedConnections_[i]; }

    // The oldest node whose rectangle holds the point, or -1.
    int NodeIndexAt(int x, int y) const;

    bool Modified() const { return modified_; }
    void SetModified(bool m) { modified_ = m; }

    // Interaction state, for hosts and tests.
    bool DraggingNodes() const { return nodeDrag_; }
    // How far the present (or last) node drag has moved the selected nodes.
    KDPoint DragOffset() const { return dragOffset_; }
    bool DraggingConnection() const { return connectionDrag_; }
    bool RubberBanding() const { return rubberBand_; }
    KDRect RubberBandRect() const;
    KDPatcherNode* HighlightNode() const { return hoverNode_; }
    // The cable under the mouse (none while wiring, moving or banding).
    KDPatcherConnection* HighlightConnection() const { return hoverConnection_; }
    // The signal port under the mouse, or -1.
    int HighlightInlet() const { return hover_.zone == KDNodeZone::Inlet ? hover_.index : -1; }
    int HighlightOutlet() const { return hover_.zone == KDNodeZone::Outlet ? hover_.index : -1; }
    // The port of either kind under the mouse (zone None for none).
    KDNodeHit HighlightPort() const { return hover_; }

    NodeEvent OnDeleteNode;
    ConnectionEvent OnCreateConnection;
    ConnectionEvent OnDeleteConnection;
    // Around the removals of DeleteSelection (true before, false after), so an owner can take
    // them as one edit.
    std::function<void(KDPatcherPanel& sender, bool starting)> OnDeleteSelection;
    // After a drag that moved the selected nodes, once, when the button is released.
    std::function<void(KDPatcherPanel& sender)> OnNodesMoved;
    // After every change of the selected nodes, however made (many times while a rubber band
    // moves); the handler must not change the panel.
    std::function<void(KDPatcherPanel& sender)> OnSelectionChanged;

    bool AcceptsFocus() const override { return true; }
    void Paint(KDCanvas& canvas) override;
    void MouseDown(const KDMouseEvent& e) override;
    void MouseMove(const KDMouseEvent& e) override;
    void MouseUp(const KDMouseEvent& e) override;
    bool KeyDown(const KDKeyEvent& e) override;
    void MouseLeave() override;
    // A port's name, or the description of the node under the point.
    std::string HintAt(int x, int y) const override;
    // The node and zone at a point, topmost first, as a press there would find them.
    KDPatcherNode* NodeHitAt(int x, int y, KDNodeHit& hit) const;

    void ScrollBy(int dx, int dy) override;
    void UpdateExtent() override;
    // How far scrolling has moved the content since the panel was given a new patch: a node
    // the owner places at (x, y) of its own coordinates shows at (x, y) plus this. Scrolling
    // moves the view and never the places the owner keeps.
    KDPoint ScrollOrigin() const { return origin_; }
    // For a new patch, shown from its origin.
    void ResetScrollOrigin();
    // Scrolls as little as shows the rectangle (panel coordinates) with a margin around it; its
    // top-left corner when it is larger than the view. Nothing when it shows already.
    void ScrollIntoView(const KDRect& r, int margin);

protected:
    void FocusChanged() override { Invalidate(); }

private:
    using NodeList = std::vector<std::unique_ptr<KDPatcherNode>>;

    void SelectNode(KDPatcherNode* n, bool selected);
    void SelectedNodesChanged() {
        if (OnSelectionChanged && !quietSelection_) OnSelectionChanged(*this);
    }
    void SelectConnection(KDPatcherConnection* c, bool selected);
    void SelectOnlyNode(KDPatcherNode* n);
    void ReserveSelection();
    NodeList::iterator FindNode(const KDPatcherNode* n);
    void BringToFront(KDPatcherNode* n);
    void PressNode(KDPatcherNode* n, KDNodeHit hit, const KDMouseEvent& e);
    void PressEmpty(const KDMouseEvent& e, bool hadFocus);
    void DragNodes(const KDMouseEvent& e);
    void DragBand(const KDMouseEvent& e);
    void Hover(const KDMouseEvent& e);
    void SetHighlight(KDPatcherNode* n, KDNodeHit port);
    // Whether a wire being dragged from the anchor may end on the port.
    bool AcceptsWireEnd(const KDPatcherNode* n, KDNodeHit port) const;
    KDPatcherConnection* Link(KDPatcherNode* source, int outletIndex, KDPatcherNode* destination,
                              int inletIndex, bool notes);
    void FinishConnection();
    // While wiring: the names of the port the wire starts from and of the one under the mouse.
    void PaintWiringNames(KDCanvas& c) const;
    void PaintPortName(KDCanvas& c, KDPoint port, bool above, const std::string& name) const;
    void PaintPortName(KDCanvas& c, const KDPatcherNode* n, KDNodeHit port) const;
    bool IsDragged(const KDPatcherNode* n) const { return nodeDrag_ && n->Selected(); }
    bool TouchesDragged(const KDPatcherConnection* c) const;
    void ForgetNode(const KDPatcherNode* n);

    NodeList nodes_;
    std::vector<std::unique_ptr<KDPatcherConnection>> connections_;
    std::vector<KDPatcherNode*> selectedNodes_;
    std::vector<KDPatcherConnection*> selectedConnections_;

    KDPoint last_;
    KDPatcherNode* dragNode_ = nullptr;
    bool nodeDrag_ = false;
    bool rubberBand_ = false;
    bool connectionDrag_ = false;
    bool moved_ = false;
    KDPoint dragOffset_;
    KDPoint bandFixed_;
    KDPoint bandMoving_;
    KDPatcherNode* anchorNode_ = nullptr;
    // The port the wire being dragged starts from.
    KDNodeHit anchor_;
    KDPoint anchorPoint_;
    KDPatcherNode* hoverNode_ = nullptr;
    KDNodeHit hover_;
    bool modified_ = false;
    KDPoint origin_;
    KDPatcherConnection* hoverConnection_ = nullptr;
    int nextColour_ = 0;
    // While a selection is replaced as a whole: told once, at the end.
    bool quietSelection_ = false;
};
