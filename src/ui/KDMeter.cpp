// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KDMeter.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "ui/KDBevel.h"

namespace {
// Draws a segmented level meter for one or more channels. SetValues stores a level, turns it into
// a lit-segment count and repaints only the segments whose state changed. Changing the
// orientation, segment count or channel count clamps the setting and rebuilds every count from the
// stored levels. Paint places segments with SegmentRect, lit in their band colour and unlit in a
// dimmed copy, then overlays the caption.
constexpr KDColor kDarkGreen{0, 128, 0};
constexpr KDColor kGreen{0, 255, 0};
constexpr KDColor kYellow{255, 255, 0};
constexpr KDColor kRed{255, 0, 0};
constexpr KDColor kBackground{0, 0, 0};
constexpr KDColor kCaptionText{255, 255, 255};
constexpr KDColor kCaptionOutline{0, 0, 0};
}  // namespace

int KDMeter::LitSegments(float level, int n) {
    // A negative level is taken as its magnitude; NaN lights nothing.
    const float v = std::fabs(level);
    if (v >= 1.0f) return n;
    if (!(v > 0.0f)) return 0;
    // Each lit segment doubles the level. With 8 segments the divisor is 127: 0.5 lights 6, 0.1
    // lights 4 and 0.01 lights 1. Because b stays below the divisor, the top segment lights only
    // at full scale.
    const unsigned divisor = (1u << (n - 1)) - 1u;
    const unsigned b = unsigned(v * float(divisor));
    return int(std::bit_width(b));
}

KDColor KDMeter::SegmentColor(int i, int n) {
    if (i == 0 && n > 1) return kDarkGreen;
    if (i == n - 1) return kRed;
    const int a = n - 1;
    // With 10 segments, 0-3 are dark green, 4-6 green and 7-8 yellow; segment 9 is red from the
    // check above. A single segment is always red.
    const int darkGreen = int(a * 4.0 / 9.0 + 0.5);
    const int green = int(a / 3.0 + 0.5);
    const int yellow = int(a * 5.0 / 18.0 + 1.0);
    if (i < darkGreen) return kDarkGreen;
    if (i < darkGreen + green) return kGreen;
    if (i < darkGreen + green + yellow) return kYellow;
    return kRed;
}

KDColor KDMeter::DarkColor(int i, int n) {
    const KDColor c = SegmentColor(i, n);
    // A fifth of each component plus 16, so red becomes (67, 16, 16).
    return {std::uint8_t(c.r / 5 + 16), std::uint8_t(c.g / 5 + 16), std::uint8_t(c.b / 5 + 16)};
}

float KDMeter::Values(int channel) const {
    return channel >= 0 && channel < channelCount_ ? levels_[channel] : 0.0f;
}

int KDMeter::LitCount(int channel) const {
    return channel >= 0 && channel < channelCount_ ? lit_[channel] : 0;
}

KDRect KDMeter::SegmentRect(int channel, int i) const {
    const bool vertical = orientation_ == trVertical;
    const int length = vertical ? Height() : Width();
    const int across = vertical ? Width() : Height();
    // Keeps two pixels of margin at each side. A height of 100 with 10 segments gives 9-pixel
    // segments, the first at y 90..98 when vertical.
    const int seg = std::max((length - 4) / segmentCount_, 1);
    const int band = std::max((across - 4) / channelCount_, 1);
    // One pixel between segments, and between channels.
    const int a0 = 2 + i * seg, a1 = a0 + std::max(seg - 1, 1);
    const int c0 = 2 + channel * band;
    // The last channel keeps its full band; the others give up one pixel as the gap.
    const int c1 = c0 + (channel < channelCount_ - 1 ? std::max(band - 1, 1) : band);
    if (vertical) return {c0, Height() - a1, c1, Height() - a0};
    return {a0, c0, a1, c1};
}

void KDMeter::SetValues(int channel, float level) {
    if (channel < 0 || channel >= channelCount_) return;
    levels_[channel] = level;
    const int old = lit_[channel];
    const int now = LitSegments(level, segmentCount_);
    if (now == old) return;
    lit_[channel] = now;
    // Going from 3 lit to 6 lit repaints segments 3..5. The level is stored even when the count
    // stays the same.
    const int lo = std::min(old, now), hi = std::max(old, now) - 1;
    InvalidateRect(SegmentRect(channel, lo).United(SegmentRect(channel, hi)));
}

void KDMeter::ClearLevels() {
    levels_.fill(0.0f);
    lit_.fill(0);
    Invalidate();
}

void KDMeter::SetOrientation(KDMeterOrientation o) {
    orientation_ = o;
    Rebuild();
}

void KDMeter::SetSegmentCount(int n) {
    segmentCount_ = std::clamp(n, 1, kMaxSegments);
    Rebuild();
}

void KDMeter::SetChannelCount(int n) {
    channelCount_ = std::clamp(n, 1, kMaxChannels);
    Rebuild();
}

// Levels of channels past the count are kept and only their lit counts are zeroed, so raising the
// count again shows them.
void KDMeter::Rebuild() {
    // The scale may have changed: every channel's lit count follows from its level again.
    for (int ch = 0; ch < kMaxChannels; ++ch)
        lit_[ch] = ch < channelCount_ ? LitSegments(levels_[ch], segmentCount_) : 0;
    Invalidate();
}

void KDMeter::PaintCaption(KDCanvas& c) {
    if (caption_.empty()) return;
    const int h = c.TextHeight();  // the height of "Wg"
    const bool vertical = orientation_ == trVertical;
    // A vertical caption runs upward from 4 pixels above the bottom, centred across; a horizontal
    // one starts 4 pixels in and is centred in height.
    const int x = vertical ? (Width() - h) / 2 : 4;
    const int y = vertical ? Height() - 4 : (Height() - h) / 2;
    const KDTextDirection direction = vertical ? KDTextDirection::Up : KDTextDirection::Horizontal;
    // A dark outline under light letters reads over every segment colour, lit or dark, where
    // one colour of text vanishes over the green or yellow segments of a loud channel.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0) c.Text(x + dx, y + dy, caption_, kCaptionOutline, direction);
    c.Text(x, y, caption_, kCaptionText, direction);
}

void KDMeter::Paint(KDCanvas& c) {
    const KDRect all = ClientRect();
    KDBevel::SunkenThin(c, all);
    const KDRect inside = all.Inflated(-1, -1);
    // A disabled meter shows only the bevel and a face-coloured inside, with no segments or
    // caption.
    if (!Enabled()) {
        c.FillRect(inside, c.Sys(KDSysColor::BtnFace));
        return;
    }
    c.FillRect(inside, kBackground);
    for (int ch = 0; ch < channelCount_; ++ch) {
        const int lit = lit_[ch];
        for (int i = 0; i < segmentCount_; ++i)
            c.FillRect(SegmentRect(ch, i),
                       i < lit ? SegmentColor(i, segmentCount_) : DarkColor(i, segmentCount_));
    }
    PaintCaption(c);
}
