// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <vector>

#include "ui/KDGeometry.h"

class KDPatcherNode;
class KDPatcherPanel;
class VTContraption;
class VTDocument;

// Keeps the patcher showing the document's graph: builds the nodes and wires from the
// document, and turns the user's wiring and deleting on the patcher into document edits.
class VTPatchView {
public:
    // How much room ShowNodes leaves around what it shows.
    static constexpr int kShowMargin = 12;

    explicit VTPatchView(KDPatcherPanel& panel) : panel_(panel) {}
    ~VTPatchView();
    VTPatchView(const VTPatchView&) = delete;
    VTPatchView& operator=(const VTPatchView&) = delete;

    // The document the edits go to; none detaches the patcher's handlers.
    void SetDocument(VTDocument* document);

    // Throws away every node and wire and builds them again from the document: one node per
    // contraption at its stored position, then the connections inlet by inlet. The handlers
    // are off meanwhile, so building the picture edits nothing.
    void Rebuild();
    // Throws away every node and wire and leaves the patcher empty, its handlers off: the
    // contraptions the nodes stand for are about to go (a document read).
    void Clear();

    // A node for a contraption at (x, y) of the document, remembered in the contraption. The
    // document's places do not move when the view scrolls: the panel shows them moved by its
    // scroll origin.
    KDPatcherNode* AddNode(VTContraption& contraption, int x, int y);
    // A point of the panel as a place in the document, and back.
    KDPoint ToDocument(KDPoint panelPoint) const;
    KDPoint ToPanel(KDPoint documentPoint) const;
    // Scrolls the view, as little as needed, so the nodes just added show.
    void ShowNodes(const std::vector<KDPatcherNode*>& nodes);
    static VTContraption* ContraptionOf(const KDPatcherNode* node);

    // Copies every node's place into its contraption, so a document written next holds the
    // places seen on screen.
    void StoreNodePositions() const;

    void AttachHandlers();
    void DetachHandlers();

    KDPatcherPanel& Panel() const { return panel_; }
    VTDocument* Document() const { return document_; }

private:
    KDPatcherPanel& panel_;
    VTDocument* document_ = nullptr;
};
