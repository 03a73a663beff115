// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KDPatcherPanel.h"

#include <algorithm>

namespace {

// Outlet and NoteOutlet count as outlets; comparing this for the anchor and the target is how
// AcceptsWireEnd demands opposite directions.
bool isOutlet(KDNodeZone z) { return z == KDNodeZone::Outlet || z == KDNodeZone::NoteOutlet; }
// True for exactly the four port zones: None is off every node and Body is the caption area.
bool isPort(KDNodeZone z) { return z != KDNodeZone::None && z != KDNodeZone::Body; }
// Lets AcceptsWireEnd keep note cables and signal cables apart.
bool isNotePort(KDNodeZone z) { return z == KDNodeZone::NoteInlet || z == KDNodeZone::NoteOutlet; }

// The tab point where a cable end or port name sits; for None or Body it returns a default point.
KDPoint portPoint(const KDPatcherNode* n, KDNodeHit port) {
    switch (port.zone) {
        case KDNodeZone::Inlet:
            return n->InletPoint(port.index);
        case KDNodeZone::Outlet:
            return n->OutletPoint(port.index);
        case KDNodeZone::NoteInlet:
            return n->NoteInletPoint(port.index);
        case KDNodeZone::NoteOutlet:
            return n->NoteOutletPoint(port.index);
        default:
            return {};
    }
}

// For None or Body the name is empty.
std::string portName(const KDPatcherNode* n, KDNodeHit port) {
    switch (port.zone) {
        case KDNodeZone::Inlet:
            return n->InletName(port.index);
        case KDNodeZone::Outlet:
            return n->OutletName(port.index);
        case KDNodeZone::NoteInlet:
            return n->NoteInletName(port.index);
        case KDNodeZone::NoteOutlet:
            return n->NoteOutletName(port.index);
        default:
            return {};
    }
}

}  // namespace

KDPatcherPanel::KDPatcherPanel(int width, int height) : KDScrollingCanvas(width, height) {
    Color = kdcolors::White;
}

// The owner's events are not told about nodes that go with the panel.
KDPatcherPanel::~KDPatcherPanel() = default;

// ---- the lists -------------------------------------------------------------------------------

KDPatcherPanel::NodeList::iterator KDPatcherPanel::FindNode(const KDPatcherNode* n) {
    // Linear search by address; end() means the node is not, or no longer, one of this panel's
    // nodes, which is how every public entry point rejects stray pointers.
    return std::find_if(nodes_.begin(), nodes_.end(), [n](const auto& p) { return p.get() == n; });
}

// Called after each node or connection is added, so capacity always covers every item that could
// be selected.
void KDPatcherPanel::ReserveSelection() {
    // The selection lists grow while the rubber band moves; keep room for everything so a mouse
    // move never allocates.
    selectedNodes_.reserve(nodes_.size());
    selectedConnections_.reserve(connections_.size());
}

// The new node becomes the only selection, so the owner hears of a selection change for each added
// node.
KDPatcherNode* KDPatcherPanel::AddNode(int x, int y, const std::string& caption, int inletCount,
                                       int outletCount, VTContraption* data) {
    nodes_.push_back(
        std::make_unique<KDPatcherNode>(this, x, y, caption, inletCount, outletCount, data));
    // The node lives in its own heap block, so this pointer stays valid when nodes_ reallocates or
    // is reordered by BringToFront.
    KDPatcherNode* n = nodes_.back().get();
    // Colours in the order nodes come, so a patch built again looks as before.
    n->colourIndex_ = nextColour_++;
    // Measured at once so its rectangle is right for the extent computed below.
    n->UpdateSize(Metrics());
    ReserveSelection();
    SelectOnlyNode(n);
    modified_ = true;
    UpdateExtent();
    Invalidate();
    return n;
}

void KDPatcherPanel::SetNodeCaption(KDPatcherNode* n, const std::string& caption) {
    // A null or foreign node is ignored.
    if (!n || FindNode(n) == nodes_.end()) return;
    n->caption_ = caption;
    n->UpdateSize(Metrics());
    UpdateExtent();
    Invalidate();
}

KDPatcherConnection* KDPatcherPanel::AddConnection(KDPatcherNode* source, int outletIndex,
                                                   KDPatcherNode* destination, int inletIndex) {
    // Signal ports, counted from 0 among the signal tabs.
    return Link(source, outletIndex, destination, inletIndex, false);
}

KDPatcherConnection* KDPatcherPanel::AddNoteConnection(KDPatcherNode* source, int noteOutletIndex,
                                                       KDPatcherNode* destination,
                                                       int noteInletIndex) {
    // Note indices count from 0 among the note tabs, apart from the signal tabs before them.
    return Link(source, noteOutletIndex, destination, noteInletIndex, true);
}

KDPatcherConnection* KDPatcherPanel::Link(KDPatcherNode* source, int outletIndex,
                                          KDPatcherNode* destination, int inletIndex, bool notes) {
    // Both ends must belong to this panel; nothing is added otherwise.
    if (!source || !destination || FindNode(source) == nodes_.end() ||
        FindNode(destination) == nodes_.end())
        return nullptr;
    // The range is checked against the count of the requested kind: a node with 2 signal outlets
    // and 1 note outlet accepts note outlet 0 only.
    const int outlets = notes ? source->NoteOutletCount() : source->OutletCount();
    const int inlets = notes ? destination->NoteInletCount() : destination->InletCount();
    if (outletIndex < 0 || outletIndex >= outlets || inletIndex < 0 || inletIndex >= inlets)
        return nullptr;
    // Unlike a wire the user draws in FinishConnection, OnCreateConnection is not raised here, so
    // the owner cannot refuse this cable.
    connections_.push_back(
        std::make_unique<KDPatcherConnection>(source, outletIndex, destination, inletIndex, notes));
    KDPatcherConnection* c = connections_.back().get();
    source->Attach(c);
    // A cable from a node to itself is listed once in that node's connections.
    if (destination != source) destination->Attach(c);
    c->attached_ = true;
    ReserveSelection();
    modified_ = true;
    Invalidate();
    return c;
}

void KDPatcherPanel::RemoveConnection(KDPatcherConnection* c) {
    auto it = std::find_if(connections_.begin(), connections_.end(),
                           [c](const auto& p) { return p.get() == c; });
    // An unknown connection raises no event.
    if (it == connections_.end()) return;
    bool cancel = false;
    // The owner may set cancel to keep the cable; then nothing changes.
    if (OnDeleteConnection) OnDeleteConnection(*this, c, cancel);
    if (cancel) return;
    // Dropped from the selection and the hover before it is destroyed, so neither list nor pointer
    // is left pointing at freed memory.
    SelectConnection(c, false);
    if (hoverConnection_ == c) hoverConnection_ = nullptr;
    c->source_->Detach(c);
    c->destination_->Detach(c);
    c->attached_ = false;
    // The handler may have changed the list: look again before erasing.
    it = std::find_if(connections_.begin(), connections_.end(),
                      [c](const auto& p) { return p.get() == c; });
    // Erasing the owning pointer destroys the connection.
    if (it != connections_.end()) connections_.erase(it);
    modified_ = true;
    Invalidate();
}

bool KDPatcherPanel::RemoveNode(KDPatcherNode* n) {
    if (FindNode(n) == nodes_.end()) return false;
    // A copy, since RemoveConnection detaches each cable from the very list being walked.
    const std::vector<KDPatcherConnection*> attached = n->Connections();
    for (KDPatcherConnection* c : attached) RemoveConnection(c);
    // A connection cannot outlive its node, so a refused deletion keeps the node as well.
    if (!n->Connections().empty()) return false;
    // The owner hears of the node while it still exists; this event cannot refuse.
    if (OnDeleteNode) OnDeleteNode(*this, n);
    SelectNode(n, false);
    // Clears any drag, wiring or hover state that points at the node before it is freed.
    ForgetNode(n);
    auto it = FindNode(n);
    // Found again, as the handler above may have changed nodes_.
    if (it != nodes_.end()) nodes_.erase(it);
    modified_ = true;
    Invalidate();
    return true;
}

// Each interaction pointer to the node is reset together with the gesture flag that uses it, so a
// later mouse event cannot reach a freed node.
void KDPatcherPanel::ForgetNode(const KDPatcherNode* n) {
    if (dragNode_ == n) {
        dragNode_ = nullptr;
        nodeDrag_ = false;
    }
    if (anchorNode_ == n) {
        anchorNode_ = nullptr;
        connectionDrag_ = false;
    }
    // Through SetHighlight so the node's old area is repainted.
    if (hoverNode_ == n) SetHighlight(nullptr, {});
}

void KDPatcherPanel::Clear() {
    // Colours restart at 0, so a patch rebuilt after Clear gets the colours it had.
    ClearSelection();
    nextColour_ = 0;
    std::vector<KDPatcherNode*> all;
    all.reserve(nodes_.size());
    // Pointers are gathered first because RemoveNode erases from nodes_; a node whose cable the
    // owner refuses stays on the panel.
    for (auto& n : nodes_) all.push_back(n.get());
    for (KDPatcherNode* n : all) RemoveNode(n);
    UpdateExtent();
    Invalidate();
}

void KDPatcherPanel::DeleteSelection() {
    // Connections go first; copies are walked because each removal shrinks the selection lists,
    // and removing a node also takes its remaining cables.
    if (OnDeleteSelection) OnDeleteSelection(*this, true);
    const std::vector<KDPatcherConnection*> conns = selectedConnections_;
    for (KDPatcherConnection* c : conns) RemoveConnection(c);
    const std::vector<KDPatcherNode*> nodes = selectedNodes_;
    for (KDPatcherNode* n : nodes) RemoveNode(n);
    if (OnDeleteSelection) OnDeleteSelection(*this, false);
    UpdateExtent();
    Invalidate();
}

// ---- selection -------------------------------------------------------------------------------

void KDPatcherPanel::SelectNode(KDPatcherNode* n, bool selected) {
    // Keeps the invariant that selected_ is true exactly when the node is in selectedNodes_, so
    // the erase below always finds it and the list holds no duplicates.
    if (n->selected_ == selected) return;
    n->selected_ = selected;
    if (selected)
        selectedNodes_.push_back(n);
    else
        selectedNodes_.erase(std::find(selectedNodes_.begin(), selectedNodes_.end(), n));
    // Silent while quietSelection_ is set.
    SelectedNodesChanged();
}

// Connection selection keeps the same flag-and-list invariant but raises no event.
void KDPatcherPanel::SelectConnection(KDPatcherConnection* c, bool selected) {
    if (c->selected_ == selected) return;
    c->selected_ = selected;
    if (selected) {
        selectedConnections_.push_back(c);
    } else {
        selectedConnections_.erase(
            std::find(selectedConnections_.begin(), selectedConnections_.end(), c));
    }
}

void KDPatcherPanel::SelectOnlyNode(KDPatcherNode* n) {
    // Taken before clearing: clicking the node that is already the only selection raises no event
    // at all.
    const bool same = selectedNodes_.size() == 1 && selectedNodes_.front() == n;
    quietSelection_ = true;
    ClearSelection();
    SelectNode(n, true);
    quietSelection_ = false;
    // Otherwise one event for the whole replacement instead of one for the clear and one for the
    // select.
    if (!same) SelectedNodesChanged();
}

void KDPatcherPanel::SelectAll() {
    quietSelection_ = true;
    ClearSelection();
    // One event afterwards, even when every node was selected already.
    for (auto& n : nodes_) SelectNode(n.get(), true);
    quietSelection_ = false;
    SelectedNodesChanged();
    Invalidate();
}

void KDPatcherPanel::ClearSelection() {
    const bool hadNodes = !selectedNodes_.empty();
    // Flags are reset directly rather than through SelectNode, so the lists are not erased one
    // item at a time.
    for (KDPatcherNode* n : selectedNodes_) n->selected_ = false;
    for (KDPatcherConnection* c : selectedConnections_) c->selected_ = false;
    selectedNodes_.clear();
    selectedConnections_.clear();
    Invalidate();
    // A selection of cables alone raises no event when cleared.
    if (hadNodes) SelectedNodesChanged();
}

void KDPatcherPanel::AddToSelection(KDPatcherNode* n) {
    // Only the panel's own nodes can be added.
    if (FindNode(n) == nodes_.end()) return;
    SelectNode(n, true);
    Invalidate();
}

// Walks from the bottom of the drawing order, which BringToFront changes, and tests only the
// rectangles, not the port strips HitTest also counts.
int KDPatcherPanel::NodeIndexAt(int x, int y) const {
    for (int i = 0; i < NodeCount(); ++i)
        if (nodes_[i]->BoundsRect().Contains(x, y)) return i;
    return -1;
}

void KDPatcherPanel::BringToFront(KDPatcherNode* n) {
    // n must be one of the panel's nodes. Rotating moves it to the end and keeps the others'
    // order: A B C with A brought forward gives B C A; the end is painted last and hit first.
    auto it = FindNode(n);
    std::rotate(it, it + 1, nodes_.end());
}

// ---- mouse and keys --------------------------------------------------------------------------

void KDPatcherPanel::MouseDown(const KDMouseEvent& e) {
    // A second press during a gesture, or any other button, starts nothing; the event is still
    // passed on below.
    if (e.button == KDMouseButton::Left && !nodeDrag_ && !connectionDrag_ && !rubberBand_) {
        // The press point; MouseMove compares with it to tell a click from a drag.
        last_ = {e.x, e.y};
        moved_ = false;
        rubberBand_ = false;
        // Read before taking focus: PressEmpty clears the selection only for a press into a panel
        // that already had focus.
        const bool hadFocus = Focused();
        RequestFocus();

        KDNodeHit hit;
        KDPatcherNode* hitNode = NodeHitAt(e.x, e.y, hit);
        if (hitNode) {
            BringToFront(hitNode);
            PressNode(hitNode, hit, e);
        } else {
            PressEmpty(e, hadFocus);
        }
    }
    FireMouseDown(e);
}

// From the end of nodes_, the topmost first, matching the paint order; HitTest also covers the
// strips just outside the port tabs. hit is reset to None when nothing is found.
KDPatcherNode* KDPatcherPanel::NodeHitAt(int x, int y, KDNodeHit& hit) const {
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        hit = (*it)->HitTest(x, y);
        if (hit.zone != KDNodeZone::None) return it->get();
    }
    hit = {};
    return nullptr;
}

std::string KDPatcherPanel::HintAt(int x, int y) const {
    KDNodeHit hit;
    const KDPatcherNode* n = NodeHitAt(x, y, hit);
    if (!n) return {};
    // A port's name wins over the node's description.
    if (isPort(hit.zone)) return portName(n, hit);
    return n->Hint();
}

void KDPatcherPanel::PressNode(KDPatcherNode* n, KDNodeHit hit, const KDMouseEvent& e) {
    if (e.Has(ssShift)) {
        // Shift toggles, except that Shift on the only selected node keeps it: with {A}, the
        // argument is true and nothing changes; with {A, B}, A is dropped. No drag starts.
        SelectNode(n, !(n->Selected() && SelectedNodeCount() > 1));
        Invalidate();
        return;
    }
    if (hit.zone == KDNodeZone::Body) {
        // A node already selected keeps the group, so the whole selection moves with it.
        if (!n->Selected()) SelectOnlyNode(n);
        dragNode_ = n;
        nodeDrag_ = true;
        dragOffset_ = {};
    } else {
        // Pressing a tab starts a wire from it; anchorPoint_ fixes the wire's start.
        ClearSelection();
        connectionDrag_ = true;
        anchorNode_ = n;
        anchor_ = hit;
        anchorPoint_ = portPoint(n, hit);
    }
    // Capture keeps moves and the release coming to the panel when the mouse leaves it.
    SetMouseCapture(true);
    Invalidate();
}

void KDPatcherPanel::PressEmpty(const KDMouseEvent& e, bool hadFocus) {
    // The first cable in the list under the point takes the press, and no rubber band starts.
    for (auto& c : connections_) {
        if (!c->HitTest(e.x, e.y)) continue;
        if (e.Has(ssShift)) {
            SelectConnection(c.get(), !c->Selected());
        } else {
            ClearSelection();
            SelectConnection(c.get(), true);
        }
        Invalidate();
        return;
    }
    rubberBand_ = true;
    // Both corners start at the press point, so the band is empty until the mouse moves.
    bandFixed_ = bandMoving_ = {e.x, e.y};
    if (hadFocus) ClearSelection();
    SetMouseCapture(true);
    Invalidate();
}

void KDPatcherPanel::MouseMove(const KDMouseEvent& e) {
    // moved_ stays set until the next press.
    if (e.x != last_.x || e.y != last_.y) moved_ = true;
    if (nodeDrag_) {
        DragNodes(e);
        // Returns before FireMouseMove, so listeners hear no moves during a node drag.
        return;  // a node drag is the panel's own business
    }
    if (rubberBand_) {
        DragBand(e);
    } else {
        Hover(e);
        if (connectionDrag_) {
            // last_ is the loose end of the wire Paint draws.
            last_ = {e.x, e.y};
            Invalidate();
        }
    }
    FireMouseMove(e);
}

void KDPatcherPanel::DragNodes(const KDMouseEvent& e) {
    // The step since the previous event: last_ (10, 10) and an event at (13, 8) give dx 3, dy -2,
    // added to dragOffset_ as well.
    const int dx = e.x - last_.x, dy = e.y - last_.y;
    last_ = {e.x, e.y};
    if (dx == 0 && dy == 0) return;
    dragOffset_ = {dragOffset_.x + dx, dragOffset_.y + dy};
    for (KDPatcherNode* n : selectedNodes_) n->MoveBy(dx, dy);
    // Every node moves before any cable is recomputed, so a cable between two selected nodes sees
    // both its ends in their new places.
    for (KDPatcherNode* n : selectedNodes_)
        for (KDPatcherConnection* c : n->Connections()) c->UpdatePoints();
    modified_ = true;
    Invalidate();
}

KDRect KDPatcherPanel::RubberBandRect() const {
    // Normalised corners: fixed (50, 40) and moving (20, 60) give (20, 40, 50, 60).
    return {std::min(bandFixed_.x, bandMoving_.x), std::min(bandFixed_.y, bandMoving_.y),
            std::max(bandFixed_.x, bandMoving_.x), std::max(bandFixed_.y, bandMoving_.y)};
}

void KDPatcherPanel::DragBand(const KDMouseEvent& e) {
    bandMoving_ = {e.x, e.y};
    const KDRect band = RubberBandRect();
    // Every node is reselected from scratch, so nodes leave the selection as the band leaves them,
    // and each change raises an event.
    for (auto& n : nodes_) SelectNode(n.get(), !band.Intersected(n->BoundsRect()).IsEmpty());
    Invalidate();
}

bool KDPatcherPanel::AcceptsWireEnd(const KDPatcherNode* n, KDNodeHit port) const {
    // The other direction on another node, and the same kind: notes never meet signals.
    return anchorNode_ != n && isOutlet(port.zone) != isOutlet(anchor_.zone) &&
           isNotePort(port.zone) == isNotePort(anchor_.zone);
}

void KDPatcherPanel::Hover(const KDMouseEvent& e) {
    KDPatcherNode* node = nullptr;
    KDNodeHit port;
    KDNodeHit hit;
    if (KDPatcherNode* n = NodeHitAt(e.x, e.y, hit)) {
        // While wiring, only a port the wire may end on lights up.
        if (isPort(hit.zone) && (!connectionDrag_ || AcceptsWireEnd(n, hit))) {
            node = n;
            port = hit;
        }
    }
    SetHighlight(node, port);
    // A cable under the mouse, away from every node, lights up with its ends.
    KDPatcherConnection* cable = nullptr;
    // The second NodeHitAt rules out node bodies, which leave node null above.
    if (!node && !connectionDrag_ && !nodeDrag_ && !rubberBand_ && !NodeHitAt(e.x, e.y, hit))
        for (auto it = connections_.rbegin(); it != connections_.rend() && !cable; ++it)
            if ((*it)->HitTest(e.x, e.y)) cable = it->get();
    if (cable != hoverConnection_) {
        hoverConnection_ = cable;
        Invalidate();
    }
}

void KDPatcherPanel::SetHighlight(KDPatcherNode* n, KDNodeHit port) {
    // Nothing is repainted when neither node nor port changed.
    if (n == hoverNode_ && port.zone == hover_.zone && port.index == hover_.index) return;
    // Both the old and the new node are repainted, so the sunken tab moves from one to the other.
    if (hoverNode_) InvalidateRect(hoverNode_->BoundsRect());
    hoverNode_ = n;
    hover_ = port;
    if (hoverNode_) InvalidateRect(hoverNode_->BoundsRect());
}

void KDPatcherPanel::MouseLeave() {
    // While wiring the highlight stays, and with it the target FinishConnection would use on
    // release.
    if (!connectionDrag_) SetHighlight(nullptr, {});
}

void KDPatcherPanel::MouseUp(const KDMouseEvent& e) {
    // Other buttons only reach the listeners.
    if (e.button != KDMouseButton::Left) {
        FireMouseUp(e);
        return;
    }
    // Captured only when a gesture started, so only then released.
    const bool wasActive = nodeDrag_ || connectionDrag_ || rubberBand_;
    if (nodeDrag_) {
        // A click without movement on a node of a larger selection narrows the selection to that
        // node.
        if (!moved_ && !e.Has(ssShift) && dragNode_) SelectOnlyNode(dragNode_);
        nodeDrag_ = false;
        dragNode_ = nullptr;
        // Once per drag, and only if the mouse moved.
        if (moved_ && OnNodesMoved) OnNodesMoved(*this);
    } else if (connectionDrag_) {
        FinishConnection();
        connectionDrag_ = false;
        anchorNode_ = nullptr;
    } else if (rubberBand_) {
        rubberBand_ = false;
    }
    if (wasActive) SetMouseCapture(false);
    UpdateExtent();
    Invalidate();
    FireMouseUp(e);
    // A release outside the panel counts as no click.
    if (ClientRect().Contains(e.x, e.y)) FireClick();
}

void KDPatcherPanel::FinishConnection() {
    // The target is the highlighted port, checked again against the anchor.
    if (!anchorNode_ || !hoverNode_ || !AcceptsWireEnd(hoverNode_, hover_)) return;
    const bool fromOutlet = isOutlet(anchor_.zone);
    // A wire may be drawn either way; the outlet end always becomes the source. Dragging from
    // inlet 1 of B to outlet 0 of A gives source A outlet 0 and destination B inlet 1.
    KDPatcherNode* source = fromOutlet ? anchorNode_ : hoverNode_;
    KDPatcherNode* destination = fromOutlet ? hoverNode_ : anchorNode_;
    const int outlet = fromOutlet ? anchor_.index : hover_.index;
    const int inlet = fromOutlet ? hover_.index : anchor_.index;
    auto c = std::make_unique<KDPatcherConnection>(source, outlet, destination, inlet,
                                                   isNotePort(anchor_.zone));
    bool cancel = false;
    if (OnCreateConnection) OnCreateConnection(*this, c.get(), cancel);
    // The handler may refuse or remove either node; then the unique_ptr frees the unattached cable
    // on return.
    if (cancel || FindNode(source) == nodes_.end() || FindNode(destination) == nodes_.end()) return;
    c->UpdatePoints();
    source->Attach(c.get());
    // AcceptsWireEnd rules out the anchor's own node, so the two ends differ here.
    destination->Attach(c.get());
    c->attached_ = true;
    connections_.push_back(std::move(c));
    ReserveSelection();
    modified_ = true;
}

bool KDPatcherPanel::KeyDown(const KDKeyEvent& e) {
    // Delete removes the selected cables and nodes; returning true marks the key as used.
    if (e.key == KDKey::Delete) {
        DeleteSelection();
        return true;
    }
    // Ctrl+A in either case.
    if (e.key == KDKey::Character && e.Has(ssCtrl) && (e.ch == U'a' || e.ch == U'A')) {
        SelectAll();
        return true;
    }
    return false;
}

// ---- scrolling -------------------------------------------------------------------------------

void KDPatcherPanel::ScrollBy(int dx, int dy) {
    // Scrolling moves the content: nodes shift by the step and origin_ totals it, which lets the
    // owner translate its own coordinates.
    origin_ = {origin_.x + dx, origin_.y + dy};
    for (auto& n : nodes_) n->MoveBy(dx, dy);
    for (auto& c : connections_) c->UpdatePoints();
    // The wire's start and the band's fixed corner belong to the content and move with it; last_
    // and bandMoving_ follow the mouse instead.
    anchorPoint_ = {anchorPoint_.x + dx, anchorPoint_.y + dy};
    bandFixed_ = {bandFixed_.x + dx, bandFixed_.y + dy};
    KDScrollingCanvas::ScrollBy(dx, dy);
}

void KDPatcherPanel::ResetScrollOrigin() {
    // Scrolls back by the total: origin (-30, 10) gives ScrollBy(30, -10). With no nodes nothing
    // needs moving and only origin_ is reset.
    if (!nodes_.empty()) ScrollBy(-origin_.x, -origin_.y);
    origin_ = {};
    UpdateExtent();
}

namespace {

// The move along one axis that brings [from, to) into [0, size), leaving a margin beside it;
// its start when it cannot fit. None when it shows already.
int scrollToShow(int from, int to, int size, int margin) {
    // Already inside: no move.
    if (from >= 0 && to <= size) return 0;
    // Too large, or starting off the top or left: the start goes to the margin. Size 300, margin
    // 10, span -20..30 gives 30, so 10..60.
    if (to - from + 2 * margin > size || from < 0) return margin - from;
    // Past the far edge: its end goes to size minus margin. Span 280..320 gives -30, so 250..290.
    return size - margin - to;
}

}  // namespace

void KDPatcherPanel::ScrollIntoView(const KDRect& r, int margin) {
    // A panel not laid out yet has no view to show anything in.
    if (Width() <= 0 || Height() <= 0) return;
    const int dx = scrollToShow(r.left, r.right, Width(), margin);
    const int dy = scrollToShow(r.top, r.bottom, Height(), margin);
    if (dx == 0 && dy == 0) return;
    ScrollBy(dx, dy);
    // The extent is recomputed since every node moved.
    UpdateExtent();
}

void KDPatcherPanel::UpdateExtent() {
    KDRect r;
    // Only nodes count, each with 3 pixels around it; cables are not taken in.
    for (auto& n : nodes_) r = r.United(n->BoundsRect().Inflated(3, 3));
    SetExtent(r);
}

// ---- drawing ---------------------------------------------------------------------------------

bool KDPatcherPanel::TouchesDragged(const KDPatcherConnection* c) const {
    // True for a cable with either end on a node being dragged.
    return nodeDrag_ && (c->Source()->Selected() || c->Destination()->Selected());
}

void KDPatcherPanel::PaintPortName(KDCanvas& c, KDPoint port, bool above,
                                   const std::string& name) const {
    // Beside the port's right end, over a patch of the window colour so cables do not cross
    // the letters.
    const int w = c.TextWidth(name), h = c.TextHeight();
    // Half a port pitch past the tab point plus 2: a tab point at x 52 puts the text at 64.
    const int x = port.x + KDPatcherNode::kPortPitch / 2 + 2;
    // Inlet names go above the tab, outlet names below, so the name is clear of the node.
    const int y = above ? port.y - h - 2 : port.y + 3;
    c.FillRect({x - 2, y, x + w + 2, y + h}, c.Sys(KDSysColor::Window));
    c.Text(x, y, name, c.Sys(KDSysColor::WindowText));
}

void KDPatcherPanel::PaintPortName(KDCanvas& c, const KDPatcherNode* n, KDNodeHit port) const {
    if (!n || !isPort(port.zone)) return;
    // Inlets take above, outlets below.
    PaintPortName(c, portPoint(n, port), !isOutlet(port.zone), portName(n, port));
}

void KDPatcherPanel::PaintWiringNames(KDCanvas& c) const {
    if (!anchorNode_) return;
    // The port the wire comes from, and the one it would end on.
    PaintPortName(c, anchorNode_, anchor_);
    // hoverNode_ may be null, and PaintPortName then draws nothing.
    PaintPortName(c, hoverNode_, hover_);
}

void KDPatcherPanel::Paint(KDCanvas& c) {
    c.FillRect(ClientRect(), c.Sys(KDSysColor::Window));
    const bool focused = Focused();
    auto paintNode = [&](KDPatcherNode* n) {
        n->Paint(c, focused, n == hoverNode_ ? hover_ : KDNodeHit{});
    };
    // Cables run under the nodes, so a node's caption and ports are never crossed out; the
    // highlighted ones last, over the rest. Nodes that move are drawn over the others.
    auto lit = [&](const KDPatcherConnection* k) {
        // Selected cables stand out only while the panel has focus; the hovered one always.
        return (k->Selected() && focused) || k == hoverConnection_;
    };
    for (auto& k : connections_)
        if (!lit(k.get())) k->Paint(c, false);
    for (auto& k : connections_)
        if (lit(k.get())) k->Paint(c, true);
    for (auto& n : nodes_)
        if (!IsDragged(n.get())) paintNode(n.get());
    if (nodeDrag_)
        for (auto& n : nodes_)
            if (IsDragged(n.get())) paintNode(n.get());
    if (connectionDrag_) {
        // From the anchor tab to the last mouse position.
        c.Line(anchorPoint_, last_, c.Sys(KDSysColor::WindowText));
        PaintWiringNames(c);
    }
    // Drawn with XOR, last, over everything else.
    if (rubberBand_) c.XorFrame(RubberBandRect(), kdcolors::Grey);
}
