// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/plugins/VTX11Display.h"

#include <QGuiApplication>
#include <atomic>
#include <mutex>

// Last: Xlib defines names (Bool, None, Status) that other headers use.
#include <X11/Xlib.h>

namespace {

std::atomic<std::uint64_t> errors{0};
std::mutex lastErrorMutex;
std::string lastErrorText;

// Xlib calls this on whichever thread read the error; a plug-in may run a window thread of
// its own, hence the atomic count and the mutex.
int recordError(Display* display, XErrorEvent* event) {
    char text[160] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    {
        std::lock_guard<std::mutex> lock(lastErrorMutex);
        lastErrorText = std::string(text) + " (request " +
                        std::to_string(static_cast<int>(event->request_code)) + ")";
    }
    errors.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

}  // namespace

_XDisplay* VTX11Display::display() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

void VTX11Display::trapErrors() {
    static std::once_flag installed;
    std::call_once(installed, [] { XSetErrorHandler(recordError); });
}

std::uint64_t VTX11Display::errorCount() { return errors.load(std::memory_order_relaxed); }

std::string VTX11Display::lastError() {
    std::lock_guard<std::mutex> lock(lastErrorMutex);
    return lastErrorText;
}

void VTX11Display::sync() {
    if (Display* d = display()) XSync(d, False);
}
