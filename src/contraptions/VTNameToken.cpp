// SPDX-License-Identifier: GPL-3.0-or-later
#include "contraptions/VTNameToken.h"

namespace VTNameToken {

namespace {

// Also ends the skip loops at the end of input: peek's eof value matches none of these characters.
bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

bool read(std::istream& in, std::string& token) {
    token.clear();
    bool tooLong = false;
    while (in.good() && isSpace(in.peek())) in.get();
    while (in.good()) {
        int c = in.peek();
        if (c == std::char_traits<char>::eof() || isSpace(c)) break;
        in.get();
        // Past kMaxLength the characters are still consumed, so the whole overlong token leaves
        // the stream; with 250 characters, 199 are kept, the other 51 dropped, and then all are
        // cleared below.
        if (token.size() < kMaxLength)
            token.push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
    // The failbit makes the caller's next reads fail too, so a bad name stops the line.
    if (token.empty() || tooLong) {
        token.clear();
        in.setstate(std::ios::failbit);
        return false;
    }
    return true;
}

bool isUsable(std::string_view name) {
    if (name.empty() || name.size() > kMaxLength) return false;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        // Taken as unsigned, so bytes from 0x80 up, as in UTF-8 text, pass; only ASCII control
        // characters and DEL are refused.
        if (c < 0x20 || c == 0x7f || isSpace(c)) return false;
    }
    return true;
}

}  // namespace VTNameToken
