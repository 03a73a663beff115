// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "library/plugins/PluginEditor.h"
#include "library/plugins/VSTPluginABI.h"

// A VST 2 plug-in's own editor: opened with effEditOpen in the window given, idled with
// effEditIdle and closed with effEditClose when it goes. The plug-in's values reach the
// host through its automation. User-interface thread only.
class VSTPluginEditor : public PluginEditor {
public:
    // Whether the plug-in declares an editor of its own.
    static bool declared(VSTABI::Effect& effect);
    // The size the plug-in gives its editor (effEditGetRect); empty when it gives none.
    static Size sizeOf(VSTABI::Effect& effect);
    // Opens the editor in `parent`; none, with `error` saying why, when the plug-in refuses.
    static std::unique_ptr<VSTPluginEditor> open(VSTABI::Effect& effect, std::uintptr_t parent,
                                                 std::string& error);
    ~VSTPluginEditor() override;
    VSTPluginEditor(const VSTPluginEditor&) = delete;
    VSTPluginEditor& operator=(const VSTPluginEditor&) = delete;

    Size size() const override { return sizeOf(effect_); }
    void idle() override;

private:
    explicit VSTPluginEditor(VSTABI::Effect& effect) : effect_(effect) {}

    VSTABI::Effect& effect_;
};
