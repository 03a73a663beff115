// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/VTPatchClipboard.h"

#include <algorithm>
#include <istream>
#include <map>
#include <sstream>

#include "app/gui/VTPatchView.h"
#include "contraptions/VTContraption.h"
#include "contraptions/VTNameToken.h"
#include "document/VTDocument.h"
#include "platform/KDTextClipboard.h"
#include "ui/KDPatcherConnection.h"
#include "ui/KDPatcherNode.h"
#include "ui/KDPatcherPanel.h"

namespace {

// The first line of every patch text. IsPatchText needs it plus at least one more character.
constexpr std::string_view kContraptions = "contraptions:";

// A section line: at most 99 characters are kept, the rest of the line is dropped.
bool readSectionLine(std::istream& in, std::string& line) {
    // getline failing at the end of the text returns false. A trailing '\r' is removed so that
    // text with CRLF line ends still compares equal to the section names.
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 99) line.resize(99);
    return true;
}

void skipRestOfLine(std::istream& in) {
    // Only failbit is cleared, so a failed field read does not stop the rest of the line from
    // being skipped. eofbit and badbit are kept.
    in.clear(in.rdstate() & ~std::ios::failbit);
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

bool nextIsEntry(std::istream& in) {
    // Entries begin with a tab, which is consumed. Anything else, such as the next section's name
    // or the end of the text, ends the entry loop.
    if (in.peek() != '\t') return false;
    in.get();
    return true;
}

}  // namespace

bool VTPatchClipboard::IsPatchText(std::string_view text) {
    // Only the first kTestLength = 62 characters are examined. "contraptions:" alone (13
    // characters) fails, while "contraptions:\n" (14) passes.
    text = text.substr(0, kTestLength);
    return text.size() >= kContraptions.size() + 1 &&
           text.substr(0, kContraptions.size()) == kContraptions;
}

bool VTPatchClipboard::ClipboardHasPatch(const KDTextClipboard& clipboard) {
    // Only kTestLength characters are requested from the clipboard for the test.
    return clipboard.hasText() && IsPatchText(clipboard.text(kTestLength));
}

std::string VTPatchClipboard::SelectionText() {
    KDPatcherPanel& panel = view_.Panel();
    if (panel.SelectedNodeCount() == 0) return {};
    // 99999 is a starting value for the minimum; any node's left or top below it replaces it.
    int left = 99999, top = 99999;
    for (int i = 0; i < panel.SelectedNodeCount(); ++i) {
        left = std::min(left, panel.SelectedNode(i)->Left());
        top = std::min(top, panel.SelectedNode(i)->Top());
    }
    // The origin is a place in the document, where the view's scrolling cannot move it.
    const KDPoint origin = view_.ToDocument({left, top});
    SetOrigin(origin.x, origin.y);

    std::ostringstream out;
    out << "contraptions:\n";
    for (int i = 0; i < panel.SelectedNodeCount(); ++i) {
        KDPatcherNode* node = panel.SelectedNode(i);
        VTContraption* c = VTPatchView::ContraptionOf(node);
        if (!c) continue;
        // The entry stores the node's offset from the corner. A node at (130, 80) with corner
        // (100, 50) is written as (30, 20). This sets the contraption's stored position to that
        // offset.
        c->setNodePosition(node->Left() - left, node->Top() - top);
        out << '\t';
        c->writeEntry(out);
        out << '\n';
    }
    out << "connections:\n";
    // Only signal wires with both ends selected are written, as source name, outlet, destination
    // name and inlet, separated by tabs.
    for (int i = 0; i < panel.ConnectionCount(); ++i) {
        KDPatcherConnection* link = panel.Connections(i);
        // Note cables follow, from the document, after every signal wire.
        if (link->Notes() || !link->Source()->Selected() || !link->Destination()->Selected())
            continue;
        VTContraption* source = VTPatchView::ContraptionOf(link->Source());
        VTContraption* destination = VTPatchView::ContraptionOf(link->Destination());
        // Nodes that carry no contraption are left out, and so are their wires.
        if (!source || !destination) continue;
        out << '\t' << source->name() << '\t' << link->OutletIndex() << '\t' << destination->name()
            << '\t' << link->InletIndex() << '\n';
    }
    WriteNoteConnections(panel, out);
    out << "end\n";
    return out.str();
}

// Note connections are read from each selected destination's own list rather than from the panel's
// cables. The source must have a node and be selected, and both port numbers are prefixed with
// kNotePortMark so that a paste can tell these lines apart.
void VTPatchClipboard::WriteNoteConnections(KDPatcherPanel& panel, std::ostream& out) {
    // After every signal wire, as in a document; a version without note ports passes them over.
    for (int i = 0; i < panel.SelectedNodeCount(); ++i) {
        const VTContraption* destination = VTPatchView::ContraptionOf(panel.SelectedNode(i));
        if (!destination) continue;
        for (int k = 0; k < destination->noteConnectionCount(); ++k) {
            const VTContraption::Connection c = destination->noteConnection(k);
            if (!c.source || !c.source->node || !c.source->node->Selected()) continue;
            out << '\t' << c.source->name() << '\t' << VTDocument::kNotePortMark << c.outlet
                << '\t' << destination->name() << '\t' << VTDocument::kNotePortMark << c.inlet
                << '\n';
        }
    }
}

void VTPatchClipboard::PasteNoteConnection(
    VTDocument& document, const std::map<std::string, VTContraption*, std::less<>>& byStoredName,
    const std::string& from, std::istream& in) {
    // Skips whitespace, then requires the mark followed by an unsigned port number.
    auto port = [&in](unsigned& index) {
        in >> std::ws;
        return in.get() == VTDocument::kNotePortMark && (in >> index);
    };
    std::string to;
    unsigned outlet = 0, inlet = 0;
    // If any part fails to read, the line is dropped without connecting anything.
    if (!port(outlet) || !VTNameToken::read(in, to) || !port(inlet)) return;
    auto source = byStoredName.find(from);
    auto destination = byStoredName.find(to);
    if (source == byStoredName.end() || destination == byStoredName.end()) return;
    // The panel gets a note cable only when the document accepts the connection.
    if (document.Edits().ConnectNotes(source->second, int(outlet), destination->second, int(inlet)))
        view_.Panel().AddNoteConnection(source->second->node, int(outlet),
                                        destination->second->node, int(inlet));
}

void VTPatchClipboard::Copy(KDTextClipboard& clipboard) {
    const std::string text = SelectionText();
    // Empty text means nothing is selected: the clipboard and the origin stay as they were.
    if (text.empty()) return;
    clipboard.setText(text);
    // Moving on after the copy puts the first paste 25 pixels right of and below the copied nodes.
    MoveOn();
}

void VTPatchClipboard::Cut(KDTextClipboard& clipboard) {
    const std::string text = SelectionText();
    if (text.empty()) return;
    clipboard.setText(text);
    if (VTDocument* document = view_.Document()) {
        // Named for the command; the patcher's deletion joins this step.
        VTPatchEdits::Step step(document->Edits(), "Cut");
        view_.Panel().DeleteSelection();
    } else {
        // Without a document, no history step is opened.
        view_.Panel().DeleteSelection();
    }
}

std::vector<KDPatcherNode*> VTPatchClipboard::Paste(VTDocument& document,
                                                    const KDTextClipboard& clipboard) {
    // Pastes only when the clipboard's first 62 characters look like patch text.
    if (!ClipboardHasPatch(clipboard)) return {};
    return PasteText(document, clipboard.text());
}

std::vector<KDPatcherNode*> VTPatchClipboard::PasteText(VTDocument& document,
                                                        const std::string& text) {
    std::vector<KDPatcherNode*> made;
    if (!IsPatchText(text)) return made;
    std::istringstream in(text);
    // Everything the paste makes is one step of the history.
    VTPatchEdits::Step step(document.Edits(), "Paste");
    // Maps the names written in the text to the contraptions just made, which may have been given
    // other names. Wires are resolved only through this map, so they join pasted contraptions
    // only.
    std::map<std::string, VTContraption*, std::less<>> byStoredName;
    std::string line;
    // Text that ends before its "end" line (from another program) just ends the paste.
    while (readSectionLine(in, line) && line != "end") {
        if (line == "contraptions:") {
            while (nextIsEntry(in)) {
                std::string maker, name;
                if (VTNameToken::read(in, maker) && VTNameToken::read(in, name)) {
                    // A copy of a contraption still there opens its editor at a free place,
                    // not on the original's; one cut and pasted back keeps its place.
                    const bool original = document.FindContraption(name) == nullptr;
                    VTContraption* c = document.Edits().CreateFromEntry(maker, name, in, original);
                    if (c) {
                        byStoredName[name] = c;
                        const auto [x, y] = c->nodePosition();
                        // The position is the origin plus the stored offset, in document
                        // coordinates. With origin (125, 75) and offset (30, 20) the node goes to
                        // (155, 95), and AddNode converts this to panel coordinates.
                        made.push_back(view_.AddNode(*c, originX_ + x, originY_ + y));
                    }
                }
                // Runs whether or not the entry was made, so a bad entry costs only its own line.
                skipRestOfLine(in);
            }
        } else if (line == "connections:") {
            while (nextIsEntry(in)) {
                std::string from, to;
                unsigned outlet = 0, inlet = 0;
                // After the source name, the next non-blank character decides between a note
                // connection (the port mark) and a signal wire (a number).
                if (VTNameToken::read(in, from) && (in >> std::ws) &&
                    in.peek() == VTDocument::kNotePortMark) {
                    PasteNoteConnection(document, byStoredName, from, in);
                } else if (in && (in >> outlet) && VTNameToken::read(in, to) && (in >> inlet)) {
                    auto source = byStoredName.find(from);
                    auto destination = byStoredName.find(to);
                    if (source != byStoredName.end() && destination != byStoredName.end() &&
                        document.Edits().Connect(source->second, int(outlet),
                                                 destination->second, int(inlet))) {
                        view_.Panel().AddConnection(source->second->node, int(outlet),
                                                    destination->second->node, int(inlet));
                    }
                }
                skipRestOfLine(in);
            }
        } else {
            while (nextIsEntry(in)) skipRestOfLine(in);
        }
        // Once the stream has failed, no further sections are read.
        if (!in) break;
    }
    KDPatcherPanel& panel = view_.Panel();
    panel.ClearSelection();
    // The selection is replaced by exactly the nodes this paste made.
    for (KDPatcherNode* node : made) panel.AddToSelection(node);
    MoveOn();
    return made;
}
