// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Mouse.h"
#include "RecordingCanvas.h"
#include "ui/KDFlatButton.h"

using namespace mouse;

// The button is 16 by 14 and reports to a recording host, which notes pointer capture. The fixture
// counts each OnClick call in clicks.
struct Flat : ::testing::Test {
    KDFlatButton button{16, 14};
    RecordingHost host{&button};
    int clicks = 0;
    Flat() {
        button.SetHost(&host);
        button.OnClick = [this](KDControl&) { ++clicks; };
    }
};

TEST_F(Flat, HoverPressAndRelease) {
    // A shift of 0 means no mouse button is held, so this is plain hovering and not a drag.
    Move(button, 5, 5, 0);
    EXPECT_EQ(button.State(), fbsHot);
    EXPECT_TRUE(host.captured) << "a hot button watches for the pointer leaving";
    Press(button, 5, 5);
    EXPECT_EQ(button.State(), fbsPressed);
    Release(button, 5, 5);
    EXPECT_EQ(button.State(), fbsHot);
    EXPECT_EQ(clicks, 1);
    // x 30 lies past the button's 16-pixel width, so the hot state drops and the capture is given
    // back.
    Move(button, 30, 5, 0);
    EXPECT_EQ(button.State(), fbsNormal);
    EXPECT_FALSE(host.captured);
}

TEST_F(Flat, PressedAndReleasedOutsideDoesNotClick) {
    Move(button, 5, 5, 0);
    Press(button, 5, 5);
    // Move's default shift keeps the left button held. Leaving while pressed gives fbsPressedAway,
    // and coming back gives fbsPressed again.
    Move(button, 40, 5);
    EXPECT_EQ(button.State(), fbsPressedAway);
    Move(button, 6, 6);
    EXPECT_EQ(button.State(), fbsPressed);
    Move(button, 40, 5);
    // A release outside the button resets it to normal and never fires OnClick.
    Release(button, 40, 5);
    EXPECT_EQ(button.State(), fbsNormal);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(host.captured);
}

TEST_F(Flat, HeldDownByTheOwner) {
    Move(button, 5, 5, 0);
    // SetDown is held by the owner, not the pointer: the state reads normal with no capture, yet
    // Paint still draws the sunken edge.
    button.SetDown(true);
    EXPECT_EQ(button.State(), fbsNormal);
    EXPECT_FALSE(host.captured);
    RecordingCanvas c;
    button.Paint(c);
    // Sunken: the shadow colour on the top edge.
    bool sunken = false;
    for (const auto& l : c.Of(RecordingCanvas::Op::Line))
        sunken |= l.a.y == 0 && l.b.y == 0 && l.color == KDColor{128, 128, 128};
    EXPECT_TRUE(sunken);
}

TEST_F(Flat, LeavingTheWindowResets) {
    Move(button, 5, 5, 0);
    button.MouseLeave();
    EXPECT_EQ(button.State(), fbsNormal);
    EXPECT_FALSE(host.captured);
}

TEST_F(Flat, CaptionIsCentredAndMovesWhenPressed) {
    // Pressing the button moves the caption one pixel right and one down, from (5, 1) to (6, 2).
    button.SetCaption("A");  // 6 by 13
    RecordingCanvas normal;
    button.Paint(normal);
    const auto t = normal.Of(RecordingCanvas::Op::Text);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].a, (KDPoint{5, 1}));
    Press(button, 5, 5);
    RecordingCanvas pressed;
    button.Paint(pressed);
    EXPECT_EQ(pressed.Of(RecordingCanvas::Op::Text)[0].a, (KDPoint{6, 2}));
}
