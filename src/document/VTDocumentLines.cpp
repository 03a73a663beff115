// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/VTDocumentLines.h"

#include <limits>

namespace VTDocumentLines {

bool readLine(std::istream& in, std::string& line, std::size_t limit) {
    line.clear();
    // A stream already at its end or failed reads nothing, so a loop of calls stops once the end
    // has been reached.
    if (!in.good()) return false;
    std::streambuf* buffer = in.rdbuf();
    using Traits = std::char_traits<char>;
    bool any = false;
    bool cut = false;
    while (true) {
        // Reading the buffer directly keeps a long line from setting failbit; characters past
        // `limit` are consumed and dropped.
        const int c = buffer->sbumpc();
        if (c == Traits::eof()) {
            in.setstate(std::ios::eofbit);
            break;
        }
        // An empty line ("\n" alone) still counts as a line read.
        any = true;
        if (c == '\n') break;
        if (line.size() < limit)
            line.push_back(static_cast<char>(c));
        else
            cut = true;
    }
    // Only a "\r" that stood right before the line end belongs to the line end.
    if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

bool readEntry(std::istream& in, std::string& text) {
    text.clear();
    if (!in.good()) return false;
    // Peeks without consuming, so a non-entry line stays in the stream for the section reader.
    if (in.rdbuf()->sgetc() != '\t') return false;
    in.rdbuf()->sbumpc();
    // The tab is already taken, so a tab at the end of the input still counts as an entry, with
    // empty text.
    readLine(in, text, kMaxEntryLine);
    return true;
}

void skipEntries(std::istream& in) {
    std::string text;
    // Ends because each entry consumes at least its tab.
    while (readEntry(in, text)) {
    }
}

void skipRestOfLine(std::istream& in) {
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

}  // namespace VTDocumentLines
