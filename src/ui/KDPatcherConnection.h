// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/KDCanvas.h"

class KDPatcherNode;

// A wire from an outlet of one node to an inlet of another (or the same) node: a signal cable,
// or a note cable from a note outlet to a note inlet (its indices are note port numbers).
class KDPatcherConnection {
public:
    KDPatcherConnection(KDPatcherNode* source, int outletIndex, KDPatcherNode* destination,
                        int inletIndex, bool notes = false);

    bool Selected() const { return selected_; }
    KDPatcherNode* Source() const { return source_; }
    KDPatcherNode* Destination() const { return destination_; }
    int OutletIndex() const { return outletIndex_; }
    int InletIndex() const { return inletIndex_; }
    bool Notes() const { return notes_; }
    KDPoint StartPoint() const { return start_; }
    KDPoint EndPoint() const { return end_; }
    bool Attached() const { return attached_; }

    // The cable hangs in a gentle curve between its ends: it leaves the outlet downward and
    // enters the inlet from above, drawn as kSegments straight pieces.
    static constexpr int kSegments = 16;
    // How far from the drawn curve a press still takes the cable.
    static constexpr double kHitReach = 2.0;
    // Point i (0 ... kSegments) along the curve, to the whole pixel.
    KDPoint CurvePoint(int i) const;

    // Takes the end points from the nodes' current places.
    void UpdatePoints();
    // Whether the point lies within kHitReach of the curve. Allocates nothing (mouse moves).
    bool HitTest(int x, int y) const;
    bool Touches(const KDPatcherNode* n) const { return n == source_ || n == destination_; }

    // A signal cable in its source's colour; a note cable dark with a light core, as the note
    // tabs are dark with a light notch. A highlighted one (hovered, or selected in a focused
    // patcher) is drawn thicker with its ends marked.
    void Paint(KDCanvas& c, bool highlighted) const;
    // The colour of the cables leaving a node, by the node's colour index.
    static KDColor SourceColour(int colourIndex);

private:
    friend class KDPatcherPanel;
    void CurvePointExact(int i, double& x, double& y) const;

    bool selected_ = false;
    KDPatcherNode* source_;
    KDPatcherNode* destination_;
    int outletIndex_;
    int inletIndex_;
    KDPoint start_;
    KDPoint end_;
    bool attached_ = false;
    bool notes_;
};
