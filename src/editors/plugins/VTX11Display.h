// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

struct _XDisplay;

// The X11 connection plug-in editors are embedded through. Plug-ins draw their editors in
// native X11 windows made children of ours, so their editors need Qt's xcb platform; under
// Wayland without XWayland, or offscreen, there is no display and plug-ins keep the generic
// editor.
//
// A plug-in's window can make X requests fail (a window destroyed under it, a bad drawable);
// Xlib's default reaction ends the program. The handler installed here records the error and
// carries on, so the editor that caused it can be closed instead. User-interface thread.
class VTX11Display {
public:
    // The Xlib display of Qt's connection; none on other platforms.
    static _XDisplay* display();
    static bool available() { return display() != nullptr; }

    // Installs the recording error handler; once for the program, later calls do nothing.
    static void trapErrors();
    // X errors recorded since the program started, and the newest one as text.
    static std::uint64_t errorCount();
    static std::string lastError();

    // Sends what Qt has queued and waits for the server to answer: a window Qt has just made
    // then exists for other connections, such as the one a plug-in opens for itself.
    static void sync();
};
