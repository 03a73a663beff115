// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "document/KDMessageDocumentDialogs.h"

namespace vantrel::test {
namespace {

using Save = ScriptedDialogs::Save;

// The life cycle against real files: "a.vtx" holds one TestGen, "b.vtx" one RingAM,
// "junk.vtx" is no document and "cut.vtx" is cut off after its first contraption.
class LifeCycle : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        a = file("a.vtx");
        b = file("b.vtx");
        junk = file("junk.vtx");
        cut = file("cut.vtx");
        add("TestGen");
        ASSERT_TRUE(doc->WriteFile(a));
        doc->Reset();
        add("RingAM");
        ASSERT_TRUE(doc->WriteFile(b));
        const std::string text = doc->WriteText();
        // cut.vtx is b.vtx's text up to the "connections:" section. It keeps the header and the
        // RingAM contraption but ends before the rest of the document.
        writeWholeFile(cut, text.substr(0, text.find("connections:")));
        writeWholeFile(junk, "not a patch\n");
        // New gets a No ready in case the document still counts as modified after the writes.
        // Clearing the log and the message box afterwards means each test counts only its own
        // questions and messages.
        dialogs->saveAnswers = {Save::No};
        ASSERT_TRUE(doc->New());
        log = {};
        box.messages.clear();
    }

    // saveAnswers is filled from the front so this answer is the first one used. It is pushed only
    // when the document is modified, because an unmodified document is never asked about
    // (NewAsksWhenModified checks that count).
    void answerNoIfModified() {
        if (doc->IsModified()) dialogs->saveAnswers.push_front(Save::No);
    }

    // An untitled, modified document holding one Drums.
    void makeModifiedUntitled() {
        answerNoIfModified();
        ASSERT_TRUE(doc->New());
        add("Drums");
        ASSERT_TRUE(doc->IsModified());
    }
    // The document of a.vtx, then modified by adding a Drums.
    void makeModifiedTitled() {
        answerNoIfModified();
        // a.vtx holds one TestGen, so after the Drums the document has two contraptions, path a
        // and the modified flag; the tests below check these three.
        ASSERT_TRUE(doc->OpenPath(a));
        add("Drums");
    }

    std::string a, b, junk, cut;
};

// Cancel leaves the Drums and the flag as they were, and No discards them. askSave is 2 after
// those two questions, and the third New, on an unmodified document, asks nothing.
TEST_F(LifeCycle, NewAsksWhenModified) {
    makeModifiedUntitled();
    dialogs->saveAnswers = {Save::Cancel};
    EXPECT_FALSE(doc->New());
    EXPECT_EQ(names(), std::vector<std::string>{"Drums_1"});
    EXPECT_TRUE(doc->IsModified());

    dialogs->saveAnswers = {Save::No};
    EXPECT_TRUE(doc->New());
    EXPECT_EQ(doc->ContraptionCount(), 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->GetPath());
    EXPECT_EQ(log.askSave, 2);

    // Not modified: no question at all.
    EXPECT_TRUE(doc->New());
    EXPECT_EQ(log.askSave, 2);
}

// With Yes on an untitled document, New needs a path from the save dialog. A cancelled dialog
// stops New with the contraption kept. A given path gets the Drums written there, and the new
// document still has no path.
TEST_F(LifeCycle, NewWithYesOnAnUntitledDocumentGoesThroughSaveAs) {
    makeModifiedUntitled();
    dialogs->saveAnswers = {Save::Yes};
    dialogs->savePath.reset();  // the save dialog is cancelled
    EXPECT_FALSE(doc->New());
    EXPECT_EQ(log.savePath, 1);
    EXPECT_EQ(doc->ContraptionCount(), 1);

    dialogs->saveAnswers = {Save::Yes};
    dialogs->savePath = file("saved.vtx");
    EXPECT_TRUE(doc->New());
    EXPECT_EQ(doc->ContraptionCount(), 0);
    EXPECT_FALSE(doc->GetPath());
    EXPECT_NE(readWholeFile(file("saved.vtx")).find("Drums_1"), std::string::npos);
}

TEST_F(LifeCycle, NewWithYesStopsWhenTheSaveFails) {
    makeModifiedTitled();
    std::filesystem::remove(a);
    // A file is put inside so the directory is not empty. Writing to a then fails, showing one
    // message, and New stops with the path, the flag and both contraptions unchanged.
    std::filesystem::create_directory(a);  // the file's place is taken by a directory
    writeWholeFile(std::filesystem::path(a) / "x", "x");
    dialogs->saveAnswers = {Save::Yes};
    EXPECT_FALSE(doc->New());
    EXPECT_EQ(box.messages.size(), 1u);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPath(), a);
    EXPECT_EQ(doc->ContraptionCount(), 2);
}

// log.openPath stays 1 through the Cancel, since the question comes before the open dialog and
// Cancel ends the call there.
TEST_F(LifeCycle, Open) {
    // The open dialog cancelled: true, and nothing changes.
    makeModifiedTitled();
    dialogs->saveAnswers = {Save::No};
    dialogs->openPath.reset();
    EXPECT_TRUE(doc->Open());
    EXPECT_EQ(doc->GetPath(), a);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->ContraptionCount(), 2);

    // Cancel in the question: false, the dialog never shown.
    dialogs->saveAnswers = {Save::Cancel};
    EXPECT_FALSE(doc->Open());
    EXPECT_EQ(log.openPath, 1);

    dialogs->saveAnswers = {Save::No};
    dialogs->openPath = b;
    EXPECT_TRUE(doc->Open());
    EXPECT_EQ(doc->GetPath(), b);
    // The title is the file name without its .vtx ending: "b.vtx" gives "b".
    EXPECT_EQ(doc->GetTitle(), "b");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(names(), std::vector<std::string>{"RingAM_1"});
}

TEST_F(LifeCycle, OpeningSomethingThatIsNoDocumentKeepsThePatchAndItsPath) {
    makeModifiedTitled();
    // Two Nos are queued because the document stays modified after the first failed open, so the
    // missing file asks again before its read fails.
    dialogs->saveAnswers = {Save::No, Save::No};
    EXPECT_FALSE(doc->OpenPath(junk));
    EXPECT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(doc->GetPath(), a);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->ContraptionCount(), 2);
    EXPECT_FALSE(doc->OpenPath(file("missing.vtx")));
    EXPECT_EQ(doc->GetPath(), a);
}

// cut.vtx is read up to where it ends, so its RingAM_1 is loaded and true is returned. The
// document is left untitled, so a later Save asks for a path as for any untitled document.
TEST_F(LifeCycle, OpeningADamagedDocumentLeavesItUntitled) {
    makeModifiedTitled();
    dialogs->saveAnswers = {Save::No};
    EXPECT_TRUE(doc->OpenPath(cut));
    EXPECT_FALSE(doc->GetPath());
    EXPECT_EQ(doc->GetTitle(), "");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(names(), std::vector<std::string>{"RingAM_1"});
}

TEST_F(LifeCycle, OpenPathWithoutAPath) {
    makeModifiedTitled();
    dialogs->saveAnswers = {Save::No};
    // No path at all is taken like a cancelled open dialog: true, with nothing changed.
    EXPECT_TRUE(doc->OpenPath(std::nullopt));
    EXPECT_EQ(doc->GetPath(), a);
    EXPECT_TRUE(doc->IsModified());
    dialogs->saveAnswers = {Save::Cancel};
    EXPECT_FALSE(doc->OpenPath(b));
    EXPECT_EQ(doc->GetPath(), a);
}

TEST_F(LifeCycle, SaveAndSaveAs) {
    // Untitled: Save is Save As; a cancelled dialog gives false.
    makeModifiedUntitled();
    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(log.savePath, 1);
    // An untitled document offers the save dialog no path to start from.
    EXPECT_FALSE(log.savePathOffered);
    EXPECT_TRUE(doc->IsModified());

    const std::string c = file("c.vtx");
    dialogs->savePath = c;
    EXPECT_TRUE(doc->Save());
    EXPECT_EQ(doc->GetPath(), c);
    EXPECT_EQ(doc->GetTitle(), "c");
    EXPECT_FALSE(doc->IsModified());

    // Titled: Save writes in place without a dialog.
    add("TestGen");
    EXPECT_TRUE(doc->Save());
    // The count is still 2 from the two untitled saves, because a titled Save writes to its own
    // path without the dialog.
    EXPECT_EQ(log.savePath, 2);
    EXPECT_NE(readWholeFile(c).find("TestGen_1"), std::string::npos);

    // Save As offers the present path; a failed write changes nothing.
    add("TestGen");
    dialogs->savePath = file("no/dir/d.vtx");
    EXPECT_FALSE(doc->SaveAs());
    EXPECT_EQ(log.savePathOffered, c);
    EXPECT_EQ(doc->GetPath(), c);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(LifeCycle, Revert) {
    // Untitled: no revert and no question.
    makeModifiedUntitled();
    // An untitled document has nothing to revert to, so no confirmation is asked for.
    EXPECT_FALSE(doc->Revert());
    EXPECT_EQ(log.confirmRevert, 0);

    makeModifiedTitled();
    dialogs->revertAnswer = false;
    EXPECT_FALSE(doc->Revert());
    EXPECT_EQ(doc->ContraptionCount(), 2);

    dialogs->revertAnswer = true;
    EXPECT_TRUE(doc->Revert());
    EXPECT_EQ(names(), std::vector<std::string>{"TestGen_1"});
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPath(), a);
}

// With the file removed the read fails and the edited patch stays. With cut.vtx in its place,
// Revert acts like OpenPath on a damaged file: its contraption is loaded and the document left
// untitled.
TEST_F(LifeCycle, RevertToAFileThatWentBad) {
    makeModifiedTitled();
    // Unreadable: nothing changes.
    std::filesystem::remove(a);
    EXPECT_FALSE(doc->Revert());
    EXPECT_EQ(doc->GetPath(), a);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->ContraptionCount(), 2);
    // Damaged after its header: the patch is gone, the document untitled and unmodified.
    std::filesystem::copy_file(cut, a);
    EXPECT_TRUE(doc->Revert());
    EXPECT_FALSE(doc->GetPath());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(names(), std::vector<std::string>{"RingAM_1"});
}

TEST_F(LifeCycle, CanCloseWithEveryAnswer) {
    EXPECT_TRUE(doc->CanClose());
    EXPECT_EQ(log.askSave, 0);

    makeModifiedTitled();
    dialogs->saveAnswers = {Save::Cancel};
    EXPECT_FALSE(doc->CanClose());
    dialogs->saveAnswers = {Save::No};
    EXPECT_TRUE(doc->CanClose());
    // No lets the close go ahead without discarding anything, so the flag stays set. Yes saves in
    // place to a.vtx and clears it.
    EXPECT_TRUE(doc->IsModified());
    dialogs->saveAnswers = {Save::Yes};
    EXPECT_TRUE(doc->CanClose());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_NE(readWholeFile(a).find("Drums_1"), std::string::npos);

    makeModifiedUntitled();
    dialogs->saveAnswers = {Save::Yes};
    dialogs->savePath.reset();
    EXPECT_FALSE(doc->CanClose());
}

TEST_F(LifeCycle, FileCommandState) {
    struct Case {
        bool titled, modified, save, revert;
    };
    // Save is enabled for any untitled document and for a modified titled one; Revert only for a
    // modified titled one. Example: titled and unmodified gives neither.
    for (const Case& c : {Case{false, false, true, false}, Case{false, true, true, false},
                          Case{true, false, false, false}, Case{true, true, true, true}}) {
        doc->New();
        if (c.titled) {
            ASSERT_TRUE(doc->OpenPath(a));
        }
        if (c.modified) doc->SetModified();
        const auto state = doc->GetFileCommandState();
        EXPECT_EQ(state.saveEnabled, c.save) << c.titled << c.modified;
        EXPECT_EQ(state.revertEnabled, c.revert) << c.titled << c.modified;
        // The No is for the next round's New, which asks when this round left the document
        // modified.
        dialogs->saveAnswers = {Save::No};
    }
}

// TitleOf drops the directory, whether it is marked by / or \, and whatever follows the last dot
// of the name. A dot that starts the name is kept: ".drone" stays whole, while "..vtx" loses
// ".vtx" and leaves ".".
TEST(DocumentTitle, RulesOfTheTitle) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/home/u/drone.vtx", "drone"}, {"/home/u/a.b.vtx", "a.b"}, {"/home/u/drone", "drone"},
        {"/home/u/.drone", ".drone"},   {"drone.vtx", "drone"},     {"C:\\patches\\x.vtx", "x"},
        {"/dir.v/name", "name"},        {"/home/u/", ""},           {"/a/..vtx", "."},
    };
    for (const auto& [path, title] : cases) EXPECT_EQ(KDDocument::TitleOf(path), title) << path;
}

TEST_F(LifeCycle, TitleFollowsThePath) {
    EXPECT_EQ(doc->GetTitle(), "");
    ASSERT_TRUE(doc->OpenPath(a));
    EXPECT_EQ(doc->GetTitle(), "a");
    dialogs->savePath = file("renamed.v1.vtx");
    ASSERT_TRUE(doc->SaveAs());
    EXPECT_EQ(doc->GetTitle(), "renamed.v1");
    ASSERT_TRUE(doc->New());
    EXPECT_EQ(doc->GetTitle(), "");
}

TEST(MessageDocumentDialogs, AskWithTheProgramsTexts) {
    RecordingMessageBox box;
    KDMessageDocumentDialogs dialogs;
    struct Case {
        VTMessageAnswer answer;
        bool save, cancelled;
    };
    // Yes means save. No means neither save nor cancel. Cancel means no save with cancelled set.
    for (const Case& c :
         {Case{VTMessageAnswer::Yes, true, false}, Case{VTMessageAnswer::No, false, false},
          Case{VTMessageAnswer::Cancel, false, true}}) {
        box.answers = {c.answer};
        bool cancelled = false;
        EXPECT_EQ(dialogs.AskSaveChanges(cancelled), c.save);
        EXPECT_EQ(cancelled, c.cancelled);
    }
    ASSERT_EQ(box.messages.size(), 3u);
    EXPECT_EQ(box.messages[0].text,
              "The current document has been modified.\n\nDo you want to save the changes?");
    EXPECT_EQ(box.messages[0].caption, "Vantrel");
    EXPECT_EQ(box.messages[0].buttons, VTMessageButtons::YesNoCancel);
    EXPECT_EQ(box.messages[0].icon, VTMessageIcon::Warning);

    box.answers = {VTMessageAnswer::Yes, VTMessageAnswer::No};
    EXPECT_TRUE(dialogs.ConfirmRevert());
    EXPECT_FALSE(dialogs.ConfirmRevert());
    // messages[3] is the first ConfirmRevert, coming after the three save questions.
    EXPECT_EQ(box.messages[3].text,
              "Reverting the document will discard all changes since the last save "
              "operation\n\nAre you sure you want to revert?");
    EXPECT_EQ(box.messages[3].buttons, VTMessageButtons::YesNo);
    EXPECT_EQ(box.messages[3].icon, VTMessageIcon::Warning);
    // This class shows message boxes only, so it gives no open or save path.
    EXPECT_FALSE(dialogs.GetOpenPath());
    EXPECT_FALSE(dialogs.GetSavePath(std::string("x")));
}

// Without a current message box, AskSaveChanges reports cancelled and ConfirmRevert refuses, so no
// caller goes on to save, discard or revert. The previous box is put back for the tests that
// follow.
TEST(MessageDocumentDialogs, WithoutAMessageBoxNothingIsSavedOrReverted) {
    VTMessageBox* previous = VTMessageBox::current();
    VTMessageBox::setCurrent(nullptr);
    KDMessageDocumentDialogs dialogs;
    bool cancelled = false;
    EXPECT_FALSE(dialogs.AskSaveChanges(cancelled));
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(dialogs.ConfirmRevert());
    VTMessageBox::setCurrent(previous);
}

}  // namespace
}  // namespace vantrel::test
