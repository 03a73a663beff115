// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

// A plug-in instance's own editor, whatever its format, drawn by the plug-in in a native X11
// window made a child of one the host gives it. The host's window decides nothing of what
// the editor shows: parameter changes made in it reach the host through the format's own way
// (VST 2 automation, the LV2 UI's port writes) and the host's callbacks. Closing it is
// destroying it. User-interface thread only.
class PluginEditor {
public:
    struct Size {
        int width = 0, height = 0;
        bool empty() const { return width <= 0 || height <= 0; }
    };
    struct Callbacks {
        // A value written in the editor: the parameter's index and the value.
        std::function<void(int parameter, float value)> write;
        // The editor asks for another size of its window.
        std::function<void(Size)> resize;
    };

    virtual ~PluginEditor() = default;

    // The size of the editor's window as the plug-in gives it; empty when it gives none.
    virtual Size size() const = 0;
    // The periodic call in which the plug-in draws and reads its window's events.
    virtual void idle() = 0;
};
