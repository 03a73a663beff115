// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "Mouse.h"
#include "RecordingCanvas.h"
#include "ui/KDNumberEdit.h"

using namespace mouse;

// Each case pairs a range with the step and decimals it should give. The decimals are one more
// than the step shows, and at least one: a step of 1 or 200 gives 1, a step of 0.5 or 0.1 gives 2,
// 0.01 gives 3 and 1e-5 gives 6.
TEST(NumberEdit, AutomaticStepFollowsTheRange) {
    struct Case {
        double min, max, step;
        int decimals;
    } cases[] = {
        {0, 100, 1, 1},  {1, 240, 2, 1},  {0, 1000, 10, 1}, {0, 50, 0.5, 2},    {0, 10, 0.1, 2},
        {0, 20, 0.2, 2}, {0, 1, 0.01, 3}, {-60, 12, 1, 1},  {0, 20000, 200, 1}, {0, 0.001, 1e-5, 6},
    };
    for (const Case& c : cases) {
        KDNumberEdit e;
        // The maximum is set before the minimum. The default range is 0..100 (see
        // SetValueLimitsAndDoesNotReport), so in this order no case passes through a minimum above
        // the maximum.
        e.SetMax(c.max);
        e.SetMin(c.min);
        // The tolerance scales with the step, because steps such as 0.1 or 1e-5 have no exact
        // binary double.
        EXPECT_NEAR(e.AutoStep(), c.step, c.step * 1e-12) << c.min << ".." << c.max;
        EXPECT_EQ(e.AutoDecimals(), c.decimals) << c.min << ".." << c.max;
    }
}

TEST(NumberEdit, EmptyOrReversedRangeStillHasAStep) {
    KDNumberEdit e;
    e.SetMax(0);  // Min = Max = 0: the step search must not run forever
    EXPECT_EQ(e.AutoStep(), 1.0);
    // A minimum of 5 over a maximum of 0 makes the range reversed, yet the step still falls back
    // to 1.
    e.SetMin(5);
    EXPECT_EQ(e.AutoStep(), 1.0);
}

TEST(NumberEdit, TempoFieldStepsByTwoWithOneDecimal) {
    KDNumberEdit tempo;
    tempo.SetMin(1);
    tempo.SetMax(240);
    tempo.SetValue(120);
    EXPECT_EQ(tempo.Text(), "120.0");
    double reported = 0;
    tempo.OnChange = [&](KDNumberEdit&, double v) { reported = v; };
    // Up adds one automatic step (2 for 1..240), selects the whole text and reports the new value
    // through OnChange.
    Key(tempo, KDKey::Up);
    EXPECT_EQ(tempo.Value(), 122);
    EXPECT_EQ(tempo.Text(), "122.0");
    EXPECT_TRUE(tempo.AllSelected());
    EXPECT_EQ(reported, 122);
    Key(tempo, KDKey::Down, ssCtrl);  // a tenth of a step
    // 122 minus a tenth of the step of 2 gives 121.8; DOUBLE_EQ allows for the rounding in that
    // subtraction.
    EXPECT_DOUBLE_EQ(tempo.Value(), 121.8);
    EXPECT_EQ(tempo.Text(), "121.8");
}

TEST(NumberEdit, StepsWithAFixedIncrementSnapAndLimit) {
    KDNumberEdit e;
    e.SetMin(-10);
    e.SetMax(10);
    // With the automatic step off, the increment set next decides both the step and the decimals
    // shown.
    e.SetAutoIncrement(false);
    e.SetIncrement(1);
    e.SetValue(-1);
    Key(e, KDKey::Down);
    EXPECT_EQ(e.Value(), -2);
    EXPECT_EQ(e.Text(), "-2.0");  // a whole increment shows one decimal
    e.SetValue(9.7);
    // 9.7 + 1 = 10.7 lies past the maximum, so the value is held at 10.
    Key(e, KDKey::Up);
    EXPECT_EQ(e.Value(), 10);
    e.SetValue(2.5);
    Key(e, KDKey::Up);  // 3.5 lies half way: toward zero
    EXPECT_EQ(e.Value(), 3);
    e.SetValue(-2.5);
    // -2.5 - 1 = -3.5 is also half way, and it goes toward zero, to -3.
    Key(e, KDKey::Down);
    EXPECT_EQ(e.Value(), -3);
    e.SetIncrement(0.25);
    // An increment of 0.25 needs two decimals, so 1 + 0.25 shows as "1.25".
    EXPECT_EQ(e.IncrementDecimals(), 2);
    e.SetValue(1);
    Key(e, KDKey::Up);
    EXPECT_EQ(e.Text(), "1.25");
}

TEST(NumberEdit, SetValueLimitsAndDoesNotReport) {
    KDNumberEdit e;
    int reports = 0;
    e.OnChange = [&](KDNumberEdit&, double) { ++reports; };
    // The default range is 0..100: 250 is held at 100 and -3 at 0, and none of these calls fires
    // OnChange.
    e.SetValue(250);
    EXPECT_EQ(e.Value(), 100);
    EXPECT_EQ(e.Text(), "100.0");
    e.SetValue(-3);
    EXPECT_EQ(e.Value(), 0);
    e.SetValue(33.25);
    EXPECT_EQ(e.Text(), "33.25") << "more digits than the step shows are not hidden";
    EXPECT_EQ(reports, 0);
}

TEST(NumberEdit, TypedTextIsReadAfterEveryEdit) {
    KDNumberEdit e;
    e.SetMin(-10);
    e.SetMax(10);
    std::vector<double> reported;
    e.OnChange = [&](KDNumberEdit&, double v) { reported.push_back(v); };
    Char(e, U'a', ssCtrl);  // select everything and delete it
    Key(e, KDKey::Backspace);
    // An empty text reads as no number.
    EXPECT_EQ(e.CurrentStatus(), KDNumberEdit::stUnreadable);
    e.TypeText("abc");
    EXPECT_EQ(e.Text(), "") << "letters are dropped";
    EXPECT_EQ(e.CurrentStatus(), KDNumberEdit::stUnreadable);
    EXPECT_EQ(e.Value(), 0);
    e.TypeText("-");
    EXPECT_EQ(e.CurrentStatus(), KDNumberEdit::stUnreadable);
    // "-3" is the first text that reads as a number inside the range.
    e.TypeText("3");
    EXPECT_EQ(e.CurrentStatus(), KDNumberEdit::stValid);
    e.TypeText("5");
    EXPECT_EQ(e.Text(), "-35") << "the text stays as typed";
    // -35 is below -10, so the value is held at the minimum while the typed text stays as it is.
    EXPECT_EQ(e.CurrentStatus(), KDNumberEdit::stRaisedToMin);
    EXPECT_EQ(e.Value(), -10);
    Key(e, KDKey::Backspace);
    Key(e, KDKey::Home);
    Key(e, KDKey::Delete);
    EXPECT_EQ(e.Text(), "3");
    Key(e, KDKey::End);
    e.TypeText("0.");
    EXPECT_EQ(e.Text(), "30.");
    EXPECT_EQ(e.CurrentStatus(), KDNumberEdit::stLoweredToMax);
    // The reports trace as follows: "-3" gives -3, "-35" gives -10, Backspace back to "-3" gives
    // -3, deleting the sign gives 3, and "30." gives 10. The lone "-" and the dropped letters
    // report nothing.
    EXPECT_EQ(reported, (std::vector<double>{-3, -10, -3, 3, 10}));

    // With the status set, Up only brings back the value's text.
    Key(e, KDKey::Up);
    // The text is rebuilt with the automatic decimals of -10..10, which is two here.
    EXPECT_EQ(e.Text(), "10.00");
    EXPECT_EQ(e.Value(), 10);
    EXPECT_EQ(e.CurrentStatus(), KDNumberEdit::stValid);
}

TEST(NumberEdit, WhichCharactersAreAccepted) {
    KDNumberEdit e;  // 0..100: no sign
    Char(e, U'a', ssCtrl);
    // With the minimum at 0 neither sign is accepted, and the 'e' is dropped too, leaving "1.5".
    e.TypeText("+-1.5e");
    EXPECT_EQ(e.Text(), "1.5");
    e.SetIntegersOnly(true);
    EXPECT_EQ(e.Value(), 1) << "whole numbers only rounds down";
    EXPECT_EQ(e.Text(), "1");
    Char(e, U'a', ssCtrl);
    // With whole numbers only, the point is dropped as it is typed, so "2.7" becomes "27".
    e.TypeText("2.7");
    EXPECT_EQ(e.Text(), "27");
}

TEST(NumberEdit, StatusMarks) {
    KDNumberEdit e(80, 21);
    auto marks = [&] {
        RecordingCanvas c;
        e.Paint(c);
        int red = 0;
        // Counts the items drawn in pure red, the colour of the status mark.
        for (const auto& i : c.items) red += i.color == KDColor{255, 0, 0};
        return red;
    };
    EXPECT_EQ(marks(), 0);
    Char(e, U'a', ssCtrl);
    e.TypeText(".");
    EXPECT_EQ(marks(), 4) << "a cross of two 2-pixel diagonals";
    e.TypeText("5");
    e.SetMin(1);  // raises the value to the new minimum and shows it
    EXPECT_EQ(e.Value(), 1);
    EXPECT_EQ(marks(), 0);
    Char(e, U'a', ssCtrl);
    e.TypeText("500");
    // 500 is over the maximum of 100 and draws two red items. Further down, "0" is under the new
    // minimum of 1 and draws one.
    EXPECT_EQ(marks(), 2) << "plus";
    Char(e, U'a', ssCtrl);
    e.TypeText("0");
    EXPECT_EQ(marks(), 1) << "minus";
}

TEST(NumberEdit, DragButtonStepsByPixelsMoved) {
    KDNumberEdit e(80, 21);
    RecordingHost host(&e);
    e.SetHost(&host);
    std::vector<double> reported;
    e.OnChange = [&](KDNumberEdit&, double v) { reported.push_back(v); };
    const KDRect b = e.ButtonRect();
    // The 13-pixel button fills the right end of the 80 by 21 edit, and the text area ends 10
    // pixels before it.
    EXPECT_EQ(b, (KDRect{67, 0, 80, 21}));
    EXPECT_EQ(e.TextRect(), (KDRect{1, 1, 57, 21}));
    // A press on the button focuses the edit, starts a drag and asks the host for the up-down
    // cursor.
    Press(e, 72, 10);
    EXPECT_EQ(host.cursor, KDCursor::SizeNS);
    EXPECT_TRUE(e.Focused());
    EXPECT_TRUE(e.Dragging());
    Move(e, 72, 7);  // three up
    EXPECT_EQ(e.Value(), 3);
    Move(e, 72, 2);  // five more up, in one move
    EXPECT_EQ(e.Value(), 8) << "a fast drag lands on whole steps, not on multiples of five";
    // With Ctrl held, each pixel is a tenth of a step: the 10 pixels from y 2 to 12 take the value
    // from 8 to 7.
    Move(e, 72, 12, ssLeft | ssCtrl);  // ten tenths down
    EXPECT_DOUBLE_EQ(e.Value(), 7);
    Release(e, 72, 12);
    EXPECT_EQ(host.cursor, KDCursor::Default);
    EXPECT_FALSE(e.Dragging());
    EXPECT_EQ(reported, (std::vector<double>{3, 8, 7}));
    // After the release, moves change nothing.
    Move(e, 72, 0);
    EXPECT_DOUBLE_EQ(e.Value(), 7);
}

TEST(NumberEdit, StepsStayOnTheirDecimals) {
    KDNumberEdit e;
    e.SetMax(10);  // steps of 0.1
    for (int i = 0; i < 3; ++i) Key(e, KDKey::Up);
    // EXPECT_EQ on doubles: adding 0.1 three times would give 0.30000000000000004, so each step
    // must land exactly on the step's decimals.
    EXPECT_EQ(e.Value(), 0.3);
    EXPECT_EQ(e.Text(), "0.30");
}

TEST(NumberEdit, TypingIsUndoneEditByEditUntilTheValueIsShown) {
    KDNumberEdit e;
    e.SetMin(0);
    e.SetMax(100);
    e.SetValue(50);
    std::vector<double> reported;
    e.OnChange = [&](KDNumberEdit&, double v) { reported.push_back(v); };
    EXPECT_FALSE(e.CanUndo());
    Char(e, U'a', ssCtrl);
    e.TypeText("72");
    // Typing "7", typing "2" and the Backspace are three separate edits in the undo history.
    Key(e, KDKey::Backspace);
    EXPECT_EQ(e.Text(), "7");
    ASSERT_TRUE(e.CanUndo());
    // Ctrl+Z undoes the Backspace, as Undo does.
    Char(e, U'z', ssCtrl);
    EXPECT_EQ(e.Text(), "72");
    e.Undo();
    EXPECT_EQ(e.Text(), "7");
    e.Undo();
    // The last undo brings back the shown value's text with all of it selected (0..4), and leaves
    // nothing more to undo.
    EXPECT_EQ(e.Text(), "50.0");
    EXPECT_EQ(e.SelStart(), 0);
    EXPECT_EQ(e.SelEnd(), 4);
    EXPECT_FALSE(e.CanUndo());
    // Each undone edit is read like a typed one.
    EXPECT_EQ(reported, (std::vector<double>{7, 72, 7, 72, 7, 50}));

    e.TypeText("3");
    Key(e, KDKey::Return);  // the value is shown again: nothing left to take back
    EXPECT_FALSE(e.CanUndo());
}
