// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "Mouse.h"
#include "ui/KDWinSplit.h"

using namespace mouse;

namespace {
// A minimal split target: an alignment and a size, which the splitter reads and, on release,
// writes.
struct Pane : KDSplitTarget {
    KDAlign align = alLeft;
    int size = 100;
    KDAlign Align() const override { return align; }
    int TargetSize() const override { return size; }
    void SetTargetSize(int s) override { size = s; }
};
}  // namespace

TEST(WinSplit, StartsThreeByHundred) {
    KDWinSplit s;
    EXPECT_EQ(s.Width(), 3);
    EXPECT_EQ(s.Height(), 100);
}

TEST(WinSplit, MinimumSizeStopsTheLineAtTheLastAllowedPlace) {
    Pane pane;
    KDWinSplit s;
    ASSERT_TRUE(s.SetTargetControl(&pane));
    s.SetMinTargetSize(30);
    std::string log;
    s.OnBeginSplit = [&](KDWinSplit&) { log += "b"; };
    s.OnMoveSplit = [&](KDWinSplit&) { log += "m"; };
    s.OnEndSplit = [&](KDWinSplit&) { log += "e"; };
    Press(s, 1, 50);
    Move(s, -39, 50);  // 60 wide
    EXPECT_EQ(s.CandidateSize(), 60);
    EXPECT_EQ(s.LineOffset(), -40);
    // 10 is under the minimum of 30, so the candidate and the line stay where they last were
    // allowed, not at 30.
    Move(s, -90, 50);  // 10 wide: too narrow
    EXPECT_EQ(s.CandidateSize(), 60);
    EXPECT_EQ(s.LineOffset(), -40);
    EXPECT_EQ(pane.size, 100) << "the pane changes on release only";
    Release(s, -90, 50);
    EXPECT_EQ(pane.size, 60);
    // One begin, one move report per allowed Move, and an end on release.
    EXPECT_EQ(log, "bmme");
    EXPECT_FALSE(s.Splitting());
}

TEST(WinSplit, RightAlignedTargetGrowsLeftward) {
    Pane pane;
    pane.align = alRight;
    KDWinSplit s;
    s.SetTargetControl(&pane);
    EXPECT_EQ(s.Align(), alRight);
    s.SetMaxTargetSize(150);
    Press(s, 1, 10);
    // For a right-aligned target, moving 30 pixels left grows it from 100 to 130.
    Move(s, -29, 10);
    Release(s, -29, 10);
    EXPECT_EQ(pane.size, 130);
    Press(s, 1, 10);
    Move(s, -99, 10);  // 230: beyond the maximum
    Release(s, -99, 10);
    // The line never left its start, so the candidate stays at the current 130.
    EXPECT_EQ(pane.size, 130);
}

TEST(WinSplit, LimitsNeverCross) {
    KDWinSplit s;
    // A minimum above the maximum is lowered to 50, a maximum below the minimum is refused, and a
    // maximum of 0 lifts the limit so that 80 is accepted.
    s.SetMaxTargetSize(50);
    s.SetMinTargetSize(80);
    EXPECT_EQ(s.MinTargetSize(), 50);
    s.SetMaxTargetSize(20);
    EXPECT_EQ(s.MaxTargetSize(), 50);
    s.SetMaxTargetSize(0);  // no limit
    EXPECT_EQ(s.MaxTargetSize(), 0);
    s.SetMinTargetSize(80);
    EXPECT_EQ(s.MinTargetSize(), 80);
}

TEST(WinSplit, TargetMustBeAlignedToAnEdge) {
    Pane pane;
    pane.align = alClient;
    KDWinSplit s;
    // A client-aligned target has no edge to split from, so it is refused and no target is kept.
    EXPECT_FALSE(s.SetTargetControl(&pane));
    EXPECT_EQ(s.TargetControl(), nullptr);
    pane.align = alTop;
    EXPECT_TRUE(s.SetTargetControl(&pane));
    EXPECT_FALSE(s.Horizontal());
    // A right-button press, or a left press while the right button is held, starts no split.
    Press(s, 1, 1, 0, KDMouseButton::Right);
    EXPECT_FALSE(s.Splitting()) << "only the left button splits";
    Press(s, 1, 1, ssRight);  // left with the right one held
    EXPECT_FALSE(s.Splitting());
}

TEST(WinSplit, TargetGoingAwayEndsTheDrag) {
    Pane pane;
    KDWinSplit s;
    s.SetTargetControl(&pane);
    Press(s, 1, 1);
    Move(s, 20, 1);
    // Losing the target mid-drag ends the drag, so the later move and release leave the pane at
    // 100.
    s.TargetDestroyed(&pane);
    EXPECT_FALSE(s.Splitting());
    EXPECT_EQ(s.TargetControl(), nullptr);
    Move(s, 30, 1);
    Release(s, 30, 1);
    EXPECT_EQ(pane.size, 100);
}
