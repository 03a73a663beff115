// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KDRangeSlider.h"

#include <algorithm>
#include <cmath>

#include "ui/KDBevel.h"
#include "ui/KDTickPainter.h"

void KDRangeSlider::SetRange(double min, double max) {
    // Values are read under the old scale, so the thumbs keep their values, not their positions;
    // no OnChange fires.
    const double v0 = Value0(), v1 = Value1();
    scale_.Min = min;
    scale_.Max = max;
    p0_ = scale_.PositionOf(v0);
    p1_ = std::max(p0_, scale_.PositionOf(v1));
    Invalidate();
}

void KDRangeSlider::SetMin(double v) { SetRange(v, scale_.Max); }
void KDRangeSlider::SetMax(double v) { SetRange(scale_.Min, v); }

void KDRangeSlider::SetValue0(double v) {
    p0_ = scale_.PositionOf(v);
    p1_ = std::max(p1_, p0_);
    Invalidate();
}

void KDRangeSlider::SetValue1(double v) {
    p1_ = scale_.PositionOf(v);
    p0_ = std::min(p0_, p1_);
    Invalidate();
}

void KDRangeSlider::SetScale(KDRangeSliderScale s) {
    const double v0 = Value0(), v1 = Value1();
    scaleKind_ = s;
    scale_.Kind = s == rscLinear        ? KDScaleKind::Linear
                  : s == rscLogarithmic ? KDScaleKind::Logarithmic
                                        : KDScaleKind::Octave;
    p0_ = scale_.PositionOf(v0);
    p1_ = std::max(p0_, scale_.PositionOf(v1));
    Invalidate();
}

// Positions 0..1 map onto the length minus both thumbs, at least 1 so MouseMove never divides by
// zero: length 100 gives 84.
int KDRangeSlider::Travel() const { return std::max(Length() - 2 * kThumbLength, 1); }

KDRangeSlider::Grab KDRangeSlider::GrabAt(double d) const {
    const double L = Travel();
    // The high thumb lies at p1 * Travel + 7 and the low at p0 * Travel, each 8 long; testing high
    // first gives it the pixel they share at equal positions.
    if (d >= p1_ * L + 7 && d <= p1_ * L + 15) return Grab::High;
    if (d >= p0_ * L && d <= p0_ * L + 8) return Grab::Low;
    return Grab::Track;
}

void KDRangeSlider::Deltas(Grab g, bool alt, bool shift, double m, double& d0, double& d1) {
    // Which thumbs follow the mouse, and which way, for each grab and modifier pair.
    struct Row {
        double low, high;
    };
    static constexpr Row kHigh[4] = {{0, 1}, {1, 1}, {1, 0}, {-1, 1}};
    static constexpr Row kLow[4] = {{1, 0}, {1, 1}, {0, 1}, {1, -1}};
    static constexpr Row kTrack[4] = {{1, 1}, {0, 1}, {1, 0}, {-1, 1}};
    // Rows: none, Shift, Alt, both. On a thumb, plain moves it, Shift moves both, Alt only the
    // other, both mirror; on the track, plain moves both, Shift high, Alt low.
    const int row = (alt ? 2 : 0) + (shift ? 1 : 0);
    const Row* table = g == Grab::High ? kHigh : g == Grab::Low ? kLow : kTrack;
    if (g == Grab::None) {
        d0 = d1 = 0.0;
        return;
    }
    d0 = table[row].low * m;
    d1 = table[row].high * m;
}

void KDRangeSlider::Apply(double& p0, double& p1, double d0, double d1) {
    if (p0 + d0 < 0.0) {
        // The low thumb hits the bottom; a thumb moving with it (or against it) keeps the
        // same amount.
        d0 = -p0;
        if (d1 != 0.0) d1 = d1 >= 0.0 ? -d0 : d0;
    }
    if (p1 + d1 > 1.0) {
        d1 = 1.0 - p1;
        if (d0 != 0.0) {
            d0 = d0 > 0.0 ? d1 : -d1;
        } else if (p0 > p1 + d1) {
            d1 = p0 - p1;
        }
    }
    // If the thumbs would cross, a lone moving thumb stops at the other's old place, and two
    // moving ones meet halfway: p0 0.2, p1 0.6, d0 0.3, d1 -0.3 give 0.4 each.
    if (p1 + d1 < p0 + d0) {
        if (d0 != 0.0) {
            d0 = p1 - p0;
            if (d1 != 0.0) {
                d0 = (p1 - p0) / 2.0;
                d1 = -(p1 - p0) / 2.0;
            }
        } else {
            d1 = -(p1 - p0);
        }
    }
    p0 = std::max(p0 + d0, 0.0);
    p1 = std::min(p1 + d1, 1.0);
    if (p0 > p1) p0 = p1;  // guards against rounding only
}

bool KDRangeSlider::LowPressed() const {
    double d0, d1;
    Deltas(grab_, modifiers_ & ssAlt, modifiers_ & ssShift, 1.0, d0, d1);
    // With m of 1, each thumb that follows the mouse under the current grab and modifiers comes
    // out non-zero; Paint draws those sunken.
    return d0 != 0.0;
}

bool KDRangeSlider::HighPressed() const {
    double d0, d1;
    Deltas(grab_, modifiers_ & ssAlt, modifiers_ & ssShift, 1.0, d0, d1);
    return d1 != 0.0;
}

double KDRangeSlider::AlongOf(int x, int y) const {
    // Vertically the distance is measured up from the bottom row, so the Min end is at the bottom.
    return orientation_ == rsVertical ? double(Height() - 1 - y) : double(x);
}

void KDRangeSlider::SetModifiers(unsigned shift) {
    const unsigned m = shift & (ssShift | ssAlt);
    if (m == modifiers_) return;
    // Only a change repaints, so the pressed look follows Shift and Alt during a drag.
    modifiers_ = m;
    Invalidate();
}

void KDRangeSlider::MouseDown(const KDMouseEvent& e) {
    if (e.button == KDMouseButton::Left && Enabled()) {
        lastAlong_ = AlongOf(e.x, e.y);
        grab_ = GrabAt(lastAlong_);
        modifiers_ = e.shift & (ssShift | ssAlt);
        // Focus brings the key events that track Shift and Alt mid-drag.
        RequestFocus();
        SetMouseCapture(true);
        Invalidate();
    }
    FireMouseDown(e);
}

void KDRangeSlider::MouseMove(const KDMouseEvent& e) {
    if (grab_ != Grab::None) {
        SetModifiers(e.shift);
        const double along = AlongOf(e.x, e.y);
        // Movement is the fraction of travel since the last event, so motion lost at a limit is
        // not made up later; Ctrl makes it ten times finer.
        double m = (along - lastAlong_) / Travel();
        lastAlong_ = along;
        if (e.Has(ssCtrl)) m /= 10.0;
        double d0, d1;
        Deltas(grab_, e.Has(ssAlt), e.Has(ssShift), m, d0, d1);
        const double old0 = p0_, old1 = p1_;
        Apply(p0_, p1_, d0, d1);
        if (p0_ != old0 || p1_ != old1) {
            Invalidate();
            if (OnChange) OnChange(*this, Value0(), Value1());
        }
    }
    FireMouseMove(e);
}

void KDRangeSlider::MouseUp(const KDMouseEvent& e) {
    if (e.button == KDMouseButton::Left && grab_ != Grab::None) {
        grab_ = Grab::None;
        SetMouseCapture(false);
        Invalidate();
    }
    FireMouseUp(e);
    // Fires for any left release inside the control, whether or not a thumb was held.
    if (e.button == KDMouseButton::Left && ClientRect().Contains(e.x, e.y)) FireClick();
}

bool KDRangeSlider::KeyDown(const KDKeyEvent& e) {
    if (grab_ == Grab::None) return false;
    SetModifiers(e.shift);
    // Only Shift and Alt are claimed as handled, and only during a drag.
    return e.key == KDKey::Shift || e.key == KDKey::Alt;
}

bool KDRangeSlider::KeyUp(const KDKeyEvent& e) { return KeyDown(e); }

KDRect KDRangeSlider::Across(int from, int to, int lo, int hi) const {
    return KDTickPainter::Across(orientation_ == rsVertical, Height(), from, to, lo, hi);
}

void KDRangeSlider::Paint(KDCanvas& c) {
    const int thickness = orientation_ == rsVertical ? Width() : Height();
    const bool hasBand = TickStyle() != tsNone || endTicks_;
    const int band = hasBand ? kTickBand : 0;
    const double L = Travel();

    // Ticks are placed where the middle of the range's ends would be: between the thumbs.
    if (hasBand) {
        KDTickPainter::ForEachMark(ticks_, scale_, endTicks_, [&](double p, int length) {
            // Halfway between the low thumb's end (p * L + 8) and the high thumb's start (p * L +
            // 7): p 0 gives pixel 7.
            const int at = int(std::lround(p * L + 7.5)) - 1;
            KDTickPainter::Engrave(c, orientation_ == rsVertical, Height(), at, band, length);
        });
    }

    // Centred in the thickness left after the tick band: thickness 24 gives a groove from 12 to
    // 16.
    const int mid = band + (thickness - band) / 2;
    const KDRect groove = Across(3, Length() - 3, mid - 2, mid + 2);
    c.FillRect(groove, c.Sys(KDSysColor::Window));
    KDBevel::Sunken(c, groove);

    // The chosen range is shown filled between the thumbs.
    const int lowEnd = int(std::lround(p0_ * L)) + kThumbLength;
    const int highStart = int(std::lround(p1_ * L)) + 7;
    // Nothing is filled at equal positions, where highStart is one below lowEnd.
    if (highStart > lowEnd)
        c.FillRect(Across(lowEnd, highStart, mid - 1, mid + 1),
                   Enabled() ? c.Sys(KDSysColor::Highlight) : c.Sys(KDSysColor::GrayText));

    auto thumb = [&](int from, bool pressed) {
        const KDRect r = Across(from, from + kThumbLength, band + 1, thickness - 1);
        c.FillRect(r, c.Sys(KDSysColor::BtnFace));
        if (pressed)
            KDBevel::Sunken(c, r);
        else
            KDBevel::Raised(c, r);
    };
    thumb(int(std::lround(p0_ * L)), LowPressed());
    // The high thumb is drawn last, over the low one where they overlap.
    thumb(int(std::lround(p1_ * L)) + 7, HighPressed());
}
