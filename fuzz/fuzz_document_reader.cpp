// SPDX-License-Identifier: GPL-3.0-or-later
// The document reader: any bytes as a .vtx file, read through the factory with every kind
// registered, no audio. What was read is written and read again, which must give the same
// text: what the reader keeps and its writer cannot say back is lost at the next save.
#include <sstream>
#include <string>

#include "VTFuzzHarness.h"
#include "document/VTDocument.h"
#include "document/VTDocumentHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VTDocument& doc = VTFuzzHarness::document();
    VTFuzzHarness::readDocument(data, size);
    const std::string first = doc.WriteText();
    std::istringstream in(first);
    if (VTDocumentHeader::read(in) != VTDocumentHeader::Kind::Current || !doc.ReadBody(in))
        VTFuzzHarness::fail("the written document cannot be read:\n" + first);
    const std::string second = doc.WriteText();
    if (second != first)
        VTFuzzHarness::fail("a document changes when written and read again:\n" + first +
                            "\n--- became ---\n" + second);
    doc.Reset();
    return 0;
}
