// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KDPatcherNode.h"

#include <algorithm>

#include "ui/KDBevel.h"

// Negative port counts become zero. The rectangle starts at (x, y) with no size, and UpdateSize
// sizes it from the caption and ports.
KDPatcherNode::KDPatcherNode(KDPatcherPanel* panel, int x, int y, std::string caption,
                             int inletCount, int outletCount, VTContraption* data)
    : panel_(panel),
      caption_(std::move(caption)),
      inletCount_(std::max(inletCount, 0)),
      outletCount_(std::max(outletCount, 0)),
      data_(data),
      rect_{x, y, x, y} {}

void KDPatcherNode::UpdateSize(const KDTextMetrics& metrics) {
    // Signal and note ports share a row, so the larger row sets the count. Example: 2 inlets and 1
    // note inlet against 1 outlet gives 3 ports.
    const int ports = std::max(inletCount_ + noteInletCount_, outletCount_ + noteOutletCount_);
    // The node is wide enough for the caption plus 14 pixels, or for that many ports at kPortPitch
    // plus 4, whichever is wider.
    const int width = std::max(metrics.TextWidth(caption_) + 14, ports * kPortPitch + 4);
    const int height = metrics.TextHeight() + 14;
    rect_.right = rect_.left + width;
    rect_.bottom = rect_.top + height;
    sizeNeedsUpdate_ = false;
}

KDNodeHit KDPatcherNode::PortAt(int index, bool outletRow) const {
    // Within a row, signal ports come first and note ports follow. With 2 inlets and 1 note inlet,
    // index 2 is note inlet 0 and index 3 is no port.
    const int signals = outletRow ? outletCount_ : inletCount_;
    const int notes = outletRow ? noteOutletCount_ : noteInletCount_;
    if (index < 0) return {};
    if (index < signals) return {outletRow ? KDNodeZone::Outlet : KDNodeZone::Inlet, index};
    if (index < signals + notes)
        return {outletRow ? KDNodeZone::NoteOutlet : KDNodeZone::NoteInlet, index - signals};
    return {};
}

KDNodeHit KDPatcherNode::HitTest(int x, int y) const {
    // The index is computed once from x and used for whichever row is hit.
    const int index = (x - rect_.left - 2) / kPortPitch;
    if (x >= rect_.left && x < rect_.right) {
        // Ports also answer in a band kPortReach deep just outside the top and bottom edges, so a
        // tab can be hit without landing on the node.
        if (y >= rect_.top - kPortReach && y < rect_.top) return PortAt(index, false);
        if (y >= rect_.bottom && y < rect_.bottom + kPortReach) return PortAt(index, true);
    }
    if (!rect_.Contains(x, y)) return {};
    KDNodeHit port;
    // Inside the node, only the top and bottom 5 pixels count as ports. Anywhere else, or at an
    // index past the row, the answer is Body with index -1.
    if (y <= rect_.top + 5)
        port = PortAt(index, false);
    else if (y >= rect_.bottom - 5)
        port = PortAt(index, true);
    if (port.zone == KDNodeZone::None) return {KDNodeZone::Body, -1};
    return port;
}

void KDPatcherNode::SetNotePorts(int inlets, int outlets) {
    noteInletCount_ = std::max(inlets, 0);
    noteOutletCount_ = std::max(outlets, 0);
    // Marks the size stale; the next Paint recomputes it from the canvas's text metrics.
    sizeNeedsUpdate_ = true;
}

void KDPatcherNode::PaintNotePorts(KDCanvas& c, KDNodeHit highlight) const {
    // A dark tab with a notch of the window colour, where signal tabs are raised faces: note
    // cables cannot join signal ports, and the look says so before a drag is tried. The tab
    // under the mouse turns to the shadow colour, as a signal tab sinks.
    const KDColor dark = c.Sys(KDSysColor::DkShadow3D);
    const KDColor lit = c.Sys(KDSysColor::BtnShadow);
    const KDColor notch = c.Sys(KDSysColor::BtnHighlight);
    // The notch points down, the way the notes flow, on inlets and outlets alike.
    auto tab = [&](int x, int top, bool highlighted) {
        // Each tab is 17 pixels wide and 5 tall, centred on the port's x. Inlet tabs sit on the
        // top edge and outlet tabs in the bottom 5 pixels.
        const KDRect r{x - 8, top, x + 9, top + 5};
        c.FillRect(r, highlighted ? lit : dark);
        const KDPoint notchPoints[3] = {{x - 3, r.top + 1}, {x + 4, r.top + 1}, {x, r.bottom - 1}};
        c.FillPolygon(notchPoints, 3, notch);
    };
    auto isLit = [&](KDNodeZone zone, int i) {
        return highlight.zone == zone && highlight.index == i;
    };
    for (int i = 0; i < noteInletCount_; ++i)
        tab(NoteInletPoint(i).x, rect_.top, isLit(KDNodeZone::NoteInlet, i));
    for (int i = 0; i < noteOutletCount_; ++i)
        tab(NoteOutletPoint(i).x, rect_.bottom - 5, isLit(KDNodeZone::NoteOutlet, i));
}

void KDPatcherNode::SetPortNames(std::vector<std::string> inlets,
                                 std::vector<std::string> outlets) {
    inletNames_ = std::move(inlets);
    outletNames_ = std::move(outlets);
}

namespace {
std::string portName(const std::vector<std::string>& names, int i, const char* fallback) {
    if (i >= 0 && i < int(names.size()) && !names[std::size_t(i)].empty())
        return names[std::size_t(i)];
    // Shown port numbers are one-based, so an unnamed first inlet reads "In 1". An empty name also
    // falls back to the numbered form.
    return std::string(fallback) + ' ' + std::to_string(i + 1);
}
}  // namespace

std::string KDPatcherNode::InletName(int i) const { return portName(inletNames_, i, "In"); }
std::string KDPatcherNode::OutletName(int i) const { return portName(outletNames_, i, "Out"); }

namespace {
std::string notePortName(const char* name, int i, int count) {
    // The number is added only when the node has more than one note port of that kind: "Notes In"
    // alone, otherwise "Notes In 1", "Notes In 2".
    return count > 1 ? std::string(name) + ' ' + std::to_string(i + 1) : std::string(name);
}
}  // namespace

std::string KDPatcherNode::NoteInletName(int i) const {
    return notePortName("Notes In", i, noteInletCount_);
}
std::string KDPatcherNode::NoteOutletName(int i) const {
    return notePortName("Notes Out", i, noteOutletCount_);
}

// Only the rectangle moves. Each connection keeps its own copy of its end points, which its
// UpdatePoints refreshes.
void KDPatcherNode::MoveBy(int dx, int dy) { rect_ = rect_.Offset(dx, dy); }

void KDPatcherNode::Detach(KDPatcherConnection* c) {
    // Removes every entry equal to c; the connection itself is not deleted.
    connections_.erase(std::remove(connections_.begin(), connections_.end(), c),
                       connections_.end());
}

void KDPatcherNode::Paint(KDCanvas& c, bool focused, KDNodeHit highlight) {
    // The canvas serves as the text metrics here, so the size catches up with SetNotePorts before
    // anything is drawn.
    if (sizeNeedsUpdate_) UpdateSize(c);
    const int l = rect_.left, t = rect_.top, r = rect_.right, b = rect_.bottom;
    const KDColor face = c.Sys(KDSysColor::BtnFace);
    const KDColor shadow = c.Sys(KDSysColor::BtnShadow);
    const KDColor dark = c.Sys(KDSysColor::DkShadow3D);
    const KDColor light = c.Sys(KDSysColor::BtnHighlight);

    // Tabs first, so the body's edge runs over their inner ends. Their outline is drawn in
    // the shadow colour so they read on the window colour as well as on each other.
    for (int i = 0; i < inletCount_; ++i) {
        const KDRect tab{l + 2 + kPortPitch * i, t, l + 21 + kPortPitch * i, t + 5};
        c.FillRect(tab, face);
        KDBevel::Edge(c, tab, shadow, dark);
        c.Line({tab.left + 1, tab.top + 1}, {tab.right - 2, tab.top + 1}, light);
    }
    for (int i = 0; i < outletCount_; ++i) {
        const KDRect tab{l + 4 + kPortPitch * i, b - 5, l + 21 + kPortPitch * i, b};
        c.FillRect(tab, face);
        KDBevel::Edge(c, tab, shadow, dark);
    }

    PaintNotePorts(c, highlight);

    // The body: a shadow outline around a raised face.
    const KDRect body{l, t + 4, r, b - 4};
    // The selection fill shows only while the patcher has focus.
    const bool showSelected = selected_ && focused;
    c.FillRect(body, showSelected ? c.Sys(KDSysColor::Highlight) : face);
    KDBevel::Edge(c, body, shadow, dark);
    // A second edge one pixel in, light over shadow, makes the face look raised.
    KDBevel::Edge(c, body.Inflated(-1, -1), light, shadow);
    c.Text(l + 5, t + 7, caption_,
           showSelected ? c.Sys(KDSysColor::HighlightText) : c.Sys(KDSysColor::BtnText));

    auto sunken = [&](const KDRect& h) {
        c.FillRect(h, shadow);
        KDBevel::Edge(c, h, dark, light);
    };
    const int h = highlight.index;
    // The index checks stop a hit outside the signal tabs from drawing a sunken face; note ports
    // are lit in PaintNotePorts instead.
    if (highlight.zone == KDNodeZone::Inlet && h >= 0 && h < inletCount_)
        sunken({l + 6 + kPortPitch * h, t + 1, l + 19 + kPortPitch * h, t + 5});
    if (highlight.zone == KDNodeZone::Outlet && h >= 0 && h < outletCount_)
        sunken({l + 6 + kPortPitch * h, b - 5, l + 19 + kPortPitch * h, b - 1});
}
