// SPDX-License-Identifier: GPL-3.0-or-later
// Read a document and process four blocks: a hostile document must neither crash the graph
// nor silence it with a value that is not finite, in any outlet of any contraption.
#include <string>

#include "VTFuzzHarness.h"
#include "contraptions/VTContraption.h"
#include "document/VTDocument.h"

namespace {

constexpr int kBlocks = 4;

void checkOutlets(VTDocument& doc, int block) {
    for (int i = 0; i < doc.ContraptionCount(); ++i) {
        VTContraption* c = doc.ContraptionAt(i);
        const int outlet = VTFuzzHarness::nonFiniteOutlet(c->processor());
        if (outlet >= 0)
            VTFuzzHarness::fail(c->makerName() + " " + c->name() + ": outlet " +
                                std::to_string(outlet) + " is not finite in block " +
                                std::to_string(block));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VTDocument& doc = VTFuzzHarness::document();
    VTFuzzHarness::readDocument(data, size);
    doc.Start();
    for (int block = 0; block < kBlocks; ++block) {
        doc.ProcessBlock();
        checkOutlets(doc, block);
    }
    doc.Reset();
    return 0;
}
