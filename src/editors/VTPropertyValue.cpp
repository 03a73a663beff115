// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/VTPropertyValue.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "params/SGBoolProperty.h"
#include "params/SGDoubleProperty.h"
#include "params/SGIntProperty.h"

namespace VTPropertyValue {

// Tries the double, int and bool types in turn; ints widen exactly to double, and bools become 1
// or 0.
double get(const SGProperty& property) {
    if (auto* d = dynamic_cast<const SGDoubleProperty*>(&property)) return d->value();
    if (auto* i = dynamic_cast<const SGIntProperty*>(&property)) return i->value();
    if (auto* b = dynamic_cast<const SGBoolProperty*>(&property)) return b->value() ? 1.0 : 0.0;
    return 0.0;
}

void set(SGProperty& property, double v) {
    if (auto* d = dynamic_cast<SGDoubleProperty*>(&property)) {
        d->setValue(v);
    } else if (auto* i = dynamic_cast<SGIntProperty*>(&property)) {
        // A value outside the int range (or not a number) must not become undefined behaviour.
        constexpr double lo = std::numeric_limits<std::int32_t>::min();
        constexpr double hi = std::numeric_limits<std::int32_t>::max();
        // NaN becomes 0 and the rest is truncated toward zero, so -3.7 becomes -3. The clamp is
        // done in double before the cast, because casting an out-of-range double to int32 is
        // undefined; 5e9 becomes 2147483647.
        const double t = std::isnan(v) ? 0.0 : std::trunc(v);
        i->setValue(static_cast<std::int32_t>(t < lo ? lo : (t > hi ? hi : t)));
    } else if (auto* b = dynamic_cast<SGBoolProperty*>(&property)) {
        // Any nonzero value, NaN included, counts as true.
        b->setValue(v != 0.0);
    }
}

}  // namespace VTPropertyValue
