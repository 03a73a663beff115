// SPDX-License-Identifier: GPL-3.0-or-later
// The patch clipboard: any text pasted into the patch, twice (so the second paste meets the
// names of the first), then the pasted selection copied and pasted once more. The patcher must
// show exactly the document's graph afterwards: a node per contraption and a wire per
// connection, signal or note.
#include <string>

#include "VTFuzzHarness.h"
#include "app/gui/VTPatchClipboard.h"
#include "app/gui/VTPatchView.h"
#include "contraptions/VTContraption.h"
#include "document/VTDocument.h"
#include "platform/KDMemoryClipboard.h"
#include "ui/KDPatcherPanel.h"

namespace {

struct Patcher {
    Patcher() { view.SetDocument(&VTFuzzHarness::document()); }
    KDPatcherPanel panel;
    VTPatchView view{panel};
    VTPatchClipboard clipboard{view};
};

void checkPicture(const KDPatcherPanel& panel, const VTDocument& doc) {
    int connections = 0;
    for (int i = 0; i < doc.ContraptionCount(); ++i)
        connections += doc.ContraptionAt(i)->connectionCount() +
                       doc.ContraptionAt(i)->noteConnectionCount();
    if (panel.NodeCount() != doc.ContraptionCount() || panel.ConnectionCount() != connections)
        VTFuzzHarness::fail("the patcher shows " + std::to_string(panel.NodeCount()) +
                            " nodes and " + std::to_string(panel.ConnectionCount()) +
                            " wires of a patch of " + std::to_string(doc.ContraptionCount()) +
                            " contraptions and " + std::to_string(connections) + " connections");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VTDocument& doc = VTFuzzHarness::document();
    static Patcher patcher;
    KDMemoryClipboard clipboard;
    clipboard.setText(std::string_view(reinterpret_cast<const char*>(data), size));
    patcher.clipboard.Paste(doc, clipboard);
    patcher.clipboard.Paste(doc, clipboard);
    const std::string copied = patcher.clipboard.SelectionText();
    patcher.clipboard.PasteText(doc, copied);
    checkPicture(patcher.panel, doc);
    // Removing the nodes removes their contraptions, as deleting them on the patcher does.
    patcher.panel.Clear();
    if (doc.ContraptionCount() != 0) VTFuzzHarness::fail("contraptions outlive their nodes");
    patcher.clipboard.SetOrigin(VTPatchClipboard::kStep, VTPatchClipboard::kStep);
    // Every input starts from an empty history, as an opened document does: a history grown
    // over earlier inputs would make a finding depend on them, and each input that leaves
    // memory behind sends libFuzzer through a leak scan of the whole (growing) heap.
    doc.Edits().Clear();
    return 0;
}
