// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KDEditUpDownButton.h"

#include "ui/KDBevel.h"

// Draws the drag button bevelled, sunken while pressed, with an up arrow over a down arrow.
void KDEditUpDownButton::Paint(KDCanvas& c, bool enabled) const {
    if (Bounds.IsEmpty()) return;
    c.FillRect(Bounds, c.Sys(KDSysColor::BtnFace));
    if (Pressed)
        KDBevel::Sunken(c, Bounds);
    else
        KDBevel::Raised(c, Bounds);

    // Two small arrows, up over down: drag vertically.
    const KDColor ink = enabled ? c.Sys(KDSysColor::BtnText) : c.Sys(KDSysColor::GrayText);
    const int shift = Pressed ? 1 : 0;
    const int cx = (Bounds.left + Bounds.right - 1) / 2 + shift;
    const int cy = (Bounds.top + Bounds.bottom) / 2 + shift;
    // Three rows per arrow with half-width i: the up tip is at cy - 4 and the down tip at cy + 3.
    // Pressing shifts both one pixel.
    for (int i = 0; i < 3; ++i) {
        c.Line({cx - i, cy - 4 + i}, {cx + i, cy - 4 + i}, ink);
        c.Line({cx - i, cy + 3 - i}, {cx + i, cy + 3 - i}, ink);
    }
}
