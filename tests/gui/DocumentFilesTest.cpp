// SPDX-License-Identifier: GPL-3.0-or-later
// The document's files seen from the window: sound files found beside the document whatever
// the working folder, kept through Save As into another folder, the modified marker in the
// title, documents dropped on the window and where the sound goes in the status bar.
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "GuiFixture.h"
#include "app/gui/TMainForm.h"
#include "editors/TContraptionForm.h"
#include "editors/VTFilePanel.h"
#include "editors/VTSoundFileChooser.h"
#include "editors/sequencers/TDrumsForm.h"
#include "editors/sequencers/TLoopPlayerForm.h"
#include "library/sequencers/VTDrums.h"
#include "params/SGCStringProperty.h"
#include "params/SGPropertyTable.h"
#include "support/TestSoundFiles.h"
#include "wave/VTSharedSoundFilePaths.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

// The working folder for one test, put back afterwards.
class WorkingFolder {
public:
    explicit WorkingFolder(const fs::path& folder) : previous_(fs::current_path()) {
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    ~WorkingFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

class DocumentFiles : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // The settings' directories of another test must not find what this one looks for.
        sharedSoundFilePaths().setSearchPaths({});
        make();
    }

    // The demo and its samples copied into a folder of their own.
    std::string copyDemo(const std::string& folder) {
        const fs::path to = path(folder);
        fs::create_directories(to);
        fs::copy(fs::path(VANTREL_EXAMPLES_DIR) / "samples", to / "samples",
                 fs::copy_options::recursive);
        fs::copy_file(fs::path(VANTREL_EXAMPLES_DIR) / "groove.vtx", to / "groove.vtx");
        return (to / "groove.vtx").string();
    }

    VTDrums& drums() {
        VTContraption* c = doc().FindContraption("Drums_1");
        EXPECT_NE(c, nullptr);
        return static_cast<VTDrums&>(c->processor());
    }
    std::string drumFile(int row) {
        auto& file = static_cast<SGCStringProperty&>(
            drums().propertyTable().findProperty("File_" + std::to_string(row)));
        return file.text() ? file.text() : "";
    }
    // Every row's sample, as the graph loads them at its next block.
    void expectEveryDrumLoaded() {
        doc().ProcessBlock();
        for (int r = 0; r < VTDrums::kRows; ++r)
            EXPECT_GT(drums().voice(r).end, 0u) << "row " << r << ": " << drumFile(r);
    }

    static void dropFile(QWidget& target, const std::string& file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
        const QPoint at = target.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        ASSERT_TRUE(enter.isAccepted()) << file;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &drop);
        ASSERT_TRUE(drop.isAccepted()) << file;
        settle();
    }
};

TEST_F(DocumentFiles, TheDemosDrumsAreFoundFromAnotherWorkingFolder) {
    const std::string demo = copyDemo("song");
    WorkingFolder elsewhere(path("elsewhere"));
    ASSERT_TRUE(form->OpenPath(demo));
    EXPECT_EQ(drumFile(0), "samples/kick.wav");
    expectEveryDrumLoaded();
    EXPECT_TRUE(box.messages.empty());
}

TEST_F(DocumentFiles, SaveAsIntoAnotherFolderKeepsEverySampleFound) {
    const std::string demo = copyDemo("song");
    WorkingFolder elsewhere(path("elsewhere"));
    ASSERT_TRUE(form->OpenPath(demo));
    // One row plays a file kept below the folder the document goes to.
    fs::create_directories(path("moved/kit"));
    fs::copy_file(path("song/samples/tom.wav"), path("moved/kit/tom.wav"));
    auto& tom = static_cast<SGCStringProperty&>(drums().propertyTable().findProperty("File_4"));
    tom.setValue(path("moved/kit/tom.wav").c_str());
    // And one row names a file found nowhere: it stays as it is.
    auto& clap = static_cast<SGCStringProperty&>(drums().propertyTable().findProperty("File_3"));
    clap.setValue("lost/clap.wav");

    const std::string moved = path("moved/groove.vtx");
    dialogs->savePaths = {moved};
    form->FileSaveAs();
    ASSERT_EQ(doc().GetPath(), moved);
    const std::string text = read(moved);
    const std::string kick = fs::path(path("song/samples/kick.wav")).lexically_normal().string();
    EXPECT_NE(text.find("\"" + kick + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"kit/tom.wav\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"lost/clap.wav\""), std::string::npos) << text;
    EXPECT_FALSE(doc().IsModified());

    // Read again from the new folder: every row plays.
    clap.setValue(path("song/samples/clap.wav").c_str());
    form->FileSave();
    form->FileNew();
    ASSERT_TRUE(form->OpenPath(moved));
    expectEveryDrumLoaded();
}

TEST_F(DocumentFiles, ASaveAsThatFailsLeavesTheNamesAsTheyWere) {
    const std::string demo = copyDemo("song");
    ASSERT_TRUE(form->OpenPath(demo));
    dialogs->savePaths = {path("no/such/folder/groove.vtx")};
    form->FileSaveAs();
    EXPECT_EQ(doc().GetPath(), demo);
    EXPECT_EQ(drumFile(0), "samples/kick.wav");
    expectEveryDrumLoaded();
}

TEST_F(DocumentFiles, TheTitleMarksAChangedDocumentAndOnlyAChangedOne) {
    const std::string demo = copyDemo("song");
    ASSERT_TRUE(form->OpenPath(demo));
    EXPECT_EQ(form->windowTitle(), "groove - Vantrel");
    // A click on empty canvas, a click on a node, and opening an editor change nothing.
    panel().MouseDown({5, 5, KDMouseButton::Left, ssLeft});
    panel().MouseUp({5, 5, KDMouseButton::Left, ssNone});
    KDPatcherNode* node = nodeOf(doc().FindContraption("Bassline_1"));
    const int x = (node->Left() + node->Right()) / 2, y = (node->Top() + node->Bottom()) / 2;
    panel().MouseDown({x, y, KDMouseButton::Left, ssLeft});
    panel().MouseUp({x, y, KDMouseButton::Left, ssNone});
    panel().MouseDown({x, y, KDMouseButton::Middle, ssMiddle});
    panel().MouseUp({x, y, KDMouseButton::Middle, ssNone});
    form->PatcherPressed(x, y, false);
    form->OpenNodeEditor();
    settle();
    ASSERT_FALSE(TContraptionForm::openForms().empty());
    form->MeterAndClockTimer().timeout({});
    settle();
    EXPECT_FALSE(doc().IsModified());
    EXPECT_EQ(form->windowTitle(), "groove - Vantrel");

    // A real change marks it at once; undoing it back to the saved state clears the marker.
    form->SetTempo(100.0);
    EXPECT_EQ(form->windowTitle(), "*groove - Vantrel");
    form->EditUndo();
    EXPECT_EQ(form->windowTitle(), "groove - Vantrel");
    form->EditRedo();
    form->FileSave();
    EXPECT_EQ(form->windowTitle(), "groove - Vantrel");

    form->FileNew();
    EXPECT_EQ(form->windowTitle(), "Untitled - Vantrel");
    addFromMenu("TestGen", 10, 10);
    EXPECT_EQ(form->windowTitle(), "*Untitled - Vantrel");
}

TEST_F(DocumentFiles, ADocumentDroppedOnTheWindowOpensAfterTheSaveQuestion) {
    const std::string demo = copyDemo("song");
    addFromMenu("TestGen", 10, 10);
    // Anything but one document is refused.
    QMimeData text;
    text.setText("hello");
    QDragEnterEvent refused(QPoint(20, 20), Qt::CopyAction, &text, Qt::LeftButton,
                            Qt::NoModifier);
    QApplication::sendEvent(form.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());

    dialogs->saveAnswers = {FakeDialogs::Answer::Cancel};
    dropFile(*form, demo);
    EXPECT_EQ(dialogs->asked, 1);
    EXPECT_EQ(doc().ContraptionCount(), 1) << "cancelled: the patch stays";

    dialogs->saveAnswers = {FakeDialogs::Answer::No};
    dropFile(*form, demo);
    EXPECT_EQ(doc().GetPath(), demo);
    EXPECT_EQ(form->windowTitle(), "groove - Vantrel");
    EXPECT_NE(doc().FindContraption("Drums_1"), nullptr);
}

// A wave file dropped on a file button is a choice like any other: stored by its short name
// and taken back by Undo.
TEST_F(DocumentFiles, AWaveDroppedOnAFileButtonSetsThatFileThroughUndo) {
    const std::string demo = copyDemo("song");
    ASSERT_TRUE(form->OpenPath(demo));
    VTContraption* drumsC = doc().FindContraption("Drums_1");
    drumsC->showEditor();
    auto* drumsForm = dynamic_cast<TDrumsForm*>(drumsC->formState().editorWindow());
    ASSERT_NE(drumsForm, nullptr);
    dropFile(drumsForm->FileButton(2), path("song/samples/voice.wav"));
    EXPECT_EQ(drumFile(2), "samples/voice.wav") << "below the document's folder";
    EXPECT_EQ(drumsForm->FileButton(2).text(), "samples/voice");
    EXPECT_EQ(drumFile(1), "samples/snare.wav");
    EXPECT_EQ(form->windowTitle(), "*groove - Vantrel");
    form->EditUndo();
    EXPECT_EQ(drumFile(2), "samples/hihat.wav");
    EXPECT_FALSE(doc().IsModified());

    VTContraption* loop = addFromMenu("LoopPlayer", 10, 300);
    ASSERT_NE(loop, nullptr);
    loop->showEditor();
    auto* loopForm = dynamic_cast<TLoopPlayerForm*>(loop->formState().editorWindow());
    ASSERT_NE(loopForm, nullptr);
    dropFile(loopForm->FilePanel().FileButton(), path("song/samples/loop.wav"));
    auto& file = static_cast<SGCStringProperty&>(
        loop->processor().propertyTable().findProperty("File"));
    EXPECT_STREQ(file.text(), "samples/loop.wav");
    EXPECT_EQ(loopForm->FilePanel().Panel().text(), "samples/loop.wav");
    form->EditUndo();
    EXPECT_EQ(file.text() ? std::string(file.text()) : std::string(), "");
}

// Every format the file chooser lists is taken when dropped, by the patcher (the window's own
// check) and by the editors' file buttons alike; other files, and folders named like sound
// files, are not.
TEST_F(DocumentFiles, EverySoundFileTheChooserListsIsTakenWhenDropped) {
    const std::vector<std::string>& extensions = VTSoundFileChooser::extensions();
    for (const char* e : {".wav", ".flac", ".aiff", ".aif", ".ogg"})
        EXPECT_NE(std::find(extensions.begin(), extensions.end(), e), extensions.end()) << e;
    for (const std::string& e : extensions) {
        const std::string file = path("sound" + e);
        write(file, "");
        EXPECT_TRUE(TMainForm::IsSoundFileDrop({QString::fromStdString(file)})) << e;
        const std::string upper = path("LOUD" + QString::fromStdString(e).toUpper().toStdString());
        write(upper, "");
        EXPECT_TRUE(TMainForm::IsSoundFileDrop({QString::fromStdString(upper)})) << upper;
    }
    write(path("notes.txt"), "");
    EXPECT_FALSE(TMainForm::IsSoundFileDrop({QString::fromStdString(path("notes.txt"))}));
    fs::create_directories(path("folder.flac"));
    EXPECT_FALSE(TMainForm::IsSoundFileDrop({QString::fromStdString(path("folder.flac"))}));

    // A FLAC file dropped on a drum row's button is stored and played like a WAV file.
    const std::string demo = copyDemo("song");
    ASSERT_TRUE(form->OpenPath(demo));
    vantrel::test::writeTestSound(path("song/samples/tone.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
                                  1, 48000, 4800);
    VTContraption* drumsC = doc().FindContraption("Drums_1");
    drumsC->showEditor();
    auto* drumsForm = dynamic_cast<TDrumsForm*>(drumsC->formState().editorWindow());
    ASSERT_NE(drumsForm, nullptr);
    dropFile(drumsForm->FileButton(2), path("song/samples/tone.flac"));
    EXPECT_EQ(drumFile(2), "samples/tone.flac");
    expectEveryDrumLoaded();
}

TEST_F(DocumentFiles, TheStatusBarWarnsWhenTheOutputIsTheSilentStandIn) {
    engine.deviceText = "Null Output at 44100 Hz: latency 11.6 ms, 0 xruns";
    form->EnableAudio();
    EXPECT_EQ(form->DevicePanel().text(), QString::fromUtf8("Null Output \u2014 silent"))
        << "shown as audio starts";
    EXPECT_FALSE(form->DevicePanel().styleSheet().isEmpty());
    form->EnableAudio();
    engine.deviceText = "hw:0 at 48000 Hz: latency 8.7 ms, 2 xruns";
    form->EnableAudio();
    EXPECT_EQ(form->DevicePanel().text().toStdString(), engine.deviceText);
    EXPECT_TRUE(form->DevicePanel().styleSheet().isEmpty());
}

}  // namespace
}  // namespace vantrel::test
