// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell/VTWindowPlacement.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <algorithm>

#include "platform/VTSettingsKeys.h"
#include "platform/VTSettingsStore.h"

namespace {

// All six values live in this one group.
constexpr const char* kKey = VTSettingsKeys::MainWindow;

// Integer division truncates toward zero, as the centring rule asks.
int centred(int screen, int size) { return (screen - size) / 2; }

}  // namespace

VTWindowPlacement::Stored VTWindowPlacement::read(const VTSettingsStore& store) {
    Stored s;
    s.exists = store.keyExists(kKey);
    // With no group, every optional stays empty and `decide` takes the first-start branch.
    if (!s.exists) return s;
    s.left = store.readInteger(kKey, "Left");
    s.top = store.readInteger(kKey, "Top");
    s.width = store.readInteger(kKey, "Width");
    s.height = store.readInteger(kKey, "Height");
    s.maximized = store.readBool(kKey, "Maximized");
    s.statusBar = store.readBool(kKey, "StatusBar");
    return s;
}

void VTWindowPlacement::write(VTSettingsStore& store, const Rect& normal, bool maximized,
                              bool statusBar) {
    // The group is created first, so the next `read` reports `exists` even if a value is missing.
    store.createKey(kKey);
    store.writeBool(kKey, "Maximized", maximized);
    store.writeInteger(kKey, "Left", normal.left);
    store.writeInteger(kKey, "Top", normal.top);
    store.writeInteger(kKey, "Width", normal.width);
    store.writeInteger(kKey, "Height", normal.height);
    store.writeBool(kKey, "StatusBar", statusBar);
}

VTWindowPlacement::Decision VTWindowPlacement::decide(const Stored& stored, int screenWidth,
                                                      int screenHeight, const Rect& current) {
    Decision d;
    // On a 1024 x 768 screen: width min(1200, 1024) = 1024, height 720, left (1024 - 1024) / 2 =
    // 0, top (768 - 720) / 2 = 24. These bounds become the normal rectangle behind the maximised
    // window.
    if (!stored.exists) {
        const int width = std::min(kFirstWidth, screenWidth);
        const int height = std::min(kFirstHeight, screenHeight);
        d.setBounds = true;
        d.bounds = {centred(screenWidth, width), centred(screenHeight, height), width, height};
        d.maximized = true;
        return d;
    }
    // Each missing value falls back on its own to the window's present one.
    Rect r{stored.left.value_or(current.left), stored.top.value_or(current.top),
           stored.width.value_or(current.width), stored.height.value_or(current.height)};
    // Up to 10 pixels of slack is allowed: on a 1920-wide screen, 1925 stays, while 1931 becomes
    // 1920.
    if (r.width > screenWidth + 10) r.width = screenWidth;
    if (r.height > screenHeight + 10) r.height = screenHeight;
    // Uses the already cut size: left 2500 with width 800 on 1920 gives (1920 - 800) / 2 = 560.
    // Negative positions are left as stored.
    if (r.left > screenWidth) r.left = centred(screenWidth, r.width);
    if (r.top > screenHeight) r.top = centred(screenHeight, r.height);
    // A window shrunk to nothing by a hand-edited file could not be found again.
    if (r.width <= 0) r.width = current.width;
    if (r.height <= 0) r.height = current.height;
    d.setBounds = true;
    d.bounds = r;
    // A missing maximised flag means not maximised. A missing status-bar flag stays empty, so
    // `apply` leaves the bar alone.
    d.maximized = stored.maximized.value_or(false);
    d.statusBar = stored.statusBar;
    return d;
}

void VTWindowPlacement::apply(QMainWindow& window, const Decision& d) {
    if (d.setBounds) {
        // The bounds are set before the state, so they become the normal rectangle even when the
        // window is then maximised.
        window.setGeometry(d.bounds.left, d.bounds.top, d.bounds.width, d.bounds.height);
    }
    if (d.maximized) {
        // Only the maximised bit changes; other state bits such as minimised are kept.
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    } else {
        window.setWindowState(window.windowState() & ~Qt::WindowMaximized);
    }
    if (d.statusBar) window.statusBar()->setVisible(*d.statusBar);
}

void VTWindowPlacement::restore(QMainWindow& window, const VTSettingsStore& store) {
    // Without any screen, a 1024 x 768 area is assumed.
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const QRect s = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QRect g = window.geometry();
    apply(window, decide(read(store), s.width(), s.height(),
                         Rect{g.x(), g.y(), g.width(), g.height()}));
}

void VTWindowPlacement::store(const QMainWindow& window, VTSettingsStore& store) {
    // normalGeometry is the rectangle the window has when it is not maximised.
    QRect n = window.normalGeometry();
    // An invalid normal rectangle, as for a window never shown, falls back to the present
    // geometry.
    if (!n.isValid()) n = window.geometry();
    // Asked of a hidden window at the end of the run, so "would it show" rather than "does it".
    const QStatusBar* bar = window.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    // Looks the bar up instead of calling statusBar(), which would create one. With no bar, false
    // is stored.
    const bool statusBar = bar && bar->isVisibleTo(&window);
    write(store, Rect{n.x(), n.y(), n.width(), n.height()}, window.isMaximized(), statusBar);
}
