// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/VTRangePropController.h"

#include "contraptions/VTContraption.h"
#include "contraptions/VTPropControllerTable.h"

// Both ends are kept as floats, whatever the property stores. The width source is built with
// kWidth, so its values reach sourceValue with which == kWidth, and the primary source's values
// arrive with kCentre.
VTRangePropController::VTRangePropController(VTPropControllerTable& table,
                                             VTMidiControlServer& server, int index,
                                             SGRangeProperty& property, float minimum,
                                             float maximum)
    : VTMidiPropertyController(table, server),
      index_(index),
      property_(&property),
      stale_(&table.contraption().staleControls()),
      minimum_(minimum),
      maximum_(maximum),
      width_(server, *this, kWidth) {}

void VTRangePropController::sourceValue(int which, int value) {
    const SGFloatRange now = property_->value();
    // A value of 0 to 16383 becomes a fraction of 0 to 1 of the controller's span.
    const float scaled = static_cast<float>(value) / 16383.0f;
    float centre, half;
    if (which == kWidth) {
        centre = (now.low + now.high) / 2.0f;
        // For example, with min 0, max 100 and a current range of 20 to 40, the centre is 30; a
        // value of 4096 gives a half-width of about 25, so the range becomes about 5 to 55.
        half = scaled * (maximum_ - minimum_);
    } else {
        centre = scaled * (maximum_ - minimum_) + minimum_;
        half = (now.high - now.low) / 2.0f;
    }
    float low = centre - half;
    float high = centre + half;
    // Each end is clamped on its own, so a range pushed past an edge narrows rather than shifts.
    // For example, a centre value of 16383 with a half-width of 10 gives 90 to 110, which becomes
    // 90 to 100.
    if (low < minimum_) low = minimum_;
    if (high > maximum_) high = maximum_;
    property_->setValue(low, high);
    stale_->mark(index_);
}

void VTRangePropController::writePoints(std::ostream& out) const {
    VTControllerPointText::writeList(out, automationPoints);
}

bool VTRangePropController::readPoints(std::istream& in) {
    return VTControllerPointText::readList(in, automationPoints);
}
