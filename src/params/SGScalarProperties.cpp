// SPDX-License-Identifier: GPL-3.0-or-later
#include <limits>

#include "params/SGBoolProperty.h"
#include "params/SGDoubleProperty.h"
#include "params/SGIntProperty.h"
#include "params/SGTextIO.h"

// What SGStaticPropertyTable::property gives for a bad index or an unknown name, so a caller gets
// a real object instead of a null reference.
SGBoolProperty SGNullProperty(true);

void SGBoolProperty::read(std::istream& in) {
    // Marked changed before parsing, so a read that fails still counts as a change.
    setChanged();
    long long v = 0;
    // Only 0 and 1 are accepted: "2" reads as false and fails the stream.
    if (!SGTextIO::readInteger(in, v) || (v != 0 && v != 1)) {
        // A failed bool read resets to false, while the int and double readers keep their previous
        // value.
        store(false);
        SGTextIO::fail(in);
        return;
    }
    store(v == 1);
}

void SGBoolProperty::write(std::ostream& out) const { out << (value() ? '1' : '0'); }

void SGIntProperty::read(std::istream& in) {
    setChanged();
    long long v = 0;
    // For example, 3000000000 is above the int32 maximum, so it fails the stream and the old value
    // stays.
    if (!SGTextIO::readInteger(in, v) || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max()) {
        SGTextIO::fail(in);
        return;
    }
    store(static_cast<std::int32_t>(v));
}

void SGIntProperty::write(std::ostream& out) const { out << value(); }

void SGDoubleProperty::read(std::istream& in) {
    setChanged();
    double v = 0.0;
    if (!SGTextIO::readReal(in, v)) {
        SGTextIO::fail(in);
        return;
    }
    store(v);
}

// Written with at most six significant digits, so 0.1234567 is saved as 0.123457.
void SGDoubleProperty::write(std::ostream& out) const { SGTextIO::writeReal(out, value()); }
