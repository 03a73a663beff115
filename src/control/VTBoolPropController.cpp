// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/VTBoolPropController.h"

#include "contraptions/VTContraption.h"
#include "contraptions/VTPropControllerTable.h"

// Keeps the property and the table's contraption's stale-controls set as raw pointers, so both
// must outlive the controller.
VTBoolPropController::VTBoolPropController(VTPropControllerTable& table,
                                           VTMidiControlServer& server, int index,
                                           SGBoolProperty& property)
    : VTMidiPropertyController(table, server),
      index_(index),
      property_(&property),
      stale_(&table.contraption().staleControls()) {}

// The first argument is ignored; 8192 gives true and 8191 false, and each value marks index_ stale
// even when the boolean is unchanged.
void VTBoolPropController::sourceValue(int, int value) {
    property_->setValue(value > 8191);
    stale_->mark(index_);
}

// Points are written as text through VTControllerPointText; readPoints returns whether that list
// parsed.
void VTBoolPropController::writePoints(std::ostream& out) const {
    VTControllerPointText::writeList(out, automationPoints);
}

bool VTBoolPropController::readPoints(std::istream& in) {
    return VTControllerPointText::readList(in, automationPoints);
}
