// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/VTControllerPoints.h"

#include <limits>

#include "params/SGTextIO.h"

namespace VTControllerPointText {

namespace {

// Marks the stream failed and returns false, so each reader can finish with `return failed(in);`
// and its caller sees both a false result and a failed stream.
bool failed(std::istream& in) {
    SGTextIO::fail(in);
    return false;
}

// Reads into a long long first so an out-of-range number fails instead of wrapping: 3000000000 is
// above 2147483647 and fails the stream rather than storing a negative value. On failure `value`
// is left as it was.
bool readInt32(std::istream& in, std::int32_t& value) {
    long long v = 0;
    if (!SGTextIO::readInteger(in, v) || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return failed(in);
    value = static_cast<std::int32_t>(v);
    return true;
}

bool readReal(std::istream& in, double& value) {
    // The `||` short-circuits, so the stream is marked failed only when the read itself fails.
    return SGTextIO::readReal(in, value) || failed(in);
}

bool readFloat(std::istream& in, float& value) {
    double v = 0.0;
    if (!readReal(in, v)) return false;
    const double most = std::numeric_limits<float>::max();
    // Out-of-range values are clamped, not rejected: 1e300 becomes the largest float and -1e300
    // its negative, while values inside the range are rounded to float.
    value = static_cast<float>(v > most ? most : v < -most ? -most : v);
    return true;
}

bool readBool(std::istream& in, bool& value) {
    std::int32_t v = 0;
    if (!readInt32(in, v)) return false;
    // Any nonzero integer reads as true, so "5" reads back as true and is written again as 1.
    value = v != 0;
    return true;
}

void real(std::ostream& out, double v) { SGTextIO::writeReal(out, v); }

}  // namespace

// Time comes first and each value follows after one space, in the same order the matching read
// takes them.
void write(std::ostream& out, const VTPresetTimepoint& p) {
    real(out, p.time);
    out << ' ' << p.preset;
}
void write(std::ostream& out, const VTBoolTimepoint& p) {
    real(out, p.time);
    out << ' ' << (p.value ? 1 : 0);
}
void write(std::ostream& out, const VTIntegerBreakpoint& p) {
    real(out, p.time);
    out << ' ' << p.value;
}
void write(std::ostream& out, const VTDoubleBreakpoint& p) {
    real(out, p.time);
    out << ' ';
    real(out, p.value);
}
void write(std::ostream& out, const VTRangeBreakpoint& p) {
    real(out, p.time);
    out << ' ';
    real(out, p.low);
    out << ' ';
    real(out, p.high);
}

// Fields are read in the order write puts them. The `&&` stops at the first failure and leaves the
// later fields unchanged.
bool read(std::istream& in, VTPresetTimepoint& p) {
    return readReal(in, p.time) && readInt32(in, p.preset);
}
bool read(std::istream& in, VTBoolTimepoint& p) {
    return readReal(in, p.time) && readBool(in, p.value);
}
bool read(std::istream& in, VTIntegerBreakpoint& p) {
    return readReal(in, p.time) && readInt32(in, p.value);
}
bool read(std::istream& in, VTDoubleBreakpoint& p) {
    return readReal(in, p.time) && readReal(in, p.value);
}
bool read(std::istream& in, VTRangeBreakpoint& p) {
    return readReal(in, p.time) && readFloat(in, p.low) && readFloat(in, p.high);
}

// One character is always taken. Anything but "{" marks the list absent, and that character is not
// put back.
bool openList(std::istream& in, bool& present) {
    char c = 0;
    if (!SGTextIO::readChar(in, c)) return failed(in);
    present = c == '{';
    return true;
}

bool peekClose(std::istream& in, bool& closed) {
    char c = 0;
    if (!SGTextIO::readChar(in, c)) return failed(in);
    closed = c == '}';
    // Anything else is put back so the element reader starts at its first character.
    if (!closed) in.unget();
    return true;
}

bool readSeparator(std::istream& in, bool& closed) {
    char c = 0;
    // Any character after an element other than "," or "}" fails the stream.
    if (!SGTextIO::readChar(in, c) || (c != ',' && c != '}')) return failed(in);
    closed = c == '}';
    return true;
}

}  // namespace VTControllerPointText
