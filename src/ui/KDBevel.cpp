// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KDBevel.h"

namespace KDBevel {

// The right and bottom lines go last, so they overwrite the top-right and bottom-left corner
// pixels, and those two corners take `bottomRight`.
void Edge(KDCanvas& c, const KDRect& r, KDColor topLeft, KDColor bottomRight) {
    if (r.IsEmpty()) return;
    // KDRect excludes right and bottom, so rr and b are the last pixels inside; for left 0 and
    // right 10, rr is 9.
    const int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
    c.Line({l, b}, {l, t}, topLeft);
    c.Line({l, t}, {rr, t}, topLeft);
    c.Line({rr, t}, {rr, b}, bottomRight);
    c.Line({l, b}, {rr, b}, bottomRight);
}

void Raised(KDCanvas& c, const KDRect& r) {
    Edge(c, r, c.Sys(KDSysColor::BtnHighlight), c.Sys(KDSysColor::DkShadow3D));
    // The second edge sits one pixel further in, on r shrunk by one pixel on every side, which
    // makes the bevel two pixels thick.
    Edge(c, r.Inflated(-1, -1), c.Sys(KDSysColor::Light3D), c.Sys(KDSysColor::BtnShadow));
}

void Sunken(KDCanvas& c, const KDRect& r) {
    Edge(c, r, c.Sys(KDSysColor::BtnShadow), c.Sys(KDSysColor::BtnHighlight));
    Edge(c, r.Inflated(-1, -1), c.Sys(KDSysColor::DkShadow3D), c.Sys(KDSysColor::Light3D));
}

void RaisedThin(KDCanvas& c, const KDRect& r) {
    Edge(c, r, c.Sys(KDSysColor::BtnHighlight), c.Sys(KDSysColor::BtnShadow));
}

void SunkenThin(KDCanvas& c, const KDRect& r) {
    Edge(c, r, c.Sys(KDSysColor::BtnShadow), c.Sys(KDSysColor::BtnHighlight));
}

}  // namespace KDBevel
