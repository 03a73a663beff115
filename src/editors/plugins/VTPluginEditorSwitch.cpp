// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/plugins/VTPluginEditorSwitch.h"

#include "editors/TContraptionForm.h"
#include "editors/VTFormHeader.h"

// The button sits in the form's header as group 2, and its click runs the given callback, dropping
// the control argument.
VTPluginEditorSwitch::VTPluginEditorSwitch(TContraptionForm& form, std::function<void()> onClick)
    : form_(form), button_(new KDQtHosted<KDFlatButton>(&form.header())) {
    button_->setFixedSize(17, 13);
    button_->control().SetCaption("E");
    button_->setToolTip("The plug-in's own editor");
    button_->control().OnClick = [click = std::move(onClick)](KDControl&) { click(); };
    form.header().addToGroup(button_, 2);
}

// The form lays out the header's group again.
void VTPluginEditorSwitch::place() { form_.placeHeaderGroup(); }
