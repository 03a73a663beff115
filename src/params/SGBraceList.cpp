// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/SGBraceList.h"

#include "params/SGTextIO.h"

namespace SGBraceList {

// With count 2, "{ 1, 2, 3 }" reads two values and skips the rest. "{ 1 }" reads one value and
// leaves index 1 as it was. "{ }" calls onEmpty but not beforeFirst.
void read(std::istream& in, int count, const ReadValue& readValue, const std::function<void()>& onEmpty,
          const std::function<void()>& beforeFirst) {
    char c;
    if (!SGTextIO::readChar(in, c) || c != '{') {
        SGTextIO::fail(in);
        return;
    }
    if (!SGTextIO::readChar(in, c)) {
        SGTextIO::fail(in);
        return;
    }
    if (c == '}') {
        if (onEmpty) onEmpty();
        return;
    }
    if (beforeFirst) beforeFirst();
    // On each pass, c holds the first character after the opening brace or after a comma.
    for (int k = 0;; ++k) {
        if (c == '}') return;
        if (k == count) {
            // More values than properties: drop the surplus up to the closing brace.
            if (!SGTextIO::skipToClosingBrace(in)) SGTextIO::fail(in);
            return;
        }
        // The character is pushed back so that readValue parses the value from its start.
        in.putback(c);
        readValue(k, in);
        // A failed value leaves the stream failed and stops the list, with the earlier values
        // already read in.
        if (in.fail()) return;
        if (!SGTextIO::readChar(in, c)) {
            SGTextIO::fail(in);
            return;
        }
        if (c == '}') return;
        if (c != ',' || !SGTextIO::readChar(in, c)) {
            SGTextIO::fail(in);
            return;
        }
    }
}

void write(std::ostream& out, int count, const WriteValue& writeValue) {
    out << "{ ";
    for (int k = 0; k < count; ++k) {
        if (k > 0) out << ", ";
        writeValue(k, out);
    }
    out << " }";
}

}  // namespace SGBraceList
