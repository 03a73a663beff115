// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KDPatcherConnection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "ui/KDPatcherNode.h"

KDPatcherConnection::KDPatcherConnection(KDPatcherNode* source, int outletIndex,
                                         KDPatcherNode* destination, int inletIndex, bool notes)
    : source_(source),
      destination_(destination),
      outletIndex_(outletIndex),
      inletIndex_(inletIndex),
      notes_(notes) {
    UpdatePoints();
}

void KDPatcherConnection::UpdatePoints() {
    start_ = notes_ ? source_->NoteOutletPoint(outletIndex_) : source_->OutletPoint(outletIndex_);
    end_ =
        notes_ ? destination_->NoteInletPoint(inletIndex_) : destination_->InletPoint(inletIndex_);
}

namespace {

// A few dark colours that read on the window colour and from one another.
constexpr KDColor kCableColours[] = {
    {32, 84, 184}, {184, 52, 36}, {32, 128, 56}, {140, 64, 164},
    {196, 112, 0}, {0, 124, 136}, {112, 80, 40}, {72, 72, 72},
};

double distanceToSegment(double x, double y, KDPoint a, KDPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

}  // namespace

KDColor KDPatcherConnection::SourceColour(int colourIndex) {
    constexpr int count = int(std::size(kCableColours));
    return kCableColours[((colourIndex % count) + count) % count];
}

void KDPatcherConnection::CurvePointExact(int i, double& x, double& y) const {
    // A cubic whose inner control points stand straight below the outlet and above the inlet,
    // by half the height between the ends (at least 16 pixels, at most 80): a wire between
    // ports one above the other stays straight, others sag gently.
    const double sag = std::clamp(std::abs(end_.y - start_.y) / 2.0, 16.0, 80.0);
    const double t = double(i) / kSegments, u = 1.0 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    x = (a + b) * start_.x + (c + d) * end_.x;
    y = a * start_.y + b * (start_.y + sag) + c * (end_.y - sag) + d * end_.y;
}

KDPoint KDPatcherConnection::CurvePoint(int i) const {
    double x, y;
    CurvePointExact(i, x, y);
    return {int(std::lround(x)), int(std::lround(y))};
}

bool KDPatcherConnection::HitTest(int x, int y) const {
    KDPoint from = start_;
    for (int i = 1; i <= kSegments; ++i) {
        const KDPoint to = CurvePoint(i);
        if (distanceToSegment(x, y, from, to) <= kHitReach) return true;
        from = to;
    }
    return false;
}

void KDPatcherConnection::Paint(KDCanvas& c, bool highlighted) const {
    const KDColor colour =
        notes_ ? c.Sys(KDSysColor::DkShadow3D) : SourceColour(source_->ColourIndex());
    std::array<double, 2 * (kSegments + 1)> xy;
    for (int i = 0; i <= kSegments; ++i) CurvePointExact(i, xy[2 * i], xy[2 * i + 1]);
    if (notes_) {
        // Wider than a signal cable, so the light core inside it shows.
        c.Polyline(xy.data(), kSegments + 1, colour, highlighted ? 7 : 5);
        c.Polyline(xy.data(), kSegments + 1, c.Sys(KDSysColor::BtnHighlight), 1);
    } else {
        c.Polyline(xy.data(), kSegments + 1, colour, highlighted ? 2 : 1);
    }
    if (!highlighted) return;
    for (KDPoint end : {start_, end_})
        c.FillRect({end.x - 3, end.y - 3, end.x + 3, end.y + 3}, colour);
}
