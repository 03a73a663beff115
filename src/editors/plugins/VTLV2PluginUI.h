// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "library/plugins/PluginEditor.h"

class LV2SignalProcessor;
struct SuilHostImpl;
struct SuilInstanceImpl;

// An LV2 plug-in's own user interface of the X11 kind, made through suil as a child of a native
// window of ours. Control values travel both ways on the user-interface thread: what the UI
// writes to a control input goes to the callbacks' `write` (the port's parameter, the value),
// and each idle call sends the UI the control inputs' and outputs' values that changed since it
// last saw them. User-interface thread only.
class VTLV2PluginUI : public PluginEditor {
public:
    // Whether the plug-in offers a UI that embeds in an X11 window.
    static bool available(const LV2SignalProcessor& plugin);
    // Makes the UI in `parent`; none, with `error` saying why, when it cannot be made.
    static std::unique_ptr<VTLV2PluginUI> open(LV2SignalProcessor& plugin, std::uintptr_t parent,
                                               Callbacks callbacks, std::string& error);
    ~VTLV2PluginUI() override;
    VTLV2PluginUI(const VTLV2PluginUI&) = delete;
    VTLV2PluginUI& operator=(const VTLV2PluginUI&) = delete;

    // The UI's own window, and its size as the server knows it.
    std::uintptr_t window() const { return window_; }
    Size size() const override;
    // The UI's idle call, then the port values it has not seen yet.
    void idle() override;

private:
    explicit VTLV2PluginUI(LV2SignalProcessor& plugin, Callbacks callbacks);
    static void writePort(void* controller, std::uint32_t port, std::uint32_t size,
                          std::uint32_t protocol, const void* buffer);
    static std::uint32_t portIndex(void* controller, const char* symbol);
    static int resizeRequest(void* handle, int width, int height);
    void sendChangedValues(bool all);

    LV2SignalProcessor& plugin_;
    Callbacks callbacks_;
    SuilHostImpl* host_ = nullptr;
    SuilInstanceImpl* instance_ = nullptr;
    std::uintptr_t window_ = 0;
    const void* idleInterface_ = nullptr;
    // The value the UI last saw of each control port (NaN: never sent).
    std::vector<float> shown_;
    struct Features;
    std::unique_ptr<Features> features_;
};
