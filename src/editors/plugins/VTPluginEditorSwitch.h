// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "ui/KDFlatButton.h"
#include "ui/qt/KDQtHosted.h"

class TContraptionForm;

// The header button of a plug-in's editor window that switches between the plug-in's own
// editor (held down) and the generic one. It sits in the free place at the left of the
// header's button group.
class VTPluginEditorSwitch {
public:
    VTPluginEditorSwitch(TContraptionForm& form, std::function<void()> onClick);

    KDQtHosted<KDFlatButton>& button() const { return *button_; }
    void setDown(bool pluginEditorShows) { button_->control().SetDown(pluginEditorShows); }
    // After the window's size changed.
    void place();

private:
    TContraptionForm& form_;
    KDQtHosted<KDFlatButton>* button_;
};
