// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "RecordingCanvas.h"
#include "ui/KDDWKnob.h"
#include "ui/KDDWSlider.h"
#include "ui/KDRangeSlider.h"

namespace {

constexpr KDColor kShadow{128, 128, 128};
constexpr KDColor kLight{254, 254, 254};

// What a control draws before its groove or ring: each line or filled rectangle as
// "L x0,y0-x1,y1" or "S"/"H" (shadow, highlight) and its rectangle, separated by spaces.
std::string TickOps(KDControl& control) {
    RecordingCanvas canvas;
    control.Paint(canvas);
    std::string out;
    auto add = [&](const std::string& s) { out += (out.empty() ? "" : " ") + s; };
    auto rect = [](const KDRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.right) + "," + std::to_string(r.bottom);
    };
    for (const auto& item : canvas.items) {
        if (item.op == RecordingCanvas::Op::Line) {
            add("L " + std::to_string(item.a.x) + "," + std::to_string(item.a.y) + "-" +
                std::to_string(item.b.x) + "," + std::to_string(item.b.y));
        } else if (item.op == RecordingCanvas::Op::FillRect &&
                   (item.color == kShadow || item.color == kLight)) {
            add((item.color == kShadow ? "S " : "H ") + rect(item.rect));
        } else {
            break;
        }
    }
    return out;
}

enum class Kind { Knob, Slider, Range };

// A control of the kind, with one manual tick at a quarter of its range (none with tick < 0).
std::string PaintedTicks(Kind kind, bool horizontal, bool endTicks, double tick) {
    const int w = horizontal ? 100 : 24, h = horizontal ? 24 : 100;
    auto setUp = [&](auto& control) {
        control.SetMax(1);
        if (tick < 0) return TickOps(control);
        control.SetTickStyle(tsManual);
        control.AddTick(tick);
        return TickOps(control);
    };
    if (kind == Kind::Knob) {
        KDDWKnob knob(60, 40);
        return setUp(knob);
    }
    if (kind == Kind::Slider) {
        KDDWSlider slider(w, h);
        slider.SetOrientation(horizontal ? soHorizontal : soVertical);
        slider.SetEndTicks(endTicks);
        return setUp(slider);
    }
    KDRangeSlider range(w, h);
    range.SetOrientation(horizontal ? rsHorizontal : rsVertical);
    range.SetEndTicks(endTicks);
    return setUp(range);
}

// Each case: a control and the marks it draws; the sliders add their end ticks, longer, after
// the others.
TEST(TickMarks, KnobAndSlidersDrawTheirMarksInTheirBands) {
    struct Case {
        const char* what;
        Kind kind;
        bool horizontal, endTicks;
        double tick;
        const char* expected;
    } cases[] = {
        {"knob", Kind::Knob, false, false, 0.25, "L 12,12-15,14"},
        {"vertical slider", Kind::Slider, false, true, 0.25,
         "S 2,71,4,72 H 2,72,4,73 S 0,93,4,94 H 0,94,4,95 S 0,4,4,5 H 0,5,4,6"},
        {"horizontal slider without end ticks", Kind::Slider, true, false, 0.25,
         "S 27,2,28,4 H 28,2,29,4"},
        {"horizontal slider, end ticks only", Kind::Slider, true, true, -1,
         "S 5,0,6,4 H 6,0,7,4 S 94,0,95,4 H 95,0,96,4"},
        {"vertical range slider", Kind::Range, false, true, 0.25,
         "S 2,70,4,71 H 2,71,4,72 S 0,91,4,92 H 0,92,4,93 S 0,7,4,8 H 0,8,4,9"},
        {"horizontal range slider", Kind::Range, true, true, 0.25,
         "S 28,2,29,4 H 29,2,30,4 S 7,0,8,4 H 8,0,9,4 S 91,0,92,4 H 92,0,93,4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaintedTicks(c.kind, c.horizontal, c.endTicks, c.tick), c.expected) << c.what;
}

}  // namespace
