// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QObject;

// One timer on the user-interface thread gives every open plug-in editor window its idle
// call: plug-ins draw and read their windows' events then. It runs while any window is
// subscribed, whether or not audio runs.
class VTPluginEditorIdle {
public:
    static constexpr int kInterval = 30;  // milliseconds

    // Subscribes `owner` (once; a second call replaces its tick) until it is removed.
    static void add(QObject* owner, std::function<void()> tick);
    static void remove(QObject* owner);
    static int subscribers();
};
