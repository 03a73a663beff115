// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/VTScaledPropController.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "contraptions/VTContraption.h"
#include "contraptions/VTPropControllerTable.h"

namespace {

// MIDI thread.
template <typename T>
T scaledValue(double mapped);

template <>
double scaledValue<double>(double mapped) {
    return mapped;
}

// Truncation is toward zero, so 2.7 gives 2 and -2.7 gives -2.
template <>
std::int32_t scaledValue<std::int32_t>(double mapped) {
    const double truncated = std::trunc(mapped);
    // Only a range beyond the int type could map outside it; such values stop at its ends.
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    // Casting a double outside the int range is undefined in C++, so the value is brought within
    // the limits before the cast; both limits are exact in a double.
    const double clamped =
        truncated >= lowest ? (truncated > highest ? highest : truncated) : lowest;
    return static_cast<std::int32_t>(clamped);
}

}  // namespace

// The limits are kept as doubles for both the double and the int property, so the mapping below
// runs in double precision either way.
template <typename Property, typename Point>
VTScaledPropController<Property, Point>::VTScaledPropController(VTPropControllerTable& table,
                                                                VTMidiControlServer& server,
                                                                int index, Property& property,
                                                                double minimum, double maximum)
    : VTMidiPropertyController(table, server),
      index_(index),
      property_(&property),
      stale_(&table.contraption().staleControls()),
      minimum_(minimum),
      maximum_(maximum) {}

template <typename Property, typename Point>
void VTScaledPropController<Property, Point>::sourceValue(int, int value) {
    // For example, with min 0 and max 10 on an int property, a value of 8192 maps to about 5.0003,
    // giving 5; 16382 maps to about 9.9994, giving 9. The maximum is reached only at 16383.
    const double mapped = value / 16383.0 * (maximum_ - minimum_) + minimum_;
    // The property's ValueType picks the specialization above. Only double and std::int32_t have a
    // definition, which the explicit instantiations at the end of this file match.
    property_->setValue(scaledValue<typename Property::ValueType>(mapped));
    stale_->mark(index_);
}

template <typename Property, typename Point>
void VTScaledPropController<Property, Point>::writePoints(std::ostream& out) const {
    VTControllerPointText::writeList(out, automationPoints);
}

template <typename Property, typename Point>
bool VTScaledPropController<Property, Point>::readPoints(std::istream& in) {
    return VTControllerPointText::readList(in, automationPoints);
}

// The template's members are defined only in this file, so these instantiations give the two
// aliases their code; the header's extern declarations stop other files from instantiating it
// again.
template class VTScaledPropController<SGDoubleProperty, VTDoubleBreakpoint>;
template class VTScaledPropController<SGIntProperty, VTIntegerBreakpoint>;
