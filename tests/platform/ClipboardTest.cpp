// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/KDMemoryClipboard.h"

// text(n) returns at most n characters, so text(7) gives "preset:", and a limit beyond the length
// returns the whole text.
TEST(MemoryClipboard, StartsWithoutTextAndKeepsWhatIsSet) {
    KDMemoryClipboard clip;
    EXPECT_FALSE(clip.hasText());
    EXPECT_EQ(clip.text(), "");
    clip.setText("preset: TestGen { 0.5, 440, 1 }");
    EXPECT_TRUE(clip.hasText());
    EXPECT_EQ(clip.text(), "preset: TestGen { 0.5, 440, 1 }");
    EXPECT_EQ(clip.text(7), "preset:");
    EXPECT_EQ(clip.text(1000), "preset: TestGen { 0.5, 440, 1 }");
}

// hasText tells an empty text that was set apart from no text at all. Only clear() goes back to
// the no-text state.
TEST(MemoryClipboard, EmptyTextIsStillTextAndClearRemovesIt) {
    KDMemoryClipboard clip;
    clip.setText("");
    EXPECT_TRUE(clip.hasText());
    clip.clear();
    EXPECT_FALSE(clip.hasText());
}

// The 7-character view holds an embedded NUL, and only the part before it is kept.
TEST(MemoryClipboard, TextEndsAtItsFirstNul) {
    KDMemoryClipboard clip;
    clip.setText(std::string_view("abc\0def", 7));
    EXPECT_EQ(clip.text(), "abc");
}

// current() gives the installed clipboard, or a fallback when none is installed. The test compares
// addresses to check that uninstalling brings back the same fallback object.
TEST(TextClipboard, CurrentIsTheInstalledOneOrAnInMemoryFallback) {
    KDTextClipboard& fallback = KDTextClipboard::current();
    KDMemoryClipboard mine;
    KDTextClipboard::install(&mine);
    KDTextClipboard::current().setText("x");
    EXPECT_EQ(mine.text(), "x");
    // Uninstalling before mine goes out of scope keeps current() from referring to a destroyed
    // object.
    KDTextClipboard::install(nullptr);
    EXPECT_EQ(&KDTextClipboard::current(), &fallback);
}
