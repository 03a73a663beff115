// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/VTPatchView.h"

#include <string>
#include <vector>

#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionMaker.h"
#include "document/VTDocument.h"
#include "ui/KDPatcherConnection.h"
#include "ui/KDPatcherNode.h"
#include "ui/KDPatcherPanel.h"

// Clears the panel's callbacks, which capture this view and the document pointer.
VTPatchView::~VTPatchView() { DetachHandlers(); }

// Only the callbacks change; the panel's nodes are not rebuilt until Rebuild is called.
void VTPatchView::SetDocument(VTDocument* document) {
    document_ = document;
    if (document_)
        AttachHandlers();
    else
        DetachHandlers();
}

VTContraption* VTPatchView::ContraptionOf(const KDPatcherNode* node) {
    return node ? node->Data() : nullptr;
}

KDPoint VTPatchView::ToDocument(KDPoint p) const {
    const KDPoint o = panel_.ScrollOrigin();
    return {p.x - o.x, p.y - o.y};
}

KDPoint VTPatchView::ToPanel(KDPoint p) const {
    const KDPoint o = panel_.ScrollOrigin();
    return {p.x + o.x, p.y + o.y};
}

// The rectangle is the union of every node's bounds, so a single scroll shows them all. An empty
// list does nothing.
void VTPatchView::ShowNodes(const std::vector<KDPatcherNode*>& nodes) {
    if (nodes.empty()) return;
    KDRect all = nodes.front()->BoundsRect();
    for (const KDPatcherNode* node : nodes) all = all.United(node->BoundsRect());
    // Room for the port tabs and a little air.
    panel_.ScrollIntoView(all, kShowMargin);
}

KDPatcherNode* VTPatchView::AddNode(VTContraption& contraption, int x, int y) {
    // x and y are document coordinates, converted to the panel's.
    const KDPoint at = ToPanel({x, y});
    KDPatcherNode* node = panel_.AddNode(at.x, at.y, contraption.name(),
                                         contraption.inletCount(), contraption.outletCount(),
                                         &contraption);
    // The back link lets Rebuild, the clipboard and other code find a contraption's node.
    contraption.node = node;
    const VTContraptionMaker& maker = contraption.maker();
    std::vector<std::string> inlets, outlets;
    for (int i = 0; i < contraption.inletCount(); ++i)
        inlets.push_back(maker.inletName(i, contraption.inletCount()));
    for (int i = 0; i < contraption.outletCount(); ++i)
        outlets.push_back(maker.outletName(i, contraption.outletCount()));
    node->SetPortNames(std::move(inlets), std::move(outlets));
    node->SetNotePorts(contraption.noteInletCount(), contraption.noteOutletCount());
    // The hint falls back to the display name when the maker has no description.
    node->SetHint(maker.description().empty() ? maker.displayName() : maker.description());
    // The contraption keeps the place shown, so that a move starts from it and an undo of the
    // node's making records it.
    contraption.setNodePosition(x, y);
    return node;
}

void VTPatchView::Clear() {
    // Callbacks are removed before the panel is emptied, so nothing the panel reports while
    // clearing reaches the document's edits.
    DetachHandlers();
    panel_.Clear();
}

// Every node is added in a first pass, so each wire's source already has a node whatever the
// document's order.
void VTPatchView::Rebuild() {
    DetachHandlers();
    panel_.Clear();
    if (document_) {
        const int count = document_->ContraptionCount();
        for (int i = 0; i < count; ++i) {
            VTContraption* c = document_->ContraptionAt(i);
            const auto [x, y] = c->nodePosition();
            AddNode(*c, x, y);
        }
        for (int i = 0; i < count; ++i) {
            VTContraption* c = document_->ContraptionAt(i);
            for (int k = 0; k < c->connectionCount(); ++k) {
                const VTContraption::Connection link = c->connection(k);
                // A source without a node gets no wire.
                if (!link.source || !link.source->node) continue;
                panel_.AddConnection(link.source->node, link.outlet, c->node, link.inlet);
            }
            // A note source that is no contraption (the keyboard panel's) has no cable.
            for (int k = 0; k < c->noteConnectionCount(); ++k) {
                const VTContraption::Connection link = c->noteConnection(k);
                if (!link.source || !link.source->node) continue;
                panel_.AddNoteConnection(link.source->node, link.outlet, c->node, link.inlet);
            }
        }
        panel_.ClearSelection();
        // Callbacks are attached only once building is done, so the build itself never passes
        // through them.
        AttachHandlers();
    }
    // Runs with or without a document, so a just-rebuilt or emptied panel always starts
    // unmodified.
    panel_.SetModified(false);
}

// Copies each node's place, in document coordinates, into its contraption.
void VTPatchView::StoreNodePositions() const {
    for (int i = 0; i < panel_.NodeCount(); ++i) {
        KDPatcherNode* node = panel_.Nodes(i);
        const KDPoint at = ToDocument({node->Left(), node->Top()});
        if (VTContraption* c = ContraptionOf(node)) c->setNodePosition(at.x, at.y);
    }
}

void VTPatchView::AttachHandlers() {
    if (!document_) return;
    VTDocument* doc = document_;
    // The connection is cancelled when either end has no contraption or the document refuses it.
    // Note cables go to ConnectNotes and signal wires to Connect.
    panel_.OnCreateConnection = [doc](KDPatcherPanel&, KDPatcherConnection* c, bool& cancel) {
        VTContraption* source = ContraptionOf(c->Source());
        VTContraption* destination = ContraptionOf(c->Destination());
        VTPatchEdits& edits = doc->Edits();
        cancel = !source || !destination ||
                 !(c->Notes()
                       ? edits.ConnectNotes(source, c->OutletIndex(), destination, c->InletIndex())
                       : edits.Connect(source, c->OutletIndex(), destination, c->InletIndex()));
    };
    panel_.OnDeleteConnection = [doc](KDPatcherPanel&, KDPatcherConnection* c, bool& cancel) {
        VTContraption* source = ContraptionOf(c->Source());
        VTContraption* destination = ContraptionOf(c->Destination());
        if (source && destination) {
            if (c->Notes())
                doc->Edits().DisconnectNotes(source, c->OutletIndex(), destination,
                                             c->InletIndex());
            else
                doc->Edits().Disconnect(source, c->OutletIndex(), destination, c->InletIndex());
        }
        // A deletion is never cancelled. The document is told only when both ends are
        // contraptions.
        cancel = false;
    };
    panel_.OnDeleteNode = [doc](KDPatcherPanel&, KDPatcherNode* node) {
        if (VTContraption* c = ContraptionOf(node)) {
            // The contraption's node link is cleared before it is deleted from the document.
            c->node = nullptr;
            doc->Edits().DeleteContraption(c);
        }
    };
    // A call with `starting` true opens a "Delete" step, and one with it false closes it. Node and
    // wire deletions in between therefore undo together, and within Cut they join its step.
    panel_.OnDeleteSelection = [this, doc](KDPatcherPanel&, bool starting) {
        if (starting) {
            // A deleted contraption is brought back where its node was seen.
            StoreNodePositions();
            doc->Edits().BeginStep("Delete");
        } else {
            doc->Edits().EndStep();
        }
    };
    panel_.OnNodesMoved = [this, doc](KDPatcherPanel& panel) {
        // One "Move" step covers every selected node. The start is the new place minus the drag
        // offset: a node now at (200, 120) with offset (30, -10) moves from (170, 130).
        VTPatchEdits::Step step(doc->Edits(), "Move");
        const KDPoint offset = panel.DragOffset();
        for (int i = 0; i < panel.SelectedNodeCount(); ++i) {
            KDPatcherNode* node = panel.SelectedNode(i);
            const KDPoint to = ToDocument({node->Left(), node->Top()});
            if (VTContraption* c = ContraptionOf(node))
                doc->Edits().MoveContraption(*c, to.x - offset.x, to.y - offset.y, to.x, to.y);
        }
    };
}

void VTPatchView::DetachHandlers() {
    panel_.OnCreateConnection = nullptr;
    panel_.OnDeleteConnection = nullptr;
    panel_.OnDeleteNode = nullptr;
    panel_.OnDeleteSelection = nullptr;
    panel_.OnNodesMoved = nullptr;
}
