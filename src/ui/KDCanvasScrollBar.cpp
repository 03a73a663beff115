// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KDCanvasScrollBar.h"

#include <cmath>

namespace {
// Scroll bars carry 16-bit positions: larger extents are shown scaled.
constexpr int kLargestRange = 32767;
}  // namespace

void KDCanvasScrollBar::Update(int extentSize, int clientSize, int offset) {
    // Extents from 32767 up are scaled into the bar's range; for example, an extent of 65534 gives
    // a scale of 2.0, so a 999-pixel client becomes a page of 500 and an offset of 1000 becomes
    // position 500.
    if (extentSize > kLargestRange - 1) {
        scale_ = double(extentSize) / kLargestRange;
        max_ = kLargestRange;
        page_ = int(double(clientSize + 1) / scale_);
        position_ = int(double(offset) / scale_);
    } else {
        scale_ = 1.0;
        max_ = extentSize;
        // The page is clientSize + 1 so that MaxPosition, max - page + 1, equals extent minus
        // client: an extent of 1000 with a client of 200 gives 800.
        page_ = clientSize + 1;
        position_ = offset;
    }
    if (page_ < 1) page_ = 1;
    enabled_ = extentSize > clientSize;
    // Clamping to MaxPosition comes first, so a negative MaxPosition-free result still ends at 0
    // or above.
    if (position_ > MaxPosition()) position_ = MaxPosition();
    if (position_ < 0) position_ = 0;
    lowArrow_ = highArrow_ = true;
    if (position_ == MaxPosition())
        highArrow_ = false;
    else if (position_ == 0)
        lowArrow_ = false;
}

int KDCanvasScrollBar::OffsetForPosition(int position) const {
    // This inverts the scaling in Update, rounding to the nearest pixel: position 500 at scale 2.0
    // gives offset 1000.
    return int(std::lround(position * scale_));
}
