// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window does with the document's file commands: the questions and their
// answers, the recently closed list, the caption and the patcher rebuilt from the document.
#include <QStatusBar>

#include "GuiFixture.h"
#include "platform/VTSettingsKeys.h"

namespace vantrel::test {
namespace {

// Each test calls make() itself, because one test sets engine.missingText before the window exists
// and another checks the dialogs without any window.
class FileReactions : public MainFormTest {
protected:
    // A titled document holding one generator, saved.
    // Two generators at (40, 50) and (140, 90) at 133.5 beats per minute, saved as `name`.
    std::string twoGenerators(const std::string& name) {
        addFromMenu("TestGen", 40, 50);
        addFromMenu("TestGen", 140, 90);
        doc().SetTempo(133.5);
        const std::string file = savedDocument(name);
        // The document was just saved, so FileNew asks nothing: the test starts from an empty
        // patch while the file holds both generators.
        form->FileNew();
        return file;
    }
    std::string savedDocument(const std::string& name) {
        const std::string file = path(name);
        // The fake save dialog takes paths from this queue in order, so several saves in one test
        // each get their own path.
        dialogs->savePaths.push_back(file);
        form->FileSaveAs();
        return file;
    }
};

TEST_F(FileReactions, CaptionNamesTheDocumentOrUntitled) {
    make();
    EXPECT_EQ(form->windowTitle(), "Untitled - Vantrel");
    savedDocument("drone.vtx");
    EXPECT_EQ(form->windowTitle(), "drone - Vantrel");
    form->FileNew();
    EXPECT_EQ(form->windowTitle(), "Untitled - Vantrel");
}

// A Cancel at the save question leaves everything as it was: the patch, its node, its path and the
// engine's device state, and no closed path is listed.
TEST_F(FileReactions, NewOnAModifiedDocumentCancelledChangesNothing) {
    make();
    const std::string file = savedDocument("a.vtx");
    addFromMenu("TestGen", 10, 10);
    ASSERT_TRUE(doc().IsModified());
    dialogs->saveAnswers = {FakeDialogs::Answer::Cancel};
    // The engine's device update count is read first, so the check can show that a cancelled New
    // never reaches the engine.
    const int updates = engine.deviceUpdates;
    form->FileNew();
    EXPECT_EQ(doc().ContraptionCount(), 1);
    EXPECT_EQ(panel().NodeCount(), 1);
    EXPECT_EQ(doc().GetPath(), file);
    EXPECT_TRUE(form->ReloadManager().Entries().empty());
    EXPECT_EQ(engine.deviceUpdates, updates);
}

// Yes asks for a save, but the untitled document's save dialog gets no path, so the save is
// cancelled and the New is cancelled with it.
TEST_F(FileReactions, NewOnAModifiedUntitledDocumentWithYesAndACancelledSaveCancels) {
    make();
    addFromMenu("TestGen", 10, 10);
    dialogs->saveAnswers = {FakeDialogs::Answer::Yes};
    form->FileNew();
    EXPECT_EQ(dialogs->saveDialogs, 1);
    EXPECT_EQ(doc().ContraptionCount(), 1);
    EXPECT_TRUE(doc().IsModified());
}

// Answering No discards the change, lists the old path as closed and updates the engine's devices
// exactly once.
TEST_F(FileReactions, NewEmptiesThePatcherAndListsThePreviousPath) {
    make();
    const std::string file = savedDocument("a.vtx");
    addFromMenu("TestGen", 10, 10);
    dialogs->saveAnswers = {FakeDialogs::Answer::No};
    const int updates = engine.deviceUpdates;
    form->FileNew();
    EXPECT_EQ(panel().NodeCount(), 0);
    EXPECT_EQ(doc().ContraptionCount(), 0);
    EXPECT_EQ(form->ReloadManager().Entries(), std::vector<std::string>{file});
    EXPECT_EQ(engine.deviceUpdates, updates + 1);
}

// Node captions, positions and the tempo come back from the file, and a freshly opened document is
// not modified.
TEST_F(FileReactions, OpenBuildsThePatcherFromTheDocument) {
    make();
    const std::string file = twoGenerators("two.vtx");
    ASSERT_EQ(panel().NodeCount(), 0);
    dialogs->openPaths = {file};
    form->FileOpen();
    ASSERT_EQ(panel().NodeCount(), 2);
    EXPECT_EQ(panel().Nodes(0)->Caption(), "TestGen_1");
    EXPECT_EQ(panel().Nodes(1)->Left(), 140);
    EXPECT_EQ(panel().Nodes(1)->Top(), 90);
    EXPECT_EQ(form->TempoEdit().Text(), "133.5");
    EXPECT_EQ(form->windowTitle(), "two - Vantrel");
    EXPECT_FALSE(doc().IsModified());
}

// A file that fails to read closes nothing: the old document keeps its path and its unsaved
// change, and nothing is added to the reopen list.
TEST_F(FileReactions, OpeningAFileThatIsNotADocumentKeepsThePatchAndItsPath) {
    make();
    const std::string file = savedDocument("kept.vtx");
    addFromMenu("TestGen", 10, 10);
    const std::string junk = path("junk.vtx");
    write(junk, "hello\n");
    dialogs->saveAnswers = {FakeDialogs::Answer::No};
    dialogs->openPaths = {junk};
    form->FileOpen();
    ASSERT_FALSE(box.messages.empty());
    EXPECT_EQ(box.messages.back().text, "The specified file is not an Vantrel document.");
    EXPECT_EQ(box.messages.back().caption, "Error Reading Document");
    EXPECT_EQ(doc().ContraptionCount(), 1);
    EXPECT_EQ(panel().NodeCount(), 1);
    EXPECT_EQ(doc().GetPath(), file);
    EXPECT_EQ(form->windowTitle(), "*kept - Vantrel") << "the unsaved change is still there";
    EXPECT_TRUE(form->ReloadManager().Entries().empty());
}

// Even with no path chosen, the current path goes onto the reopen list and the document keeps it.
TEST_F(FileReactions, CancellingTheOpenDialogStillListsThePathAndRebuilds) {
    make();
    const std::string file = savedDocument("a.vtx");
    form->FileOpen();  // the dialog gives no path
    EXPECT_EQ(form->ReloadManager().Entries(), std::vector<std::string>{file});
    EXPECT_EQ(doc().GetPath(), file);
}

TEST_F(FileReactions, ReopenListsPathsOnceAndDropsTheOldestAfterTen) {
    make();
    const std::string source = twoGenerators("source.vtx");
    std::vector<std::string> files;
    // Twelve copies of one valid document give twelve distinct paths to open.
    for (int i = 0; i < 12; ++i) {
        files.push_back(path("doc" + std::to_string(i) + ".vtx"));
        write(files.back(), read(source));
    }
    // Worked through: the twelve opens close the untitled document and then doc0 to doc10, eleven
    // paths in all; the cap of ten drops doc0, leaving doc10 at the front and doc1 at the back.
    form.reset();
    make();
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(form->OpenPath(files[static_cast<std::size_t>(i)]));
    // Eleven documents were closed by the twelve opens: the first is gone.
    const auto& entries = form->ReloadManager().Entries();
    // entries refers to the manager's live list, so the checks after each reopen below see it
    // change.
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries.front(), files[10]);
    EXPECT_EQ(entries.back(), files[1]);

    form->UpdateFileMenu();
    QMenu& reopen = form->ReopenMenu();
    ASSERT_EQ(reopen.actions().size(), 10);
    // Each reopen item is labelled with its index as a keyboard accelerator, followed by the full
    // path.
    EXPECT_EQ(reopen.actions().front()->text().toStdString(), "&0 " + files[10]);
    EXPECT_TRUE(reopen.menuAction()->isEnabled());
    // Reopening the top entry closes doc11, which goes to the top; reopening that one brings
    // doc10 back to the top without listing it twice.
    reopen.actions().front()->trigger();
    EXPECT_EQ(doc().GetPath(), files[10]);
    EXPECT_EQ(entries.front(), files[11]);
    // The menu is rebuilt from the changed list before the next trigger, so its front action now
    // names files[11].
    form->UpdateFileMenu();
    reopen.actions().front()->trigger();
    EXPECT_EQ(doc().GetPath(), files[11]);
    EXPECT_EQ(entries.front(), files[10]);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), files[10]), 1);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), files[11]), 1);
    EXPECT_EQ(entries.size(), 10u);
}

// Save is enabled for an untitled document even when it is unchanged, but for a titled one only
// once it has changed; Revert needs both a path and a change; Export needs a SoundOut in the
// patch.
TEST_F(FileReactions, SaveIsEnabledForAnUntitledDocumentAndRevertIsNot) {
    make();
    form->UpdateFileMenu();
    EXPECT_TRUE(form->MenuAction("&Save")->isEnabled());
    EXPECT_FALSE(form->MenuAction("Revert")->isEnabled());
    EXPECT_FALSE(form->ReopenMenu().menuAction()->isEnabled());
    savedDocument("a.vtx");
    form->UpdateFileMenu();
    EXPECT_FALSE(form->MenuAction("&Save")->isEnabled());
    EXPECT_FALSE(form->MenuAction("Revert")->isEnabled());
    addFromMenu("TestGen", 10, 10);
    form->UpdateFileMenu();
    EXPECT_TRUE(form->MenuAction("&Save")->isEnabled());
    EXPECT_TRUE(form->MenuAction("Revert")->isEnabled());
    EXPECT_FALSE(form->MenuAction("&Export as Wave File...")->isEnabled())
        << "no sound output in the patch";
    addFromMenu("SoundOut", 100, 100);
    form->UpdateFileMenu();
    EXPECT_TRUE(form->MenuAction("&Export as Wave File...")->isEnabled());
}

TEST_F(FileReactions, RevertReadsTheFileAgainAndRebuildsThePatcher) {
    make();
    savedDocument("a.vtx");
    addFromMenu("TestGen", 10, 10);
    // Revert drops the generator added after the save and leaves an empty, unmodified patch.
    form->FileRevert();
    EXPECT_EQ(doc().ContraptionCount(), 0);
    EXPECT_EQ(panel().NodeCount(), 0);
    EXPECT_FALSE(doc().IsModified());
}

TEST_F(FileReactions, ClosingAsksStopsAudioAndListsTheDocument) {
    make();
    const std::string file = savedDocument("last.vtx");
    addFromMenu("TestGen", 10, 10);
    dialogs->saveAnswers = {FakeDialogs::Answer::Cancel};
    // A Cancel at the save question refuses the close and keeps the document.
    EXPECT_FALSE(form->close());
    EXPECT_NE(form->Document(), nullptr);

    engine.running = true;
    dialogs->saveAnswers = {FakeDialogs::Answer::No};
    // A close answered No stops a running engine, releases the document and clears the graph the
    // engine holds.
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(engine.running);
    EXPECT_EQ(form->Document(), nullptr);
    EXPECT_EQ(engine.context, nullptr);
    // Destroying the form writes the last document's path to the settings as the first closed
    // file.
    form.reset();
    EXPECT_EQ(settings.readString(VTSettingsKeys::ClosedFiles, "File_0"), file);
}

// Only the dialog setup is checked here, so no window is made.
TEST_F(FileReactions, TheOpenAndSaveDialogsCarryTheirTitlesAndFilters) {
    QFileDialog open, save;
    BraskDocDialogs::SetUpOpenDialog(open);
    BraskDocDialogs::SetUpSaveDialog(save);
    EXPECT_EQ(open.windowTitle(), "Open");
    EXPECT_EQ(open.nameFilters(), (QStringList{"Vantrel document (*.vtx)", "All files (*)"}));
    EXPECT_EQ(open.defaultSuffix(), "vtx");
    EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(save.windowTitle(), "Save");
    EXPECT_EQ(save.nameFilters(), (QStringList{"Vantrel document (*.vtx)", "All documents (*)"}));
    EXPECT_EQ(save.defaultSuffix(), "vtx");
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(save.testOption(QFileDialog::DontConfirmOverwrite));
}

// A widget that counts the left-button releases it gets.
struct ReleaseCounter : QWidget {
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
    int releases = 0;
};

TEST_F(FileReactions, TheReleaseOfTheClickThatClosedTheOpenDialogDoesNotReachTheWindow) {
    // These dialogs run with no parent window, and the counter stands in for whatever widget lies
    // beneath the dialog.
    BraskDocDialogs dialogs(nullptr);
    ReleaseCounter beneath;
    beneath.resize(50, 50);
    beneath.show();
    // The dialog closes with the release still queued, as a double click on a file leaves it.
    QTimer::singleShot(0, [&beneath] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) d->reject();
        QCoreApplication::postEvent(
            &beneath, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    });
    // The rejected dialog yields no path.
    EXPECT_EQ(dialogs.GetOpenPath(), std::nullopt);
    // Any release still queued would be delivered here, so a count of zero shows it was swallowed.
    QCoreApplication::processEvents();
    EXPECT_EQ(beneath.releases, 0) << "taken even though no file was chosen";
}

}  // namespace
}  // namespace vantrel::test

namespace vantrel::test {
namespace {

TEST_F(FileReactions, SaveFollowsAnEditWithoutTheMenuOpening) {
    make();
    savedDocument("a.vtx");
    form->UpdateFileMenu();
    ASSERT_FALSE(form->ButtonAction("Save")->isEnabled());
    // The edit goes through the document alone; nothing calls UpdateFileMenu.
    doc().SetModified();  // as an editor window does
    // qWait runs the event loop for 400 ms, and within that time the window must bring the Save
    // button up to date on its own.
    QTest::qWait(400);
    EXPECT_TRUE(form->ButtonAction("Save")->isEnabled());
}

}  // namespace
}  // namespace vantrel::test

namespace vantrel::test {
namespace {

// The entry is one tab-separated line: the kind, the name, a brace group beginning with the quoted
// file, then twenty empty preset groups (one plus nineteen), then a fixed trailing group.
std::string playerEntry(const std::string& name, const std::string& file) {
    std::string presets = "{ {  }";
    for (int k = 1; k < 20; ++k) presets += ", {  }";
    return "\tLoopPlayer\t" + name + "\t{ \"" + file + "\", 1, 1, 0, 0 }\t" + presets +
           " }{ }{ 10 10 F Z Z 0 0 Z Z Z Z  }\t\n";
}

TEST_F(FileReactions, OpeningAPatchWithUnreadableSoundsSaysSoOnceInTheStatusBar) {
    make();
    // One file is a truncated FLAC header and the other is text with a .wav name, so neither reads
    // as sound.
    write(path("x.flac"), "fLaC and no more");
    write(path("notes.wav"), "not sound either");
    const std::string patch = path("sounds.vtx");
    write(patch, ".vtx 0.6\ncontraptions:\n" + playerEntry("LoopPlayer_1", "x.flac") +
                     playerEntry("LoopPlayer_2", "notes.wav") + "end\n");
    ASSERT_TRUE(form->OpenPath(patch));
    // Unreadable sounds still produce both players and no message box; only the status bar reports
    // them.
    EXPECT_TRUE(box.messages.empty()) << "both players are made";
    // The first failure is named in full and the rest are only counted, here one more.
    EXPECT_EQ(form->statusBar()->currentMessage().toStdString(),
              "LoopPlayer_1: cannot read 'x.flac': it is not a sound file that can be read (WAV, "
              "AIFF, FLAC, Ogg and the other formats of libsndfile) (and 1 more sound file that "
              "cannot be read)");

    // A patch whose sounds are all there takes the notice away.
    const std::string plain = path("plain.vtx");
    // An empty file name leaves the player with no sound to read, so there is nothing to report.
    write(plain, ".vtx 0.6\ncontraptions:\n" + playerEntry("LoopPlayer_1", "") + "end\n");
    ASSERT_TRUE(form->OpenPath(plain));
    EXPECT_TRUE(form->statusBar()->currentMessage().isEmpty());
}

// A stored device that is not there is said when the window opens, and again after the first
// patch opened (the command line's) unless that patch has sounds to report; then it is gone.
TEST_F(FileReactions, AStoredDeviceThatIsNotThereIsSaidInTheStatusBar) {
    const std::string notice =
        "The device stored in the settings for SoundOut (\"JACK\") is not there any more; "
        "choose another in Settings, or plug it in and restart";
    // The fake engine reports the missing device before the window is built, since the notice has
    // to show as soon as the window opens.
    engine.missingText = notice;
    make();
    EXPECT_EQ(form->statusBar()->currentMessage().toStdString(), notice);
    const std::string plain = path("plain.vtx");
    write(plain, ".vtx 0.6\ncontraptions:\n" + playerEntry("LoopPlayer_1", "") + "end\n");
    // The first patch opened has no sounds to report, so the device notice stays.
    ASSERT_TRUE(form->OpenPath(plain));
    EXPECT_EQ(form->statusBar()->currentMessage().toStdString(), notice);
    // The second open clears the notice.
    ASSERT_TRUE(form->OpenPath(plain));
    EXPECT_TRUE(form->statusBar()->currentMessage().isEmpty());
}

TEST_F(FileReactions, OpeningAPatchWithKindsThatAreNotInstalledNamesThemInOneMessage) {
    make();
    const std::string patch = path("kinds.vtx");
    std::string text = ".vtx 0.6\ncontraptions:\n" + playerEntry("LoopPlayer_1", "");
    std::string nekobi = playerEntry("Nekobi_1", "");
    // The first occurrence of LoopPlayer is the kind field, since the name is Nekobi_1; the 10 is
    // the length of LoopPlayer, so only the kind is renamed.
    nekobi.replace(nekobi.find("LoopPlayer"), 10, "Nekobi");
    write(patch, text + nekobi + "end\n");
    ASSERT_TRUE(form->OpenPath(patch));
    // The missing kind produces a single message listing what was left out, while the LoopPlayer
    // is still made.
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(box.messages[0].text,
              "Some contraptions of this document could not be made; they and their connections "
              "were left out:\nNekobi_1: cannot make 'Nekobi': no built-in kind or installed VST "
              "plug-in has this name");
    EXPECT_EQ(box.messages[0].caption, "Vantrel");
    EXPECT_EQ(panel().NodeCount(), 1);
}

}  // namespace
}  // namespace vantrel::test
