// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/VTPresetButton.h"

#include "contraptions/VTContraption.h"
#include "editors/TContraptionForm.h"
#include "editors/TPresetMenuForm.h"

VTPresetButton::VTPresetButton(TContraptionForm& form, QWidget* parent)
    : KDQtHosted<KDFlatButton>(parent), form_(form) {
    // The same caption captionFor gives for -1, so a new window shows no current preset.
    control().SetCaption("--");
    control().OnMouseDown = [this](KDControl&, const KDMouseEvent&) { pressed(); };
}

std::string VTPresetButton::captionFor(int currentPreset) {
    // Slots are counted from 0 but shown from 1: preset 0 reads "1".
    return currentPreset < 0 ? std::string("--") : std::to_string(currentPreset + 1);
}

void VTPresetButton::pressed() {
    // A second press while the menu runs belongs to the menu.
    if (running_) return;
    running_ = true;
    control().SetDown(true);
    // repaint rather than update draws the pressed look at once, before the menu appears.
    repaint();
    VTContraption& contraption = form_.contraption();
    TPresetMenuForm& menu = TPresetMenuForm::instance();
    for (int n = 1; n <= VTContraption::kPresetCount; ++n)
        menu.filled[static_cast<std::size_t>(n)] = contraption.isPresetSet(n - 1);
    menu.pasteAvailable = contraption.clipboardHasPreset();
    // The menu's corner goes one pixel left of the button and just below its bottom edge.
    const QPoint at = mapToGlobal(QPoint(-1, height()));
    // highlighted is one-based here and goes to runPresetAction as a zero-based slot.
    if (menu.popup(at.x(), at.y())) form_.runPresetAction(menu.action, menu.highlighted - 1);
    // The caption is refreshed even when the menu was dismissed without an action.
    control().SetCaption(captionFor(contraption.currentPreset()));
    control().SetDown(false);
    running_ = false;
}
