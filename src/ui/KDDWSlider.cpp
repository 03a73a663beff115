// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KDDWSlider.h"

#include <algorithm>
#include <cmath>

#include "ui/KDBevel.h"
#include "ui/KDTickPainter.h"

// Keeps the slider's state as a position from 0 (Min end) to 1 (Max end), which the scale turns
// into a value. The range and scale setters carry the current value across by working out its
// position again, and every change repaints. A captured left-button drag moves the position by the
// pointer's travel and reports through OnChange; SetValue stays silent. The thumb, its grip and
// the tick marks all use one offset, position times (Length - 11), so they line up.
void KDDWSlider::SetRange(double min, double max) {
    const double v = Value();
    scale_.Min = min;
    scale_.Max = max;
    position_ = scale_.PositionOf(v);
    Invalidate();
}

void KDDWSlider::SetMin(double v) { SetRange(v, scale_.Max); }
void KDDWSlider::SetMax(double v) { SetRange(scale_.Min, v); }

void KDDWSlider::SetValue(double v) {
    const double p = scale_.PositionOf(v);
    // An equal position returns before Invalidate, so setting the current value again costs no
    // repaint.
    if (p == position_) return;
    position_ = p;
    Invalidate();
}

void KDDWSlider::SetEndTicks(bool on) { endTicks_ = on, Invalidate(); }
void KDDWSlider::SetOrientation(KDSliderOrientation o) { orientation_ = o, Invalidate(); }

void KDDWSlider::SetScale(KDSliderScale s) {
    const double v = Value();
    scaleKind_ = s;
    scale_.Kind = s == scLinear        ? KDScaleKind::Linear
                  : s == scLogarithmic ? KDScaleKind::Logarithmic
                                       : KDScaleKind::Octave;
    position_ = scale_.PositionOf(v);
    Invalidate();
}

// The span the thumb's start can move over. The floor of 1 keeps the division in MouseMove finite
// when the slider is no longer than its thumb; a 100-pixel slider travels 89.
int KDDWSlider::Travel() const { return std::max(Length() - kThumbLength, 1); }

KDRect KDDWSlider::Across(int from, int to, int lo, int hi) const {
    return KDTickPainter::Across(orientation_ == soVertical, Height(), from, to, lo, hi);
}

KDRect KDDWSlider::ThumbRect() const {
    const int thickness = orientation_ == soVertical ? Width() : Height();
    const int band = TickStyle() != tsNone || endTicks_ ? kTickBand : 0;
    // The 11 thumb pixels centred on ThumbCentre, so the thumb exactly fills the ends.
    const int start = int(std::lround(ThumbCentre() - 6.5));
    // The start is 0 at Min and Length - 11 at Max, so the thumb fills the first or the last 11
    // pixels. Across the slider it skips the tick band and one pixel at each side.
    return Across(start, start + kThumbLength, band + 1, thickness - 1);
}

void KDDWSlider::MouseDown(const KDMouseEvent& e) {
    if (e.button == KDMouseButton::Left && Enabled()) {
        pressed_ = true;
        last_ = {e.x, e.y};
        SetMouseCapture(true);
        // Repaints so the thumb is drawn sunken while it is held.
        Invalidate();
    }
    FireMouseDown(e);
}

void KDDWSlider::MouseMove(const KDMouseEvent& e) {
    if (pressed_) {
        // Upward and rightward movement count positive.
        const int along = orientation_ == soVertical ? last_.y - e.y : e.x - last_.x;
        last_ = {e.x, e.y};
        // Relative movement: on an 89-pixel travel a 10-pixel move adds 0.112 to the position, or
        // 0.0112 with Ctrl. The clamp stops it at either end, and only a real change reports.
        double delta = double(along) / Travel();
        if (e.Has(ssCtrl)) delta /= 10.0;
        const double p = std::clamp(position_ + delta, 0.0, 1.0);
        if (p != position_) {
            position_ = p;
            Invalidate();
            if (OnChange) OnChange(*this, Value());
        }
    }
    FireMouseMove(e);
}

void KDDWSlider::MouseUp(const KDMouseEvent& e) {
    if (e.button == KDMouseButton::Left && pressed_) {
        pressed_ = false;
        SetMouseCapture(false);
        Invalidate();
    }
    FireMouseUp(e);
    // A left release inside the client area clicks, whether or not a drag was running.
    if (e.button == KDMouseButton::Left && ClientRect().Contains(e.x, e.y)) FireClick();
}

void KDDWSlider::Paint(KDCanvas& c) {
    const int thickness = orientation_ == soVertical ? Width() : Height();
    const bool hasBand = TickStyle() != tsNone || endTicks_;
    const int band = hasBand ? kTickBand : 0;

    // Engraved tick marks in the band, from the thumb's centre at each end.
    if (hasBand) {
        KDTickPainter::ForEachMark(ticks_, scale_, endTicks_, [&](double p, int length) {
            // The thumb's start for p plus 5, its middle pixel, so a mark lies under the grip when
            // the thumb stands at that position.
            const int at = int(std::lround(p * (Length() - kThumbLength))) + 5;
            KDTickPainter::Engrave(c, orientation_ == soVertical, Height(), at, band, length);
        });
    }

    // The groove along the middle of the remaining width.
    const int mid = band + (thickness - band) / 2;
    // With width 24 and a band, mid is 14 and the groove spans 12..16, inset 4 pixels from each
    // end.
    KDRect groove = Across(4, Length() - 4, mid - 2, mid + 2);
    c.FillRect(groove, c.Sys(KDSysColor::Window));
    KDBevel::Sunken(c, groove);

    // The thumb, raised, or sunken while it is held.
    const KDRect thumb = ThumbRect();
    c.FillRect(thumb, c.Sys(KDSysColor::BtnFace));
    if (pressed_)
        KDBevel::Sunken(c, thumb);
    else
        KDBevel::Raised(c, thumb);
    // The thumb's start again plus 5: the one-pixel grip runs through the middle of its 11 pixels.
    const int centre = int(std::lround(ThumbCentre() - 6.5)) + 5;
    const KDRect grip = Across(centre, centre + 1, band + 4, thickness - 4);
    c.FillRect(grip, Enabled() ? c.Sys(KDSysColor::DkShadow3D) : c.Sys(KDSysColor::GrayText));
}
