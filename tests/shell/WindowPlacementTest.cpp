// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QStatusBar>

#include "ShellFixture.h"
#include "app/shell/VTWindowPlacement.h"
#include "platform/VTMemorySettingsStore.h"
#include "platform/VTSettingsKeys.h"

namespace {

using Placement = VTWindowPlacement;
using Rect = VTWindowPlacement::Rect;

// Builds stored values that are marked as present; statusBar is left at its default.
Placement::Stored stored(int left, int top, int width, int height, bool maximized = false) {
    Placement::Stored s;
    s.exists = true;
    s.left = left;
    s.top = top;
    s.width = width;
    s.height = height;
    s.maximized = maximized;
    return s;
}

TEST(WindowPlacement, CorrectionsKeepTheWindowOnTheScreen) {
    struct Case {
        const char* name;
        Placement::Stored in;
        Rect expected;
    };
    // The current rectangle is used only for values that are missing or unusable; the screen in
    // the table is 1024 by 768.
    const Rect current{10, 20, 640, 480};
    // Traces: a width of 1034 is kept because the screen may be exceeded by up to 10 pixels, while
    // 1035 is cut to 1024; a left of 3000 centres to (1024 − 800) / 2 = 112; a top of 900 centres
    // to (768 − 601) / 2, which is 83 after rounding; 5000 by 5000 is first cut to the screen, and
    // then centring gives 0.
    const Case cases[] = {
        {"fits as stored", stored(100, 50, 800, 600), {100, 50, 800, 600}},
        {"too wide is cut to the screen", stored(0, 0, 5000, 600), {0, 0, 1024, 600}},
        {"ten pixels too wide is kept", stored(0, 0, 1034, 600), {0, 0, 1034, 600}},
        {"eleven pixels too wide is cut", stored(0, 0, 1035, 600), {0, 0, 1024, 600}},
        {"too tall is cut", stored(0, 0, 800, 2000), {0, 0, 800, 768}},
        {"left beyond the screen centres", stored(3000, 40, 800, 600), {112, 40, 800, 600}},
        {"left at the screen's edge stays", stored(1024, 40, 800, 600), {1024, 40, 800, 600}},
        {"top beyond the screen centres", stored(40, 900, 800, 601), {40, 83, 800, 601}},
        {"centring after the cut", stored(3000, 3000, 5000, 5000), {0, 0, 1024, 768}},
        // (1024 − 1031) / 2 is −3.5, rounded toward zero.
        {"centring rounds toward zero", stored(2000, 0, 1031, 600), {-3, 0, 1031, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = Placement::decide(c.in, 1024, 768, current);
        EXPECT_TRUE(d.setBounds);
        EXPECT_EQ(d.bounds, c.expected);
        EXPECT_FALSE(d.maximized);
    }
}

TEST(WindowPlacement, FirstStartMaximisesAndMissingValuesKeepTheWindowsOwn) {
    const Rect current{10, 20, 640, 480};
    // Stored{} has exists false, which counts as a first start: the window is maximised and also
    // gets bounds for when it is restored.
    const auto first = Placement::decide(Placement::Stored{}, 1280, 800, current);
    EXPECT_TRUE(first.maximized);
    // Restored from maximised (or where nothing maximises), the window shows the demo whole.
    EXPECT_TRUE(first.setBounds);
    EXPECT_EQ(first.bounds, (Rect{40, 40, 1200, 720}));
    EXPECT_FALSE(first.statusBar.has_value());
    const auto small = Placement::decide(Placement::Stored{}, 1024, 600, current);
    // On a 1024 by 600 screen, the restore bounds become the whole screen.
    EXPECT_EQ(small.bounds, (Rect{0, 0, 1024, 600})) << "never larger than the screen";

    // Only the width is stored; left, top and height come from the current rectangle, giving 10,
    // 20, 700, 480.
    Placement::Stored partial;
    partial.exists = true;
    partial.width = 700;
    const auto d = Placement::decide(partial, 1024, 768, current);
    EXPECT_EQ(d.bounds, (Rect{10, 20, 700, 480}));
    EXPECT_FALSE(d.maximized);

    // A hand-edited size of nothing would leave no window to find.
    const auto empty = Placement::decide(stored(0, 0, 0, -5), 1024, 768, current);
    EXPECT_EQ(empty.bounds, (Rect{0, 0, 640, 480}));
}

TEST(WindowPlacement, StoredValuesRoundTripThroughTheStore) {
    VTMemorySettingsStore store;
    // An empty store reads as not existing; after write, all six values are present under
    // MainWindow and read back unchanged.
    EXPECT_FALSE(Placement::read(store).exists);
    Placement::write(store, Rect{12, 34, 567, 432}, true, false);
    const auto s = Placement::read(store);
    EXPECT_TRUE(s.exists);
    EXPECT_EQ(s.left, 12);
    EXPECT_EQ(s.top, 34);
    EXPECT_EQ(s.width, 567);
    EXPECT_EQ(s.height, 432);
    EXPECT_EQ(s.maximized, true);
    EXPECT_EQ(s.statusBar, false);
    for (const char* name : {"Maximized", "Left", "Top", "Width", "Height", "StatusBar"})
        EXPECT_TRUE(store.valueExists(VTSettingsKeys::MainWindow, name)) << name;
}

TEST(WindowPlacement, RestoreAndStoreOnAWindow) {
    VTMemorySettingsStore store;
    {
        QMainWindow first;
        // statusBar() creates the bar; with nothing stored, restore maximises the window.
        first.statusBar();
        Placement::restore(first, store);
        EXPECT_TRUE(first.windowState() & Qt::WindowMaximized) << "first start";
    }
    Placement::write(store, Rect{40, 30, 500, 400}, false, false);
    QMainWindow window;
    // The bar is shown before restore, so hiding it proves the stored StatusBar value of false was
    // applied.
    window.statusBar()->show();
    Placement::restore(window, store);
    window.show();
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(window.geometry().size(), QSize(500, 400));
    EXPECT_FALSE(window.statusBar()->isVisibleTo(&window));

    window.statusBar()->show();
    window.setGeometry(60, 70, 520, 410);
    window.hide();  // stored when the window has gone, as at the end of the program
    VTMemorySettingsStore after;
    // store records the last geometry and the bar's state even after the window is hidden: 520 by
    // 410, not maximised, with the bar.
    Placement::store(window, after);
    const auto s = Placement::read(after);
    EXPECT_EQ(s.width, 520);
    EXPECT_EQ(s.height, 410);
    EXPECT_EQ(s.maximized, false);
    EXPECT_EQ(s.statusBar, true);
}

}  // namespace
