// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KDPatternedScrollBox.h"

#include <cmath>

// Dropping the previous tile for the new one requires a repaint.
void KDPatternedScrollBox::SetTile(KDBitmap tile) {
    tile_ = std::move(tile);
    Invalidate();
}

void KDPatternedScrollBox::SetTileShiftPercent(float percent) {
    // A NaN or infinite percent is ignored and the previous shift is kept.
    if (!std::isfinite(percent)) return;
    shiftPercent_ = percent;
    Invalidate();
}

void KDPatternedScrollBox::SetContentOrigin(int x, int y) {
    if (x == origin_.x && y == origin_.y) return;
    origin_ = {x, y};
    Invalidate();
}

int KDPatternedScrollBox::TileShift() const {
    // Truncated toward zero: a 40-pixel tile at 23% shifts each row by 9 pixels.
    return int(float(tile_.Width()) * shiftPercent_ / 100.0f);
}

int KDPatternedScrollBox::Normalised(long long x) const {
    const long long tw = tile_.Width();
    // The remainder takes the sign of x, so a positive one is moved down a tile: with width 40, 95
    // gives -25, -50 gives -10 and 0 stays 0.
    x %= tw;
    if (x > 0) x -= tw;
    return int(x);
}

void KDPatternedScrollBox::Paint(KDCanvas& c) {
    if (tile_.IsEmpty()) {
        c.FillRect(ClientRect(), c.Sys(KDSysColor::BtnFace));
        return;
    }
    ForEachTile([&](int x, int y) { c.DrawBitmap(x, y, tile_); });
}
