// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTest>
#include <QWidget>
#include <chrono>
#include <functional>
#include <vector>

#include "editors/plugins/VTX11Display.h"

// Included last by the tests: Xlib defines names (Bool, None, Status) that other headers use.
#include <X11/Xlib.h>

// What the X server itself knows of windows, asked on Qt's connection.
namespace vantrel::test::x11 {

inline Display* display() { return VTX11Display::display(); }

inline std::vector<Window> children(Window w) {
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned int n = 0;
    std::vector<Window> result;
    VTX11Display::sync();
    if (XQueryTree(display(), w, &root, &parent, &list, &n) != 0) result.assign(list, list + n);
    if (list) XFree(list);
    return result;
}

inline std::vector<Window> children(const QWidget& w) { return children(w.winId()); }

inline QSize size(Window w) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(display(), w, &a) == 0) return {};
    return {a.width, a.height};
}

// Whether the window is still anywhere below the root.
inline bool exists(Window wanted, Window from = 0) {
    if (from == 0) from = DefaultRootWindow(display());
    for (Window c : children(from))
        if (c == wanted || exists(wanted, c)) return true;
    return false;
}

// Lets Qt and the plug-ins' idle calls run until `done` or two seconds.
inline bool waitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        QTest::qWait(20);
    }
    return true;
}

// A turn of the mouse wheel over a point of a window, as the server would deliver it.
inline void wheel(Window w, int x, int y, bool up) {
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.display = display();
        e.xbutton.window = w;
        e.xbutton.root = DefaultRootWindow(display());
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.button = up ? Button4 : Button5;
        e.xbutton.same_screen = True;
        XSendEvent(display(), w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                   &e);
    }
    VTX11Display::sync();
}

}  // namespace vantrel::test::x11
