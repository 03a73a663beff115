// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "ui/KDCanvas.h"

class KDPatcherConnection;
class KDPatcherPanel;
class VTContraption;

// Where a point falls on a node. Note ports are numbered apart from the signal ports.
enum class KDNodeZone { None, Body, Inlet, Outlet, NoteInlet, NoteOutlet };

struct KDNodeHit {
    KDNodeZone zone = KDNodeZone::None;
    int index = -1;  // port index for the four port zones
};

// One box on the patcher: the caption with a row of inlet tabs along the top and a row of outlet
// tabs along the bottom. The panel owns its nodes; the contraption a node shows (none in the
// control gallery) belongs to whoever added it, and the panel only hands it back.
class KDPatcherNode {
public:
    static constexpr int kPortPitch = 20;
    // How far beyond the node's edge a port still takes the mouse: the tabs are drawn 4
    // pixels high, but a target that small is hard to hit.
    static constexpr int kPortReach = 4;

    KDPatcherNode(KDPatcherPanel* panel, int x, int y, std::string caption, int inletCount,
                  int outletCount, VTContraption* data);

    const std::string& Caption() const { return caption_; }
    int InletCount() const { return inletCount_; }
    int OutletCount() const { return outletCount_; }
    VTContraption* Data() const { return data_; }
    KDPatcherPanel* Panel() const { return panel_; }
    bool Selected() const { return selected_; }
    // Which colour the cables leaving the node take (KDPatcherConnection::SourceColour).
    int ColourIndex() const { return colourIndex_; }

    int Left() const { return rect_.left; }
    int Top() const { return rect_.top; }
    int Right() const { return rect_.right; }
    int Bottom() const { return rect_.bottom; }
    const KDRect& BoundsRect() const { return rect_; }

    const std::vector<KDPatcherConnection*>& Connections() const { return connections_; }

    KDPoint InletPoint(int i) const { return {rect_.left + 12 + kPortPitch * i, rect_.top - 1}; }
    KDPoint OutletPoint(int i) const { return {rect_.left + 12 + kPortPitch * i, rect_.bottom}; }

    // Note ports (MIDI events rather than a signal) follow the signal ports in their rows.
    void SetNotePorts(int inlets, int outlets);
    int NoteInletCount() const { return noteInletCount_; }
    int NoteOutletCount() const { return noteOutletCount_; }
    KDPoint NoteInletPoint(int i) const { return InletPoint(inletCount_ + i); }
    KDPoint NoteOutletPoint(int i) const { return OutletPoint(outletCount_ + i); }

    // The point's zone: the node's rectangle, and the strips of kPortReach pixels above the
    // inlet tabs and below the outlet tabs; the note tabs after the signal tabs are note ports.
    KDNodeHit HitTest(int x, int y) const;

    // What hints say of the node (its kind's description) and of its ports; an empty name
    // gives "In 1", "Out 2" ...
    void SetHint(std::string hint) { hint_ = std::move(hint); }
    const std::string& Hint() const { return hint_; }
    void SetPortNames(std::vector<std::string> inlets, std::vector<std::string> outlets);
    std::string InletName(int i) const;
    std::string OutletName(int i) const;
    // "Notes In" and "Notes Out", numbered when the node has more than one.
    std::string NoteInletName(int i) const;
    std::string NoteOutletName(int i) const;

    // The size follows the caption; it is measured as soon as metrics are at hand.
    bool SizeNeedsUpdate() const { return sizeNeedsUpdate_; }
    void UpdateSize(const KDTextMetrics& metrics);

    // The port shown sunken under the mouse: a zone of Inlet, Outlet, NoteInlet or NoteOutlet
    // with its index; any other zone shows none.
    void Paint(KDCanvas& c, bool focused, KDNodeHit highlight = {});

private:
    friend class KDPatcherPanel;
    // The note ports' tabs, drawn apart from the signal tabs so they cannot be mistaken for them.
    void PaintNotePorts(KDCanvas& c, KDNodeHit highlight) const;
    // The zone of a port tab at column `index` of the inlet row (or the outlet row), if any.
    KDNodeHit PortAt(int index, bool outletRow) const;
    void MoveBy(int dx, int dy);
    void Attach(KDPatcherConnection* c) { connections_.push_back(c); }
    void Detach(KDPatcherConnection* c);

    std::vector<KDPatcherConnection*> connections_;
    bool sizeNeedsUpdate_ = true;
    KDPatcherPanel* panel_;
    std::string caption_;
    std::string hint_;
    std::vector<std::string> inletNames_;
    std::vector<std::string> outletNames_;
    int inletCount_;
    int outletCount_;
    int noteInletCount_ = 0;
    int noteOutletCount_ = 0;
    VTContraption* data_;
    bool selected_ = false;
    int colourIndex_ = 0;
    KDRect rect_;
};
