// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/KDCanvas.h"
#include "ui/KDGeometry.h"
#include "ui/KDTicks.h"
#include "ui/KDValueScale.h"

// How the knob and the sliders draw their tick marks. Each control places a mark at a position
// on its scale in its own way; the sliders engrave theirs alike into the band along one side.
class KDTickPainter {
public:
    static constexpr int kTickLength = 3;
    static constexpr int kEndTickLength = 5;

    // Calls mark(position 0 ... 1, length) for every tick, then, with `endTicks`, for both
    // ends with the longer length.
    template <class Mark>
    static void ForEachMark(const KDTicks& ticks, const KDValueScale& scale, bool endTicks,
                            Mark&& mark) {
        ticks.ForEach(scale, [&](double p) { mark(p, kTickLength); });
        if (endTicks) {
            mark(0.0, kEndTickLength);
            mark(1.0, kEndTickLength);
        }
    }

    // A slider's rectangle from `from` to `to` along it, counted from its Min end (the bottom of
    // a vertical one), and from `lo` to `hi` across it.
    static KDRect Across(bool vertical, int height, int from, int to, int lo, int hi);

    // One tick engraved at `at` along a slider, `length` deep up to the inner edge of its band
    // of `band` pixels: a shadow line with a light line beside it, towards Max on a horizontal
    // slider and towards Min on a vertical one, so that the light falls from the upper left.
    static void Engrave(KDCanvas& c, bool vertical, int height, int at, int band, int length);
};
