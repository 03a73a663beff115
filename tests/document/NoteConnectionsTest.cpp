// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "DocumentFixture.h"
#include "contraptions/VTNameToken.h"
#include "params/SGTextIO.h"
#include "support/NoteKinds.h"

namespace vantrel::test {
namespace {

class NoteDocument : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        registerNoteKinds();
    }

    // NoteSource_1 -> NoteShift_1 -> NoteRecorder_1 <- NoteSource_2, the merge made in that
    // order; beside them a signal chain, TestGen_1 -> SoundOut.
    void buildNotePatch() {
        VTContraption* source = add("NoteSource");
        VTContraption* shift = add("NoteShift");
        VTContraption* recorder = add("NoteRecorder");
        VTContraption* second = add("NoteSource");
        VTContraption* gen = add("TestGen");
        VTContraption* out = add("SoundOut");
        ASSERT_TRUE(doc->ConnectNotes(source, 0, shift, 0));
        ASSERT_TRUE(doc->ConnectNotes(shift, 0, recorder, 0));
        ASSERT_TRUE(doc->ConnectNotes(second, 0, recorder, 0));
        ASSERT_TRUE(doc->Connect(gen, 0, out, 0));
        EXPECT_FALSE(doc->ConnectNotes(gen, 0, recorder, 0));
    }

    static std::string connectionsOf(const std::string& text) {
        const auto from = text.find("connections:\n");
        const auto to = text.find("controllers:\n");
        return text.substr(from, to - from);
    }
};

TEST_F(NoteDocument, NoteConnectionsReadBackInTheirOrder) {
    buildNotePatch();
    const std::string written = doc->WriteText();
    EXPECT_EQ(connectionsOf(written),
              "connections:\n"
              "\tNoteSource_1\tn0\tNoteShift_1\tn0\n"
              "\tNoteShift_1\tn0\tNoteRecorder_1\tn0\n"
              "\tNoteSource_2\tn0\tNoteRecorder_1\tn0\n"
              "\tTestGen_1\t0\tSoundOut\t0\n");

    ASSERT_TRUE(readText(written));
    EXPECT_EQ(doc->WriteText(), written);
    VTContraption* recorder = doc->FindContraption("NoteRecorder_1");
    ASSERT_NE(recorder, nullptr);
    ASSERT_EQ(recorder->noteConnectionCount(), 2);
    EXPECT_EQ(recorder->noteConnection(0).source, doc->FindContraption("NoteShift_1"));
    EXPECT_EQ(recorder->noteConnection(1).source, doc->FindContraption("NoteSource_2"));
    EXPECT_EQ(recorder->connectionCount(), 0);

    // The read patch plays: the recorder hears both sources, each at its frames.
    doc->Context().processBlock();
    auto& heard = static_cast<NoteRecorder&>(recorder->processor());
    ASSERT_EQ(heard.count, 4);
    EXPECT_EQ(heard.events[0].frame, 0);
    EXPECT_EQ(heard.events[0].bytes[1], 72);  // shifted an octave up
    EXPECT_EQ(heard.events[1].bytes[1], 60);  // the second source, straight
    EXPECT_EQ(heard.events[2].frame, 100);
    EXPECT_TRUE(box.messages.empty());
}

// Deleting a contraption and undoing it brings its note connections back, each in its place
// in its inlet's order.
TEST_F(NoteDocument, UndoingADeletionBringsTheNoteConnectionsBack) {
    buildNotePatch();
    const std::string before = doc->WriteText();
    doc->Edits().DeleteContraption(doc->FindContraption("NoteShift_1"));
    EXPECT_EQ(doc->FindContraption("NoteRecorder_1")->noteConnectionCount(), 1);
    ASSERT_NE(doc->Edits().Undo(), nullptr);
    EXPECT_EQ(doc->WriteText(), before);
    ASSERT_NE(doc->Edits().Redo(), nullptr);
    EXPECT_EQ(doc->FindContraption("NoteShift_1"), nullptr);
}

// A note connection made or removed through the edits is one step of Undo, and an undone
// removal puts the connection back in its place among its inlet's.
TEST_F(NoteDocument, NoteConnectionsAreUndoneAndRedoneInTheirPlace) {
    buildNotePatch();
    const std::string before = doc->WriteText();
    VTContraption* shift = doc->FindContraption("NoteShift_1");
    VTContraption* recorder = doc->FindContraption("NoteRecorder_1");
    VTContraption* second = doc->FindContraption("NoteSource_2");
    EXPECT_FALSE(doc->Edits().DisconnectNotes(second, 0, shift, 0)) << "no such connection";
    ASSERT_TRUE(doc->Edits().DisconnectNotes(shift, 0, recorder, 0));
    EXPECT_EQ(recorder->noteConnection(0).source, second);
    ASSERT_NE(doc->Edits().Undo(), nullptr);
    EXPECT_EQ(doc->WriteText(), before) << "back first in the inlet's order";

    ASSERT_TRUE(doc->Edits().ConnectNotes(second, 0, shift, 0));
    EXPECT_EQ(shift->noteConnectionCount(), 2);
    ASSERT_NE(doc->Edits().Undo(), nullptr);
    EXPECT_EQ(doc->WriteText(), before);
    ASSERT_NE(doc->Edits().Redo(), nullptr);
    EXPECT_EQ(shift->noteConnectionCount(), 2);
}

// Lines naming ports that are not there, or not written as this program writes them, are passed
// over; the lines around them still connect.
TEST_F(NoteDocument, MalformedOrMisplacedNoteLinesAreSkipped) {
    buildNotePatch();
    const std::string written = doc->WriteText();
    std::string text = written;
    const std::string section = "connections:\n";
    text.insert(text.find(section) + section.size(),
                "\tNoteSource_1\tn3\tNoteShift_1\tn0\n"  // no such note outlet
                "\tNoteSource_1\tn0\tTestGen_1\tn0\n"    // no note inlet there
                "\tNoteSource_1\tn0\tNoteShift_1\t0\n"   // a signal inlet's number
                "\tNoteSource_1\tn-1\tNoteShift_1\tn0\n"
                "\tNoteSource_1\tn\tNoteShift_1\tn0\n"
                "\tNoteSource_1\tnx0\tNoteShift_1\tn0\n"
                "\tMissing_1\tn0\tNoteShift_1\tn0\n"
                "\tNoteSource_1\tn0\n");
    ASSERT_TRUE(readText(text));
    EXPECT_EQ(connectionsOf(doc->WriteText()), connectionsOf(written));
}

// Every version before note connections reads a connection line as a name, a number, a name
// and a number, and passes over a line where that fails (VTDocument::ReadConnections before
// note ports). A note line fails at its first number, whatever the port numbers.
TEST_F(NoteDocument, OlderReadersPassOverNoteLines) {
    buildNotePatch();
    std::istringstream lines(connectionsOf(doc->WriteText()));
    std::string line;
    int noteLines = 0;
    while (std::getline(lines, line)) {
        if (line.find("\tn") == std::string::npos) continue;
        ++noteLines;
        std::istringstream entry(line);
        std::string name;
        long long number = 0;
        ASSERT_TRUE(VTNameToken::read(entry, name)) << line;
        EXPECT_FALSE(SGTextIO::readInteger(entry, number)) << line;
    }
    EXPECT_EQ(noteLines, 3);
}

// Documents written before note ports existed come out byte for byte as they went in.
TEST_F(NoteDocument, DocumentsWithoutNotesAreWrittenAsBefore) {
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VANTREL_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".vtx") continue;
        const std::string before = readWholeFile(entry.path());
        bool changed = false;
        ASSERT_TRUE(doc->ReadFile(entry.path().string(), changed)) << entry.path();
        EXPECT_EQ(doc->WriteText(), before) << entry.path();
        ++read;
    }
    EXPECT_GE(read, 5);
}

}  // namespace
}  // namespace vantrel::test
