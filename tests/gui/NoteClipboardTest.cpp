// SPDX-License-Identifier: GPL-3.0-or-later
// Note connections through the clipboard, among the contraptions copied and pasted.
#include <memory>
#include <sstream>

#include "GuiFixture.h"
#include "app/gui/VTPatchClipboard.h"
#include "contraptions/VTContraptionMakerTemplate.h"
#include "support/NoteProcessors.h"

namespace vantrel::test {
namespace {

template <typename P>
class NoteKindMaker : public VTContraptionMakerTemplate<P> {
public:
    explicit NoteKindMaker(const char* name)
        : VTContraptionMakerTemplate<P>(name, "", 0, VTContraptionMaker::Naming::Numbered,
                                        VTContraptionMaker::Editor::None) {}
};

class NoteClipboard : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // Kinds of no menu category, alive as long as the factory lists them.
        static NoteKindMaker<NoteSource> source("ClipNoteSource");
        static NoteKindMaker<NoteRecorder> recorder("ClipNoteRecorder");
        static const bool registered = [] {
            VTContraptionFactory::instance().registerMaker(source);
            VTContraptionFactory::instance().registerMaker(recorder);
            return true;
        }();
        (void)registered;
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
    const std::string line = "\tClipNoteSource_1\tn0\tClipNoteRecorder_1\tn0\n";
    const std::string text = "contraptions:\n" + entryOf("ClipNoteSource") +
                             entryOf("ClipNoteRecorder") + "connections:\n" + line +
                             "\tClipNoteSource_1\tn5\tClipNoteRecorder_1\tn0\n"  // no such port
                             "\tClipNoteSource_1\tn0\tNowhere_1\tn0\nend\n";
    const auto made = form->PatchClipboard().PasteText(doc(), text);
    ASSERT_EQ(made.size(), 2u);
    VTContraption* source = doc().FindContraption("ClipNoteSource_1");
    VTContraption* recorder = doc().FindContraption("ClipNoteRecorder_1");
    ASSERT_TRUE(source && recorder);
    ASSERT_EQ(recorder->noteConnectionCount(), 1);
    EXPECT_EQ(recorder->noteConnection(0).source, source);
    EXPECT_EQ(nodeOf(recorder)->NoteInletCount(), 1);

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
    EXPECT_EQ(doc().FindContraption("ClipNoteRecorder_1"), nullptr);
}

}  // namespace
}  // namespace vantrel::test
