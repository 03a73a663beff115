// SPDX-License-Identifier: GPL-3.0-or-later
// Note connections through the clipboard, among the contraptions copied and pasted.
#include <memory>
#include <sstream>

#include "GuiFixture.h"
#include "app/gui/VTPatchClipboard.h"
#include "support/NoteKinds.h"

namespace vantrel::test {
namespace {

class NoteClipboard : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        registerNoteKinds();
        make();
    }
    // A contraption's entry line as the clipboard carries it.
    static std::string entryOf(const char* maker) {
        std::unique_ptr<VTContraption> c = VTContraptionFactory::instance().createContraption(
            maker, std::string(maker) + "_1");
        std::ostringstream out;
        out << '\t';
        c->writeEntry(out);
        out << '\n';
        return out.str();
    }
};

TEST_F(NoteClipboard, PasteMakesTheNoteConnectionsAndCopyWritesThem) {
    const std::string line = "\tNoteSource_1\tn0\tNoteRecorder_1\tn0\n";
    const std::string text = "contraptions:\n" + entryOf("NoteSource") +
                             entryOf("NoteRecorder") + "connections:\n" + line +
                             "\tNoteSource_1\tn5\tNoteRecorder_1\tn0\n"  // no such port
                             "\tNoteSource_1\tn0\tNowhere_1\tn0\nend\n";
    const auto made = form->PatchClipboard().PasteText(doc(), text);
    ASSERT_EQ(made.size(), 2u);
    VTContraption* source = doc().FindContraption("NoteSource_1");
    VTContraption* recorder = doc().FindContraption("NoteRecorder_1");
    ASSERT_TRUE(source && recorder);
    ASSERT_EQ(recorder->noteConnectionCount(), 1);
    EXPECT_EQ(recorder->noteConnection(0).source, source);
    EXPECT_EQ(nodeOf(recorder)->NoteInletCount(), 1);
    // Shown as a note cable, and copied once, not again as a signal wire.
    ASSERT_EQ(panel().ConnectionCount(), 1);
    EXPECT_TRUE(panel().Connections(0)->Notes());

    // Both selected (as the paste leaves them): the connection is copied after the wires.
    const std::string copied = form->PatchClipboard().SelectionText();
    const auto at = copied.find("connections:\n" + line + "end\n");
    EXPECT_NE(at, std::string::npos) << copied;
    // One of them alone: nothing to connect.
    panel().ClearSelection();
    panel().AddToSelection(nodeOf(recorder));
    EXPECT_EQ(form->PatchClipboard().SelectionText().find("\tn0"), std::string::npos);

    // The paste is one step: undone, nothing of it is left.
    ASSERT_NE(doc().Edits().Undo(), nullptr);
    EXPECT_EQ(doc().FindContraption("NoteRecorder_1"), nullptr);
}

}  // namespace
}  // namespace vantrel::test
