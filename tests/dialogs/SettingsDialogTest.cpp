// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog over the real engine on simulated devices: what it shows, what Apply, OK,
// Cancel and the close box do to the engine, and the stored settings it leads to.
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "SettingsFixture.h"
#include "app/dialogs/settings/VTChannelNote.h"
#include "signal/SGDynSigContext.h"
#include "signal/SGWorkerPool.h"

namespace vantrel::test {
namespace {

using Devices = std::array<int, 8>;

// VTChannelNote gives the text added after a row's device name. Rows on the same device receive
// its channel pairs in order, wrapping round when they outnumber the pairs, and a pair given to
// more than one row is starred. With four channels, rows 0 to 2 on device 2 get 1:2, 3:4 and 1:2
// again, so only 1:2 is starred. A device with a single pair shows no numbers, only a star when
// rows share it.
TEST(ChannelNoteTest, MarksTheChannelPairsEachRowGetsAndThoseShared) {
    struct Case {
        Devices devices;
        int channels;
        std::vector<std::string> notes;  // rows 0, 1, ...
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, 2, {""}},
        {{1, 0, 0, 0, 0, 0, 0, 0}, 2, {""}},
        {{1, 1, 0, 0, 0, 0, 0, 0}, 2, {"  (*)", "  (*)"}},
        {{2, 0, 0, 0, 0, 0, 0, 0}, 4, {"   (1:2)"}},
        {{2, 2, 0, 0, 0, 0, 0, 0}, 4, {"   (1:2)", "   (3:4)"}},
        {{2, 2, 2, 0, 0, 0, 0, 0}, 4, {"   (1:2*)", "   (3:4)", "   (1:2*)"}},
        {{2, 2, 2, 2, 0, 0, 0, 0}, 4, {"   (1:2*)", "   (3:4*)", "   (1:2*)", "   (3:4*)"}},
        {{2, 2, 2, 2, 0, 0, 0, 0}, 6, {"   (1:2*)", "   (3:4)", "   (5:6)", "   (1:2*)"}},
        // Rows on other devices do not count; a device with no channels has no pairs.
        {{2, 1, 2, 0, 0, 0, 0, 0}, 4, {"   (1:2)", "", "   (3:4)"}},
        {{3, 0, 0, 0, 0, 0, 0, 0}, 0, {""}},
    };
    for (const Case& c : cases) {
        for (int row = 0; row < static_cast<int>(c.notes.size()); ++row) {
            // The cases give device 1 two channels; every other row takes the case's count.
            const int channels = c.devices[row] == 1 ? 2 : c.channels;
            EXPECT_EQ(VTChannelNote(c.devices, row, channels), c.notes[row])
                << "row " << row << " with " << c.channels << " channels";
        }
    }
}

// Both labels truncate rather than round, and the total is taken from the unrounded buffer time.
// So 16384 gives 92 ms, yet four of them give 371, not 4 × 92 = 368.
TEST(DevicePageTest, LatencyLabelsTruncateTheBufferAndTotalDurations) {
    struct Case {
        int size, count;
        const char* buffer;
        const char* total;
    };
    const Case cases[] = {
        {16384, 4, "( 92 ms )", "( Total latency = 371 ms )"},
        {2048, 2, "( 11 ms )", "( Total latency = 23 ms )"},
        {65536, 8, "( 371 ms )", "( Total latency = 2972 ms )"},
        // Short buffers show their tenths.
        {1024, 2, "( 5.8 ms )", "( Total latency = 11 ms )"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TDevicePage::BufferText(c.size).toStdString(), c.buffer);
        EXPECT_EQ(TDevicePage::LatencyText(c.size, c.count).toStdString(), c.total);
    }
}

TEST_F(SettingsTest, OpeningShowsTheEnginesCurrentSettings) {
    KDWaveStream& stream = engine->WaveStream();
    // Every row is cleared first, so rows not set below show (None) and carry no channel note.
    for (int i = 0; i < 8; ++i) {
        engine->SetOutDevice(i, 0);
        engine->SetInDevice(i, 0);
    }
    engine->SetOutDevice(0, kSpeakers);
    engine->SetOutDevice(1, kQuad);
    engine->SetOutDevice(7, kNullOut);
    engine->SetInDevice(2, kLineIn);
    stream.SetOutputBufferSize(16384);
    stream.SetOutputBufferCount(4);
    stream.SetInputBufferSize(32768);
    stream.SetInputBufferCount(7);
    stream.SetOverdrive(false);
    engine->MidiInputs().SetMidiDevices(-1, 1);
    sharedSoundFilePaths().setSearchPaths({"/srv/samples/", "/home/me/loops/"});

    TSettingsForm& d = Dialog();
    // A page other than the first is selected before opening, to check that FormShow goes back to
    // the first page.
    d.Pages().setCurrentIndex(3);
    d.FormShow();

    EXPECT_EQ(d.windowTitle().toStdString(), "Vantrel Settings");
    EXPECT_EQ(d.Pages().currentIndex(), 0) << "opens on \"Audio Output\"";
    ASSERT_EQ(d.Pages().count(), 4);
    EXPECT_EQ(d.Pages().tabText(0).toStdString(), "Audio Output");
    EXPECT_EQ(d.Pages().tabText(1).toStdString(), "Audio Input");
    EXPECT_EQ(d.Pages().tabText(2).toStdString(), "MIDI && Sync");
    EXPECT_EQ(d.Pages().tabText(3).toStdString(), "Directories");
    EXPECT_FALSE(d.ApplyButton().isEnabled());

    const TDeviceGrid& out = d.OutputPage().Grid();
    // Column 0 names the row and column 1 its device, each with a leading space. A device's
    // channel note follows its name, as for Quad.
    EXPECT_EQ(out.CellText(0, 0).toStdString(), " SoundOut");
    EXPECT_EQ(out.CellText(7, 0).toStdString(), " AuxOut7");
    EXPECT_EQ(out.CellText(0, 1).toStdString(), " Speakers");
    EXPECT_EQ(out.CellText(1, 1).toStdString(), " Quad   (1:2)");
    EXPECT_EQ(out.CellText(2, 1).toStdString(), " (None)");
    EXPECT_EQ(out.CellText(7, 1).toStdString(), " Null Output");
    const TDeviceGrid& in = d.InputPage().Grid();
    EXPECT_EQ(in.CellText(0, 0).toStdString(), " SoundIn");
    EXPECT_EQ(in.CellText(3, 0).toStdString(), " AuxIn3");
    EXPECT_EQ(in.CellText(2, 1).toStdString(), " Line In");

    // The floating lists hold every device of the direction, "(None)" first.
    QStringList outNames, inNames;
    for (int i = 0; i < out.DeviceList().count(); ++i) outNames << out.DeviceList().itemText(i);
    for (int i = 0; i < in.DeviceList().count(); ++i) inNames << in.DeviceList().itemText(i);
    EXPECT_EQ(outNames, (QStringList{"(None)", "Speakers", "Quad", "Broken", "Null Output"}));
    EXPECT_EQ(inNames, (QStringList{"(None)", "Microphone", "Line In", "Null Input"}));

    // The size lists show a quarter of the stored size: 16384 appears as 4096, and 32768 as 8192.
    EXPECT_EQ(d.OutputPage().SizeList().currentText().toStdString(), "4096");
    EXPECT_EQ(d.OutputPage().CountList().currentText().toStdString(), "4");
    EXPECT_EQ(d.OutputPage().BufferLabel().text().toStdString(), "( 92 ms )");
    EXPECT_EQ(d.OutputPage().LatencyLabel().text().toStdString(), "( Total latency = 371 ms )");
    EXPECT_EQ(d.InputPage().SizeList().currentText().toStdString(), "8192");
    EXPECT_EQ(d.InputPage().CountList().currentText().toStdString(), "7");
    EXPECT_EQ(d.InputPage().OverdriveBox(), nullptr) << "input has no Overdrive";
    EXPECT_FALSE(d.OutputPage().OverdriveBox()->isChecked());

    // SetMidiDevices takes the controllers device, then the sync device, with -1 for none. The
    // lists put (None) first, so device 1 is the second entry, Clock Box.
    EXPECT_EQ(d.ControllersList().currentText().toStdString(), "(None)");
    EXPECT_EQ(d.SyncList().currentText().toStdString(), "Clock Box");
    // There are three entries: (None) and the two devices known at start.
    EXPECT_EQ(d.ControllersList().count(), 3);

    ASSERT_EQ(d.DirectoryList().count(), 2);
    EXPECT_EQ(d.DirectoryList().item(1)->text().toStdString(), "/home/me/loops/");
    EXPECT_TRUE(d.DirectoryNote().isReadOnly());
    EXPECT_EQ(d.DirectoryNote().toPlainText().toStdString(),
              "Soundfiles referenced within Vantrel documents are stored in "
              "relative form if they are contained within directories or sub-directories "
              "of either: the directory the Vantrel document is contained in, the "
              "directories listed above, or the Vantrel application directory. "
              "Files are also searched for in that order.");
}

// A stored size with no matching entry leaves the list unselected, yet the label is still worked
// out from the stored 5000. Apply then keeps both sizes as they were and changes only the count.
TEST_F(SettingsTest, ABufferSizeNoEntryMatchesSelectsNoneAndIsKeptByApply) {
    engine->WaveStream().SetOutputBufferSize(5000);
    engine->WaveStream().SetInputBufferSize(6000);
    TSettingsForm& d = Dialog();
    d.FormShow();
    EXPECT_EQ(d.OutputPage().SizeList().currentIndex(), -1);
    EXPECT_EQ(d.OutputPage().BufferLabel().text().toStdString(), "( 28 ms )");
    SelectText(d.OutputPage().CountList(), "3");
    d.ApplyButton().click();
    EXPECT_EQ(engine->WaveStream().OutputBufferSize(), 5000);
    EXPECT_EQ(engine->WaveStream().InputBufferSize(), 6000);
    EXPECT_EQ(engine->WaveStream().OutputBufferCount(), 3);
    EXPECT_TRUE(box.messages.empty());
}

TEST_F(SettingsTest, NothingReachesTheEngineUntilApplyThenEverythingDoes) {
    engine->MidiInputs().SetMidiDevices(0, -1);
    TSettingsForm& d = Dialog();
    d.FormShow();
    // Rows 0 and 3 both take Quad, so they receive its pairs in turn, 1:2 and 3:4.
    Choose(d.OutputPage(), 0, kQuad);
    Choose(d.OutputPage(), 3, kQuad);
    Choose(d.InputPage(), 5, kMicrophone);
    SelectText(d.OutputPage().SizeList(), "2048");
    SelectText(d.OutputPage().CountList(), "3");
    SelectText(d.InputPage().SizeList(), "16384");
    SelectText(d.InputPage().CountList(), "8");
    d.OutputPage().OverdriveBox()->setChecked(!engine->WaveStream().Overdrive());
    SelectText(d.ControllersList(), "Clock Box");
    SelectText(d.SyncList(), "Keys");

    EXPECT_EQ(d.OutputPage().Grid().CellText(0, 1).toStdString(), " Quad   (1:2)");
    EXPECT_EQ(d.OutputPage().Grid().CellText(3, 1).toStdString(), " Quad   (3:4)");
    // The listed 2048 is stored as 8192, and three such buffers give 139 ms.
    EXPECT_EQ(d.OutputPage().LatencyLabel().text().toStdString(), "( Total latency = 139 ms )");
    // Until Apply, the engine keeps its old devices and MIDI choice.
    EXPECT_NE(engine->OutDevice(0), kQuad);
    EXPECT_EQ(engine->MidiInputs().ControllersDevice(), 0);
    const bool overdrive = d.OutputPage().OverdriveBox()->isChecked();

    d.ApplyButton().click();
    EXPECT_FALSE(d.ApplyButton().isEnabled());
    KDWaveStream& stream = engine->WaveStream();
    EXPECT_EQ(engine->OutDevice(0), kQuad);
    EXPECT_EQ(engine->OutDevice(3), kQuad);
    EXPECT_EQ(engine->InDevice(5), kMicrophone);
    // Applied sizes are four times the listed ones: 2048 becomes 8192, and 16384 becomes 65536.
    EXPECT_EQ(stream.OutputBufferSize(), 8192);
    EXPECT_EQ(stream.OutputBufferCount(), 3);
    EXPECT_EQ(stream.InputBufferSize(), 65536);
    EXPECT_EQ(stream.InputBufferCount(), 8);
    EXPECT_EQ(stream.Overdrive(), overdrive);
    // Clock Box is controllers device 1 and Keys is sync device 0, each one below its list entry.
    EXPECT_EQ(engine->MidiInputs().ControllersDevice(), 1);
    EXPECT_EQ(engine->MidiInputs().SyncInDevice(), 0);
    EXPECT_TRUE(box.messages.empty());
}

TEST_F(SettingsTest, EveryChangeEnablesApplyAndOpeningDisablesIt) {
    TSettingsForm& d = Dialog();
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"output device", [&] { Choose(d.OutputPage(), 2, kSpeakers); }},
        {"input device", [&] { Choose(d.InputPage(), 1, kLineIn); }},
        {"output size", [&] { SelectText(d.OutputPage().SizeList(), "512"); }},
        {"output count", [&] { SelectText(d.OutputPage().CountList(), "5"); }},
        {"input size", [&] { SelectText(d.InputPage().SizeList(), "16384"); }},
        {"input count", [&] { SelectText(d.InputPage().CountList(), "8"); }},
        {"overdrive", [&] { d.OutputPage().OverdriveBox()->toggle(); }},
        {"controllers", [&] { d.ControllersList().setCurrentIndex(0); }},
        {"sync", [&] { d.SyncList().setCurrentIndex(2); }},
        {"remove", [&] {
             d.DirectoryList().setCurrentRow(0);
             d.RemoveButton().click();
         }},
        {"move down", [&] {
             d.DirectoryList().setCurrentRow(0);
             d.DownButton().click();
         }},
    };
    for (const auto& [name, change] : changes) {
        // Each round resets the directories to two entries and reopens, which turns Apply off
        // again, so each change is tested alone.
        sharedSoundFilePaths().setSearchPaths({"/a/", "/b/"});
        d.FormShow();
        ASSERT_FALSE(d.ApplyButton().isEnabled()) << name;
        change();
        EXPECT_TRUE(d.ApplyButton().isEnabled()) << name;
    }
    // Choosing what a row already has, or removing with nothing selected, is no change.
    d.FormShow();
    Choose(d.OutputPage(), 0, engine->OutDevice(0));
    d.DirectoryList().clearSelection();
    d.DirectoryList().setCurrentRow(-1);
    d.RemoveButton().click();
    EXPECT_FALSE(d.ApplyButton().isEnabled());
    EXPECT_EQ(d.DirectoryList().count(), 2);
}

TEST_F(SettingsTest, AnInputBufferSmallerThanTheOutputIsRaisedWithAWarning) {
    TSettingsForm& d = Dialog();
    d.FormShow();
    SelectText(d.OutputPage().SizeList(), "4096");
    SelectText(d.InputPage().SizeList(), "1024");
    SelectText(d.ControllersList(), "Clock Box");
    // The listed input size 1024 (stored 4096) is under the output's listed 4096 (stored 16384),
    // which Apply refuses.
    d.ApplyButton().click();

    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(box.messages[0].caption, "Invalid Audio Input Buffer Size");
    EXPECT_EQ(box.messages[0].text,
              "You have selected an invalid Audio Input buffer size.\n"
              "The Audio Input buffer size must be greater than or equal to the Audio Output "
              "buffer size.\n"
              "The Audio Input buffer size has been reset to the Audio Output buffer size.");
    EXPECT_EQ(box.messages[0].icon, VTMessageIcon::Warning);
    // The input list is reset to the output's entry, and both sides store 16384.
    EXPECT_EQ(d.InputPage().SizeList().currentText().toStdString(), "4096");
    EXPECT_EQ(engine->WaveStream().InputBufferSize(), 16384);
    EXPECT_EQ(engine->WaveStream().OutputBufferSize(), 16384);
    EXPECT_EQ(engine->MidiInputs().ControllersDevice(), 1) << "the rest of Apply goes on";
}

TEST_F(SettingsTest, OkAppliesAndClosesCancelAndTheCloseBoxChangeNothing) {
    const int before = engine->OutDevice(4);
    const int countBefore = engine->WaveStream().OutputBufferCount();
    // WhileOpen runs the callback while the dialog is open. Cancel hides the dialog and drops its
    // edits.
    WhileOpen([&](TSettingsForm& d) {
        Choose(d.OutputPage(), 4, kQuad);
        SelectText(d.OutputPage().CountList(), "6");
        d.CancelButton().click();
        EXPECT_FALSE(d.isVisible());
    });
    WhileOpen([&](TSettingsForm& d) {
        // Reopening shows the engine's value for row 4, not the edit Cancel gave up; the close box
        // then drops its own change the same way.
        EXPECT_EQ(d.OutputPage().Grid().GetChoices()[4], before) << "the copy was dropped";
        Choose(d.OutputPage(), 4, kQuad);
        d.close();
    });
    EXPECT_EQ(engine->OutDevice(4), before);
    EXPECT_EQ(engine->WaveStream().OutputBufferCount(), countBefore);

    WhileOpen([&](TSettingsForm& d) {
        Choose(d.OutputPage(), 4, kQuad);
        SelectText(d.OutputPage().CountList(), "6");
        d.OkButton().click();
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(engine->OutDevice(4), kQuad);
    EXPECT_EQ(engine->WaveStream().OutputBufferCount(), 6);

    // OK with nothing changed writes nothing: a value set elsewhere meanwhile survives.
    WhileOpen([&](TSettingsForm& d) {
        engine->SetOutDevice(4, kSpeakers);
        d.OkButton().click();
    });
    EXPECT_EQ(engine->OutDevice(4), kSpeakers);
    EXPECT_TRUE(box.messages.empty());
}

TEST_F(SettingsTest, ApplyWhileAudioRunsRestartsItOnTheNewDevices) {
    ASSERT_NE(AddFromMenu("SoundOut"), nullptr);
    engine->SetOutDevice(0, kSpeakers);
    ASSERT_TRUE(engine->StartAudio());
    TSettingsForm& d = Dialog();
    d.FormShow();
    Choose(d.OutputPage(), 0, kQuad);
    SelectText(d.OutputPage().SizeList(), "1024");
    SelectText(d.InputPage().SizeList(), "1024");
    d.ApplyButton().click();

    EXPECT_TRUE(engine->IsAudioRunning());
    // The output mapping gives the stream slot that row 0 now plays through. The restarted stream
    // must use Quad there, with the listed 1024 stored as 4096.
    const int slot = engine->OutputMapping().slot[0];
    ASSERT_GE(slot, 0);
    EXPECT_EQ(engine->WaveStream().OutputDevices(slot), kQuad);
    EXPECT_EQ(engine->WaveStream().OutputBufferSize(), 4096);
    EXPECT_TRUE(box.messages.empty());
    engine->StopAudio();
}

TEST_F(SettingsTest, ADeviceThatWillNotStartSaysWhyAndTheRestIsStillApplied) {
    ASSERT_NE(AddFromMenu("SoundOut"), nullptr);
    engine->SetOutDevice(0, kSpeakers);
    ASSERT_TRUE(engine->StartAudio());
    // One OK combines a device that fails to start with sync, directory and device changes, so the
    // failure can be seen not to stop the rest.
    WhileOpen([&](TSettingsForm& d) {
        Choose(d.OutputPage(), 0, kBroken);
        SelectText(d.SyncList(), "(None)");
        sharedSoundFilePaths().setSearchPaths({});
        AddDirectory(d, QDir::tempPath(), true);
        d.OkButton().click();
    });
    // The failure stops audio, unchecks the menu's audio item and reports the device's own reason
    // with a stop icon, while the broken device stays chosen.
    EXPECT_FALSE(engine->IsAudioRunning());
    EXPECT_FALSE(form->MenuAction("Enable &Audio")->isChecked());
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_NE(box.messages[0].text.find("device unplugged"), std::string::npos)
        << box.messages[0].text;
    EXPECT_EQ(box.messages[0].icon, VTMessageIcon::Stop);
    EXPECT_EQ(engine->OutDevice(0), kBroken);
    EXPECT_EQ(engine->MidiInputs().SyncInDevice(), -1);
    EXPECT_EQ(sharedSoundFilePaths().searchPaths().size(), 1u);
}

TEST_F(SettingsTest, SearchDirectoriesAreEditedAndKept) {
    QTemporaryDir samples, loops;
    const QString a = QDir::cleanPath(samples.path());
    const QString b = QDir::cleanPath(loops.path());
    sharedSoundFilePaths().setSearchPaths({"/old/"});
    TSettingsForm& d = Dialog();
    d.FormShow();
    // The last argument accepts or cancels the chooser. The cancelled add of b leaves the list
    // unchanged, so only the two accepted adds join /old/.
    AddDirectory(d, a, true);
    AddDirectory(d, b, false);
    EXPECT_EQ(d.DirectoryChooser().windowTitle().toStdString(), "Select A Directory...");
    AddDirectory(d, b, true);
    ASSERT_EQ(d.DirectoryList().count(), 3);
    EXPECT_EQ(d.DirectoryList().item(1)->text(), a + "/") << "a directory ends in a separator";
    // Directory edits stay in the dialog until Apply.
    EXPECT_EQ(sharedSoundFilePaths().searchPaths(), std::vector<std::string>{"/old/"});

    d.DirectoryList().setCurrentRow(2);
    // Row 2 (b) moves up over a, then row 0, /old/, is removed, leaving b then a.
    d.UpButton().click();  // b before a
    d.DirectoryList().setCurrentRow(0);
    d.RemoveButton().click();
    d.ApplyButton().click();
    const std::vector<std::string> expected{(b + "/").toStdString(), (a + "/").toStdString()};
    EXPECT_EQ(sharedSoundFilePaths().searchPaths(), expected);

    // Reopening reads the applied paths back in their new order.
    d.FormShow();
    ASSERT_EQ(d.DirectoryList().count(), 2);
    EXPECT_EQ(d.DirectoryList().item(0)->text(), b + "/");
}

TEST_F(SettingsTest, TheDirectoryChooserWalksTheTreeAndListsVolumes) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("inner/deeper"));
    TDirectorySelectionForm chooser;
    // The volume list starts with the root.
    EXPECT_GE(chooser.DriveList().count(), 1);
    EXPECT_EQ(chooser.DriveList().itemText(0).toStdString(), "/");
    chooser.SetPath(root.path());
    // A fresh directory lists .. and its one subdirectory. Activating a row enters it, .. goes
    // back up, and the label follows the path.
    ASSERT_EQ(chooser.DirectoryList().count(), 2);
    EXPECT_EQ(chooser.DirectoryList().item(0)->text().toStdString(), "..");
    Q_EMIT chooser.DirectoryList().itemActivated(chooser.DirectoryList().item(1));
    EXPECT_EQ(chooser.Path(), QDir::cleanPath(root.path() + "/inner"));
    EXPECT_EQ(chooser.PathLabel().text(), chooser.Path());
    Q_EMIT chooser.DirectoryList().itemActivated(chooser.DirectoryList().item(0));
    EXPECT_EQ(chooser.Path(), QDir::cleanPath(root.path()));
    // A path that does not exist is refused, and the previous path is kept.
    chooser.SetPath(root.path() + "/no such directory");
    EXPECT_EQ(chooser.Path(), QDir::cleanPath(root.path())) << "a missing directory is refused";
}

TEST_F(SettingsTest, AppliedSettingsAreStoredAtTheEndAndReadByTheNextEngine) {
    TSettingsForm& d = Dialog();
    d.FormShow();
    Choose(d.OutputPage(), 2, kQuad);
    Choose(d.InputPage(), 6, kNullIn);
    SelectText(d.OutputPage().SizeList(), "1024");
    SelectText(d.OutputPage().CountList(), "6");
    SelectText(d.InputPage().SizeList(), "2048");
    SelectText(d.InputPage().CountList(), "2");
    d.OutputPage().OverdriveBox()->setChecked(false);
    SelectText(d.ControllersList(), "Clock Box");
    SelectText(d.SyncList(), "(None)");
    d.ApplyButton().click();

    // The new engine reads the stored settings, so every value applied above must come back, with
    // sizes again four times the listed ones.
    RestartEngineOnly();
    EXPECT_EQ(engine->OutDevice(2), kQuad);
    EXPECT_EQ(engine->InDevice(6), kNullIn);
    EXPECT_EQ(engine->WaveStream().OutputBufferSize(), 4096);
    EXPECT_EQ(engine->WaveStream().OutputBufferCount(), 6);
    EXPECT_EQ(engine->WaveStream().InputBufferSize(), 8192);
    EXPECT_EQ(engine->WaveStream().InputBufferCount(), 2);
    EXPECT_FALSE(engine->WaveStream().Overdrive());
    EXPECT_EQ(engine->MidiInputs().ControllersDevice(), 1);
    EXPECT_EQ(engine->MidiInputs().SyncInDevice(), -1);

    // The new engine's values are what the dialog shows next.
    TSettingsForm& again = Dialog();
    again.FormShow();
    EXPECT_EQ(again.OutputPage().CountList().currentText().toStdString(), "6");
    EXPECT_EQ(again.InputPage().SizeList().currentText().toStdString(), "2048");
    EXPECT_EQ(again.ControllersList().currentText().toStdString(), "Clock Box");
}

// "Processing threads" starts at one fewer than the cores, reaches the running patch at Apply,
// and is stored only while it differs from that default.
TEST_F(SettingsTest, ProcessingThreadsReachThePatchAndAreStoredOnlyWhenChosen) {
    const int fallback = SGWorkerPool::defaultThreadCount();
    // chosen is 3 unless the default is already 3, so it differs from the default in either case.
    const int chosen = fallback == 3 ? 2 : 3;
    SGDynSigContext own;
    SGDynSigContext* previous = engine->SignalContext();
    // The engine's own context is used when it has one, otherwise a local one; the previous
    // pointer is put back before the restart.
    SGDynSigContext& context = previous ? *previous : own;
    engine->SetSignalContext(&context);
    EXPECT_EQ(context.threadCount(), fallback);
    TSettingsForm& d = Dialog();
    d.FormShow();
    EXPECT_EQ(d.ThreadsBox().value(), fallback);
    EXPECT_EQ(d.ThreadsBox().minimum(), 1);
    EXPECT_EQ(d.ThreadsBox().maximum(), 8);
    d.ThreadsBox().setValue(chosen);
    EXPECT_TRUE(d.ApplyButton().isEnabled());
    // Changing the box alone leaves the running context untouched until Apply.
    EXPECT_EQ(context.threadCount(), fallback);
    d.ApplyButton().click();
    EXPECT_EQ(context.threadCount(), chosen);
    engine->SetSignalContext(previous);

    RestartEngineOnly();
    EXPECT_EQ(engine->ProcessingThreads(), chosen);
    EXPECT_EQ(engineSettings.readInteger("WaveStream", "ProcessingThreads"), chosen);
    // Going back to the default and restarting removes the stored key rather than storing the
    // default.
    engine->SetProcessingThreads(fallback);
    RestartEngineOnly();
    EXPECT_FALSE(engineSettings.valueExists("WaveStream", "ProcessingThreads"));
    EXPECT_EQ(engine->ProcessingThreads(), fallback);
}

TEST_F(SettingsTest, StoredBufferCountsOutsideTwoToEightBecomeFour) {
    // 6 lies within 2 to 8 and is kept, while 12 and 1 fall outside and are read as 4. A dialog
    // built on that engine shows the same value.
    for (const auto& [stored, expected] : {std::pair{6, 6}, {12, 4}, {1, 4}}) {
        RestartEngineOnly(
            [&] { engineSettings.writeInteger("WaveStream", "OutputBufferCount", stored); });
        EXPECT_EQ(engine->WaveStream().OutputBufferCount(), expected) << stored;
        TSettingsForm d(*engine);
        d.FormShow();
        EXPECT_EQ(d.OutputPage().CountList().currentText().toInt(), expected) << stored;
    }
}

TEST_F(SettingsTest, TheControlMenuFollowsTheChosenMidiDevices) {
    // Enable MIDI Controllers needs a controllers device, and Chase Sync needs a sync device. Each
    // OK below changes the lists and checks both items.
    QAction* controllers = form->MenuAction("Enable &MIDI Controllers");
    QAction* chase = form->MenuAction("&Chase Sync");
    ASSERT_NE(controllers, nullptr);
    ASSERT_NE(chase, nullptr);
    WhileOpen([&](TSettingsForm& d) {
        SelectText(d.ControllersList(), "(None)");
        SelectText(d.SyncList(), "(None)");
        d.OkButton().click();
    });
    EXPECT_FALSE(controllers->isEnabled());
    EXPECT_FALSE(chase->isEnabled());

    WhileOpen([&](TSettingsForm& d) {
        SelectText(d.ControllersList(), "Keys");
        d.OkButton().click();
    });
    EXPECT_TRUE(controllers->isEnabled());
    EXPECT_FALSE(chase->isEnabled());

    WhileOpen([&](TSettingsForm& d) {
        SelectText(d.SyncList(), "Clock Box");
        d.OkButton().click();
    });
    EXPECT_TRUE(chase->isEnabled());
}

TEST_F(SettingsTest, OpenMidiInputsReopenOnTheNewDevice) {
    engine->MidiInputs().SetMidiDevices(0, -1);
    engine->MidiInputs().EnableMidiControllers();
    // With controllers on, the Keys port is open. Apply must close it and open Clock Box while
    // controllers stay enabled; they are disabled again at the end.
    ASSERT_EQ(midi.openPorts("Keys"), 1);
    TSettingsForm& d = Dialog();
    d.FormShow();
    SelectText(d.ControllersList(), "Clock Box");
    d.ApplyButton().click();
    EXPECT_EQ(midi.openPorts("Keys"), 0);
    EXPECT_EQ(midi.openPorts("Clock Box"), 1);
    EXPECT_TRUE(engine->MidiInputs().MidiControllersEnabled());
    engine->MidiInputs().DisableMidiControllers();
}

TEST_F(SettingsTest, OpeningListsMidiDevicesPluggedInSinceTheStartKeepingTheChoices) {
    engine->MidiInputs().SetMidiDevices(1, -1);  // controllers from "Clock Box", no sync input
    // Pads is added after the engine started. Opening the dialog must list it without changing the
    // current choices or enabling Apply.
    midi.addDevice("Pads");
    TSettingsForm& d = Dialog();
    d.FormShow();
    ASSERT_EQ(d.ControllersList().count(), 4);  // "(None)" and three devices
    EXPECT_EQ(d.ControllersList().itemText(3).toStdString(), "Pads");
    EXPECT_EQ(d.ControllersList().currentText().toStdString(), "Clock Box");
    // Sync device -1 shows as entry 0, (None).
    EXPECT_EQ(d.SyncList().currentIndex(), 0);
    EXPECT_FALSE(d.ApplyButton().isEnabled());
}

TEST_F(SettingsTest, HelpOpensTheSettingsTopic) {
    // The viewer records each opened topic. Help is not a settings change, so Apply stays off.
    RecordingHelpViewer viewer;
    TSettingsForm& d = Dialog();
    d.FormShow();
    EXPECT_EQ(d.HelpButton().text().toStdString(), "&Help");
    d.HelpButton().click();
    EXPECT_EQ(viewer.topics, std::vector<int>{TSettingsForm::kHelpTopic});
    EXPECT_FALSE(d.ApplyButton().isEnabled());
}

}  // namespace
}  // namespace vantrel::test
