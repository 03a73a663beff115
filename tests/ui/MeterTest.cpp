// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>

#include "RecordingCanvas.h"
#include "ui/KDMeter.h"

// With 14 segments, a level of 1 or more lights all 14, and each halving below that takes one away
// (0.5 gives 12, 0.25 gives 11). The lowest segment lights just above 1/8191. With one segment,
// only full scale lights it; with two, 0.5 lights none.
TEST(Meter, OneSegmentPerDoubling) {
    struct Case {
        float level;
        int n, lit;
    } cases[] = {
        {0.5f, 14, 12},         {0.999f, 14, 13},     {1.0f, 14, 14}, {3.0f, 14, 14},
        {1.001f / 8191, 14, 1}, {0.9f / 8191, 14, 0}, {0.0f, 14, 0},  {0.25f, 14, 11},
        {0.99f, 1, 0},          {1.0f, 1, 1},         {0.5f, 2, 0},   {0.0f, 10, 0},
        {-0.5f, 14, 12},  // a negative level counts by its magnitude
    };
    for (const Case& c : cases)
        EXPECT_EQ(KDMeter::LitSegments(c.level, c.n), c.lit) << c.level << " of " << c.n;
}

// Only the colour counts are checked here, not their order. The highest index is always red, even
// with one or two segments.
TEST(Meter, SegmentColours) {
    const KDColor dark{0, 128, 0}, green{0, 255, 0}, yellow{255, 255, 0}, red{255, 0, 0};
    int counts[4] = {};
    for (int i = 0; i < 14; ++i) {
        const KDColor c = KDMeter::SegmentColor(i, 14);
        counts[c == dark ? 0 : c == green ? 1 : c == yellow ? 2 : 3]++;
    }
    EXPECT_EQ(counts[0], 6);
    EXPECT_EQ(counts[1], 4);
    EXPECT_EQ(counts[2], 3);
    EXPECT_EQ(counts[3], 1);
    EXPECT_EQ(KDMeter::SegmentColor(13, 14), red);
    EXPECT_EQ(KDMeter::SegmentColor(0, 2), dark);
    EXPECT_EQ(KDMeter::SegmentColor(1, 2), red);
    EXPECT_EQ(KDMeter::SegmentColor(0, 1), red);
}

// Both counts are clamped to the range 1 to 16: 0 becomes 1, and 20 or 17 becomes 16.
TEST(Meter, CountsAreLimited) {
    KDMeter m;
    m.SetSegmentCount(0);
    EXPECT_EQ(m.SegmentCount(), 1);
    m.SetSegmentCount(20);
    EXPECT_EQ(m.SegmentCount(), 16);
    m.SetChannelCount(0);
    EXPECT_EQ(m.ChannelCount(), 1);
    m.SetChannelCount(17);
    EXPECT_EQ(m.ChannelCount(), 16);
}

// Channel indices 2 and -1 are outside a two-channel meter. They must store no level and cause no
// repaint.
TEST(Meter, LevelsOfChannelsItDoesNotHaveAreIgnored) {
    KDMeter m(20, 100);
    RecordingHost host(&m);
    m.SetHost(&host);
    m.SetChannelCount(2);
    host.invalidations = 0;
    m.SetValues(2, 1.0f);
    m.SetValues(-1, 1.0f);
    EXPECT_EQ(host.invalidations, 0);
    EXPECT_EQ(m.LitCount(0), 0);
    EXPECT_EQ(m.LitCount(1), 0);
}

TEST(Meter, OnlyChangedSegmentsAreRepainted) {
    KDMeter m(20, 104);  // (104 - 4) / 10 = 10 pixels a segment
    RecordingHost host(&m);
    m.SetHost(&host);
    // A level just above 1/511 lights one of the 10 segments.
    m.SetValues(0, 1.5f / 511);  // 1 lit
    m.SetValues(0, 0.6f);        // 1 to 9
    EXPECT_EQ(m.LitCount(0), 9);
    // Going from 1 to 9 lit, only segments 1 to 8 changed, so the invalidated area is their union
    // and not the whole meter.
    EXPECT_EQ(host.lastArea, m.SegmentRect(0, 1).United(m.SegmentRect(0, 8)));
    // Segment 0 is the lowest and ends at 102, two pixels above the meter's 104. Each segment is 9
    // high within its 10-pixel step.
    EXPECT_EQ(m.SegmentRect(0, 0).bottom, 102) << "the lowest segment at the bottom";
    EXPECT_EQ(m.SegmentRect(0, 1).Height(), 9);
    host.invalidations = 0;
    m.SetValues(0, 0.7f);  // still 9: nothing to repaint
    EXPECT_EQ(host.invalidations, 0);
}

// Changing the count recounts from the stored level, not from the old lit count: 0.5 lights 12 of
// 14.
TEST(Meter, ChangingTheSegmentCountRecountsFromTheLevels) {
    KDMeter m;
    m.SetValues(0, 0.5f);
    EXPECT_EQ(m.LitCount(0), 8);
    m.SetSegmentCount(14);
    EXPECT_EQ(m.LitCount(0), 12);
}

// Two channels of ten segments. A lit fill would be narrower than 20, the width of one column,
// which excludes the full-width frame. Every segment must show its dark colour instead, at least
// 20 fills.
TEST(Meter, ClearLevelsDarkensEverySegment) {
    KDMeter m(40, 104);
    m.SetChannelCount(2);
    m.SetValues(0, 1.0f);
    m.SetValues(1, 0.5f);
    m.ClearLevels();
    EXPECT_EQ(m.Values(0), 0.0f);
    RecordingCanvas c;
    m.Paint(c);
    int lit = 0, dark = 0;
    for (const auto& item : c.Of(RecordingCanvas::Op::FillRect)) {
        for (int i = 0; i < 10; ++i) {
            lit += item.color == KDMeter::SegmentColor(i, 10) && item.rect.Width() < 20;
            dark += item.color == KDMeter::DarkColor(i, 10);
        }
    }
    EXPECT_EQ(lit, 0);
    EXPECT_GE(dark, 20);

    // When disabled, every fill is the button-face colour.
    m.SetEnabled(false);  // only the frame
    RecordingCanvas off;
    m.Paint(off);
    for (const auto& item : off.Of(RecordingCanvas::Op::FillRect))
        EXPECT_EQ(item.color, RecordingCanvas::kBtnFace);
}

// The caption must stay readable however many segments are lit: light letters over a dark
// outline, drawn after every segment, so no segment colour can swallow them.
TEST(Meter, TheCaptionIsOutlinedAndDrawnOverTheSegments) {
    // At empty, half and full levels, the caption is drawn nine times: eight black copies, each
    // within a pixel of the final white one. The last segment fill must come before the caption's
    // text.
    for (float level : {0.0f, 0.5f, 1.0f}) {
        KDMeter m(20, 104);
        m.SetCaption("SoundOut");
        m.SetChannelCount(2);
        m.SetValues(0, level);
        m.SetValues(1, level);
        RecordingCanvas c;
        m.Paint(c);
        const auto texts = c.Of(RecordingCanvas::Op::Text);
        ASSERT_EQ(texts.size(), 9u) << level;
        const KDColor white{255, 255, 255}, black{0, 0, 0};
        EXPECT_EQ(texts.back().color, white);
        for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
            EXPECT_EQ(texts[i].color, black);
            EXPECT_LE(std::abs(texts[i].a.x - texts.back().a.x), 1);
            EXPECT_LE(std::abs(texts[i].a.y - texts.back().a.y), 1);
        }
        int lastFill = -1;
        for (std::size_t i = 0; i < c.items.size(); ++i)
            if (c.items[i].op == RecordingCanvas::Op::FillRect) lastFill = int(i);
        EXPECT_LT(lastFill, c.TextIndex("SoundOut")) << "the caption lies on top";
    }
}
