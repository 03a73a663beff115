// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KDTickPainter.h"

KDRect KDTickPainter::Across(bool vertical, int height, int from, int to, int lo, int hi) {
    // On a vertical slider the along-coordinates turn into rows counted up from the bottom: with
    // height 100, from 10 to 11 gives rows 89 to 90.
    if (vertical) return {lo, height - to, hi, height - from};
    return {from, lo, to, hi};
}

void KDTickPainter::Engrave(KDCanvas& c, bool vertical, int height, int at, int band, int length) {
    const KDRect dark = Across(vertical, height, at, at + 1, band - length, band - 1);
    const KDRect lit = Across(vertical, height, at + 1, at + 2, band - length, band - 1);
    // A vertical slider swaps the two fills, so the shadow goes on the upper row and the light
    // line on the row below it.
    c.FillRect(vertical ? lit : dark, c.Sys(KDSysColor::BtnShadow));
    c.FillRect(vertical ? dark : lit, c.Sys(KDSysColor::BtnHighlight));
}
