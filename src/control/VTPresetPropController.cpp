// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/VTPresetPropController.h"

#include "contraptions/VTContraption.h"
#include "contraptions/VTPropControllerTable.h"

void VTPresetPropController::sourceValue(int, int value) {
    if (value < 0 || value >= kValueLimit) return;
    // MIDI thread: a recall rewrites properties and texts, which allocates, and marks the
    // document; it is left to the window's thread.
    table().contraption().requestStoredPreset(value / 128);
}

void VTPresetPropController::writePoints(std::ostream& out) const {
    VTControllerPointText::writeList(out, automationPoints);
}

bool VTPresetPropController::readPoints(std::istream& in) {
    return VTControllerPointText::readList(in, automationPoints);
}
