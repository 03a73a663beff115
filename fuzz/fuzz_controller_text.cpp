// SPDX-License-Identifier: GPL-3.0-or-later
// Controller text: "kind<TAB>text", the text read as the contraption's "controllers:" line.
// Every controller read is then driven through its whole range, as MIDI would drive it; no
// real parameter may become NaN or infinite, and the table must write back what it reads.
#include <sstream>
#include <string>

#include "VTFuzzHarness.h"
#include "contraptions/VTContraption.h"
#include "contraptions/VTPropControllerTable.h"
#include "control/VTMidiPropertyController.h"
#include "document/VTDocument.h"
#include "params/SGSignalProcessor.h"

namespace {

void drive(VTPropertyController* controller) {
    VTMidiPropertyController* midi = VTMidiPropertyController::from(controller);
    if (!midi) return;
    for (int value : {0, 1, 4096, 8191, 8192, 16382, 16383}) {
        midi->sourceValue(0, value);
        if (midi->secondarySource()) midi->sourceValue(1, 16383 - value);
    }
}

std::string tableText(const VTPropControllerTable& table) {
    std::ostringstream out;
    table.write(out);
    return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VTDocument& doc = VTFuzzHarness::document();
    auto [kind, text] = VTFuzzHarness::splitHead(data, size);
    VTContraption* c = VTFuzzHarness::addContraption(kind);
    if (!c) return 0;
    VTPropControllerTable& table = c->controllers();
    std::istringstream in{std::string(text)};
    table.read(in);

    drive(table.existingPresetController());
    for (int i = 0; i < c->processor().propertyTable().count(); ++i)
        drive(table.existingController(i));
    const std::string bad = VTFuzzHarness::nonFiniteProperty(c->processor().propertyTable());
    if (!bad.empty()) VTFuzzHarness::fail(c->makerName() + " after its controllers: " + bad);

    const std::string once = tableText(table);
    std::istringstream again(once);
    table.read(again);
    const std::string twice = tableText(table);
    if (again.fail() || twice != once)
        VTFuzzHarness::fail("a controller table changes when written and read again: " + once +
                            " became " + twice);
    doc.DeleteContraption(c);
    return 0;
}
