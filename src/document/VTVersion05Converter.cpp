// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/VTVersion05Converter.h"

#include <sstream>

#include "document/VTDocumentLines.h"
#include "params/SGTextIO.h"

namespace VTVersion05Converter {

namespace {

enum class Rule { FiveValues, TwoValues };

bool expect(std::istream& in, char wanted) {
    char c = 0;
    return SGTextIO::readChar(in, c) && c == wanted;
}

// Negative integers count as not of the old layout.
bool readUnsigned(std::istream& in, long long& v) { return SGTextIO::readInteger(in, v) && v >= 0; }

// "{ }" and "{" followed by the rule's values. False when the block is not of the old layout.
bool openBlock(std::istream& in, bool& empty) {
    if (!expect(in, '{')) return false;
    char c = 0;
    if (!SGTextIO::readChar(in, c)) return false;
    empty = c == '}';
    // The character after '{' is put back, so the value readers see it.
    if (!empty) in.unget();
    return true;
}

bool rewriteFive(std::istream& in, std::ostream& out) {
    long long a = 0, b = 0, e = 0;
    double c = 0.0, d = 0.0;
    if (!readUnsigned(in, a) || !expect(in, ',') || !readUnsigned(in, b) || !expect(in, ',') ||
        !SGTextIO::readReal(in, c) || !expect(in, ',') || !SGTextIO::readReal(in, d) ||
        !expect(in, ',') || !readUnsigned(in, e) || !expect(in, '}'))
        return false;
    // The last value read moves to the front: { 1, 2, 0.5, 0.25, 3 } becomes { 3, 1, 2, 0.5, 0.25
    // }.
    out << "{ " << e << ", " << a << ", " << b << ", " << SGTextIO::formatGeneral(c) << ", "
        << SGTextIO::formatGeneral(d) << " }";
    return true;
}

bool rewriteTwo(std::istream& in, std::ostream& out) {
    double x = 0.0, y = 0.0;
    if (!SGTextIO::readReal(in, x) || !expect(in, ',') || !SGTextIO::readReal(in, y) ||
        !expect(in, ','))
        return false;
    // x and y become one item joined by a space. For { 100, 2000, 0.5 } this writes "{ 100 2000,
    // ", and the loop then copies " 0.5 }", giving two spaces after the comma.
    out << "{ " << SGTextIO::formatGeneral(x) << ' ' << SGTextIO::formatGeneral(y) << ", ";
    // The rest of the block as it stands, the space after the comma included.
    while (true) {
        const int ch = in.get();
        // A block with no closing brace fails, so the whole entry is copied unchanged.
        if (ch == std::char_traits<char>::eof()) return false;
        out.put(static_cast<char>(ch));
        if (ch == '}') return true;
    }
}

bool rewriteBlock(std::istream& in, std::ostream& out, Rule rule) {
    bool empty = false;
    if (!openBlock(in, empty)) return false;
    if (empty) {
        out << "{  }";
        return true;
    }
    return rule == Rule::FiveValues ? rewriteFive(in, out) : rewriteTwo(in, out);
}

// Maker, instance name, parameter block and the 20 presets; the rest of the line is copied.
bool rewriteEntry(const std::string& entry, std::size_t makerEnd, Rule rule, std::string& result) {
    // The second tab ends the instance name; everything up to it, that tab included, is copied as
    // it stands.
    const std::size_t nameEnd = entry.find('\t', makerEnd + 1);
    if (nameEnd == std::string::npos) return false;
    std::ostringstream out;
    // The classic locale keeps the decimal point as '.', whatever the global locale is.
    out.imbue(std::locale::classic());
    out << entry.substr(0, nameEnd + 1);
    std::istringstream in(entry.substr(nameEnd + 1));
    in.imbue(std::locale::classic());
    // The parameter block must be followed by the '{' that opens the preset list.
    if (!rewriteBlock(in, out, rule) || !expect(in, '{')) return false;
    out << "\t{ ";
    for (int k = 0; k < 20; ++k) {
        if (k > 0) out << ", ";
        // Presets 1 to 19 must be followed by ',' and the 20th by the '}' that closes the list.
        if (!rewriteBlock(in, out, rule) || !expect(in, k < 19 ? ',' : '}')) return false;
    }
    out << " }";
    // Whatever follows the preset list is copied unchanged.
    out << in.rdbuf();
    result = out.str();
    return true;
}

}  // namespace

std::string convertEntry(const std::string& entry) {
    const std::size_t makerEnd = entry.find('\t');
    // An entry without a tab has no maker field and is left as it is.
    if (makerEnd == std::string::npos) return entry;
    const std::string maker = entry.substr(0, makerEnd);
    Rule rule;
    if (maker == "SDelay")
        rule = Rule::FiveValues;
    else if (maker == "Phaser" || maker == "Flanger")
        rule = Rule::TwoValues;
    else
        return entry;
    std::string result;
    // On any failure the partial output is discarded and the original entry is returned.
    return rewriteEntry(entry, makerEnd, rule, result) ? result : entry;
}

bool convert(std::istream& in, std::ostream& out) {
    out << ".vtx 0.6\n";
    std::string line;
    std::string text;
    // Each line read here is a section header; the entries after it are written back with their
    // leading tab, and only those under "contraptions:" are rewritten.
    while (VTDocumentLines::readLine(in, line, VTDocumentLines::kMaxEntryLine)) {
        if (line == "end") {
            out << "end\n";
            return true;
        }
        out << line << '\n';
        const bool contraptions = line == "contraptions:";
        while (VTDocumentLines::readEntry(in, text))
            out << '\t' << (contraptions ? convertEntry(text) : text) << '\n';
    }
    // The input ran out before an "end" line, so none is written.
    return false;
}

}  // namespace VTVersion05Converter
