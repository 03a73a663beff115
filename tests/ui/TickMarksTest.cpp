#include <gtest/gtest.h>

#include <functional>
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

// Each case: a control with one manual tick at a quarter of its range, and the marks it draws
// (the sliders add their end ticks, longer, after the tick).
TEST(TickMarks, KnobAndSlidersDrawTheirMarksInTheirBands) {
    struct Case {
        const char* what;
        std::function<std::string()> paint;
        const char* expected;
    } cases[] = {
        {"knob",
         [] {
             KDDWKnob knob(60, 40);
             knob.SetMax(1);
             knob.SetTickStyle(tsManual);
             knob.AddTick(0.25);
             return TickOps(knob);
         },
         "L 12,12-15,14"},
        {"vertical slider",
         [] {
             KDDWSlider slider(24, 100);
             slider.SetMax(1);
             slider.SetTickStyle(tsManual);
             slider.AddTick(0.25);
             return TickOps(slider);
         },
         "S 2,71,4,72 H 2,72,4,73 S 0,93,4,94 H 0,94,4,95 S 0,4,4,5 H 0,5,4,6"},
        {"horizontal slider without end ticks",
         [] {
             KDDWSlider slider(100, 24);
             slider.SetOrientation(soHorizontal);
             slider.SetMax(1);
             slider.SetTickStyle(tsManual);
             slider.AddTick(0.25);
             slider.SetEndTicks(false);
             return TickOps(slider);
         },
         "S 27,2,28,4 H 28,2,29,4"},
        {"horizontal slider, end ticks only",
         [] {
             KDDWSlider slider(100, 24);
             slider.SetOrientation(soHorizontal);
             return TickOps(slider);
         },
         "S 5,0,6,4 H 6,0,7,4 S 94,0,95,4 H 95,0,96,4"},
        {"vertical range slider",
         [] {
             KDRangeSlider slider(24, 100);
             slider.SetMax(1);
             slider.SetTickStyle(tsManual);
             slider.AddTick(0.25);
             return TickOps(slider);
         },
         "S 2,70,4,71 H 2,71,4,72 S 0,91,4,92 H 0,92,4,93 S 0,7,4,8 H 0,8,4,9"},
        {"horizontal range slider",
         [] {
             KDRangeSlider slider(100, 24);
             slider.SetOrientation(rsHorizontal);
             slider.SetMax(1);
             slider.SetTickStyle(tsManual);
             slider.AddTick(0.25);
             return TickOps(slider);
         },
         "S 28,2,29,4 H 29,2,30,4 S 7,0,8,4 H 8,0,9,4 S 91,0,92,4 H 92,0,93,4"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.paint(), c.expected) << c.what;
}

}  // namespace
