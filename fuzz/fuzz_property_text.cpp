// SPDX-License-Identifier: GPL-3.0-or-later
// Property and preset text. The input is "kind<TAB>how<TAB>text": the kind names the
// contraption (an unknown name still picks one), and how says what reads the text:
//   "preset"  a preset slot, which is then recalled;
//   "paste"   the preset clipboard ("preset: kind { ... }") pasted into a slot and recalled;
//   "value N" parameter N alone (N taken modulo the parameter count);
//   anything else: the whole parameter list, as a document entry gives it.
// Afterwards no real parameter may be NaN or infinite, and the parameters' text must settle:
// written, read and written again it stays the same. (One reading may still change it: the
// main output, for one, forgets a pending record or play request when its list is read.)
#include <sstream>
#include <string>

#include "VTFuzzHarness.h"
#include "contraptions/VTContraption.h"
#include "document/VTDocument.h"
#include "params/SGPreset.h"
#include "params/SGSignalProcessor.h"
#include "platform/KDTextClipboard.h"

namespace {

std::string parametersText(SGSignalProcessor& processor) {
    std::ostringstream out;
    processor.writeProperties(out);
    return out.str();
}

int valueIndex(std::string_view how, int count) {
    unsigned long long n = 0;
    for (char c : how.substr(5))
        if (c >= '0' && c <= '9') n = (n * 10 + unsigned(c - '0')) % 1000003;
    return count > 0 ? int(n % unsigned(count)) : -1;
}

void readAs(VTContraption& c, std::string_view how, const std::string& text) {
    SGSignalProcessor& processor = c.processor();
    std::istringstream in(text);
    if (how.starts_with("preset")) {
        c.preset(3).read(in);
        c.recallPreset(3);
        std::ostringstream once;
        c.preset(3).write(once);
        std::istringstream again(once.str());
        c.preset(4).read(again);
        std::ostringstream twice;
        c.preset(4).write(twice);
        if (twice.str() != once.str())
            VTFuzzHarness::fail("a preset changes when written and read again: " + once.str() +
                                " became " + twice.str());
    } else if (how.starts_with("paste")) {
        KDTextClipboard::current().setText(text);
        c.pastePreset(5);
        c.recallPreset(5);
    } else if (how.starts_with("value")) {
        const int i = valueIndex(how, processor.propertyTable().count());
        if (i >= 0) processor.propertyTable().property(i).read(in);
    } else {
        processor.readProperties(in);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VTDocument& doc = VTFuzzHarness::document();
    auto [kind, rest] = VTFuzzHarness::splitHead(data, size);
    auto [how, text] = VTFuzzHarness::splitHead(reinterpret_cast<const std::uint8_t*>(rest.data()),
                                                rest.size());
    VTContraption* c = VTFuzzHarness::addContraption(kind);
    if (!c) return 0;
    readAs(*c, how, std::string(text));

    SGSignalProcessor& processor = c->processor();
    const std::string bad = VTFuzzHarness::nonFiniteProperty(processor.propertyTable());
    if (!bad.empty()) VTFuzzHarness::fail(c->makerName() + ": " + bad);
    std::istringstream settle(parametersText(processor));
    processor.readProperties(settle);
    const std::string once = parametersText(processor);
    std::istringstream again(once);
    processor.readProperties(again);
    const std::string twice = parametersText(processor);
    if (twice != once)
        VTFuzzHarness::fail(c->makerName() + " parameters change when written and read again: " +
                            once + " became " + twice);
    doc.DeleteContraption(c);
    return 0;
}
