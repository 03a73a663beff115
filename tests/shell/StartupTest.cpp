// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <memory>

#include "ShellFixture.h"
#include "app/shell/VTAboutBox.h"
#include "app/gui/TMainForm.h"
#include "app/shell/VTMainFormWindow.h"
#include "app/shell/VTHelpWindow.h"
#include "app/shell/VTSplashWindow.h"
#include "app/shell/VTStartup.h"
#include "app/shell/VTStartupMainWindow.h"
#include "audio/VTRealTimeEngine.h"
#include "contraptions/VTContraption.h"
#include "document/KDMessageDocumentDialogs.h"
#include "document/VTDocument.h"
#include "library/generators/VTTestSignalGenerator.h"
#include "platform/VTMemorySettingsStore.h"
#include "platform/VTSettingsKeys.h"
#include "platform/audio/KDAudioSystem.h"
#include "platform/audio/KDNullBackend.h"
#include "platform/audio/KDSimulatedAudio.h"
#include "platform/midi/KDSimulatedMidiDriver.h"
#include "support/RecordingMessageBox.h"
#include "wave/VTSharedSoundFilePaths.h"

namespace {

using vantrel::test::RecordingHelpViewer;
using vantrel::test::TempFolder;

// Linear search of the document's registered makers by name; returns -1 when none matches.
int makerIndex(const VTDocument& doc, const std::string& name) {
    for (int i = 0; i < doc.MakerCount(); ++i)
        if (doc.GetMakerInfo(i)->name == name) return i;
    return -1;
}

// A test tone wired to the main output, saved as a document.
std::string writeTonePatch(const TempFolder& folder) {
    const std::string path = (folder.path() / "tone.vtx").string();
    // The document is built in memory with its own app data and message dialogs, then written to
    // the test folder as tone.vtx.
    auto doc = VTDocument::Create(std::make_unique<VTDocAppData>(),
                                  std::make_unique<KDMessageDocumentDialogs>());
    VTContraption* tone = doc->AddContraption(makerIndex(*doc, "TestGen"));
    VTContraption* out = doc->AddContraption(makerIndex(*doc, "SoundOut"));
    // EXPECT rather than ASSERT, so the path is still returned and the calling test reports its
    // own failures.
    EXPECT_TRUE(tone && out);
    // The cast relies on the "TestGen" maker's processor being a VTTestSignalGenerator; 0.5 is
    // well above the 0.01 threshold that soundsWithin checks.
    if (tone) static_cast<VTTestSignalGenerator&>(tone->processor()).amplitude.setValue(0.5);
    EXPECT_TRUE(doc->Connect(tone, 0, out, 0));
    // Output 0 goes to both inputs of the sound output, so both channels carry the tone.
    EXPECT_TRUE(doc->Connect(tone, 0, out, 1));
    EXPECT_TRUE(doc->WriteFile(path));
    return path;
}

// Start-ups on the given devices, with the main window, no splash and no welcome.
class Startup : public ::testing::Test {
protected:
    Startup() {
        // The null backend gives every start-up in these tests an output that can open without a
        // sound card.
        audio.AddBackend(std::make_unique<KDNullBackend>());
    }

    VTStartup::Options options(std::vector<std::string> args) {
        VTStartup::Options o;
        o.arguments = std::move(args);
        // The program name is prepended, as in argv, so the rest are the user's arguments.
        o.arguments.insert(o.arguments.begin(), "vantrel");
        o.settings = &settings;
        o.audio = &audio;
        o.midi = &midi;
        o.helpDirectory = VANTREL_HELP_DIR;
        o.programFile = "/opt/vantrel/bin/vantrel";
        // Document-type registration writes below dataHome, so it is kept inside the per-test
        // folder.
        o.dataHome = (folder.path() / "data").string();
        // A negative time means no splash, and offerWelcome false suppresses the welcome, so
        // start() leads straight to the main window.
        o.splashMs = -1;
        o.offerWelcome = false;
        return o;
    }

    static VTStartup::MainWindowMaker mainForm() { return VTMainFormWindow::maker(); }

    static TMainForm& form(VTStartup& s) {
        // The cast is valid only because every test starts with mainForm(), whose windows are
        // VTMainFormWindow.
        return static_cast<VTMainFormWindow&>(*s.mainWindow()).form();
    }
    static VTDocument& document(VTStartup& s) { return *form(s).Document(); }

    // The test tone reaches the output meters once audio really runs.
    static bool soundsWithin(VTRealTimeEngine& engine, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        // qWait keeps processing events while polling the meter every 20 ms, and returns true as
        // soon as channel 0 of output 0 goes above 0.01, or false once the limit passes.
        while (std::chrono::steady_clock::now() < end) {
            QTest::qWait(20);
            if (engine.OutputMeter(0, 0) > 0.01f) return true;
        }
        return false;
    }

    // Members are destroyed in reverse order, so the message-box recorder goes first and the
    // folder last, after everything that could still write into it.
    TempFolder folder;
    VTMemorySettingsStore settings;
    KDAudioSystem audio;
    KDSimulatedMidiDriver midi{{}};
    vantrel::test::RecordingMessageBox box;
};

// Opening the patch with /startdacs should start audio on the null output and leave the clock
// stopped.
TEST_F(Startup, DocumentWithStartDacsOpensAndPlaysOnTheNullOutput) {
    const std::string patch = writeTonePatch(folder);
    VTStartup startup(options({"/startdacs", patch}));
    startup.start(mainForm());
    VTDocument& doc = document(startup);
    ASSERT_TRUE(doc.GetPath().has_value());
    EXPECT_EQ(*doc.GetPath(), std::filesystem::canonical(patch).string());
    EXPECT_EQ(doc.ContraptionCount(), 2);
    EXPECT_TRUE(startup.engine().IsAudioRunning());
    EXPECT_FALSE(doc.IsPlaying()) << "the clock runs only with /startclock";
    // OutDevice(0) is an index into the stream's device names; the chosen output must be the null
    // backend's.
    EXPECT_EQ(startup.engine().WaveStream().OutputDeviceNames()[startup.engine().OutDevice(0)],
              "Null Output");
    EXPECT_TRUE(soundsWithin(startup.engine(), std::chrono::seconds(3)));
    EXPECT_TRUE(startup.mainWindow()->window().isVisible());
    EXPECT_TRUE(box.messages.empty());
    startup.shutDown();
}

TEST_F(Startup, SwitchesDoNothingWithoutDacsOrWithoutADocument) {
    const std::string patch = writeTonePatch(folder);
    {
        // With a document but without /startdacs, /STARTCLOCK starts neither audio nor the clock.
        VTStartup startup(options({patch, "/STARTCLOCK"}));
        startup.start(mainForm());
        EXPECT_EQ(document(startup).ContraptionCount(), 2);
        EXPECT_FALSE(startup.engine().IsAudioRunning());
        EXPECT_FALSE(document(startup).IsPlaying());
    }
    {
        // Without a document, the switches alone start nothing.
        VTStartup startup(options({"/startdacs", "/startclock"}));
        startup.start(mainForm());
        EXPECT_FALSE(document(startup).GetPath().has_value());
        EXPECT_FALSE(startup.engine().IsAudioRunning());
    }
    {
        VTStartup startup(options({"/startdacs", "/startclock", patch}));
        startup.start(mainForm());
        EXPECT_TRUE(startup.engine().IsAudioRunning());
        EXPECT_TRUE(document(startup).IsPlaying());
    }
    EXPECT_TRUE(box.messages.empty());
}

TEST_F(Startup, BadArgumentIsReportedBeforeTheWindowAndStopsTheReading) {
    const std::string patch = writeTonePatch(folder);
    // The error at "--bogus" stops the reading, so the patch after it is never opened and no audio
    // starts, even though /STARTDACS came first.
    VTStartup startup(options({"/STARTDACS", "--bogus", patch}));
    startup.start(mainForm());
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(box.messages[0].text, "Bad command line parameter number 2: \"--bogus\"");
    EXPECT_EQ(box.messages[0].caption, "Vantrel Command Line Error");
    EXPECT_FALSE(document(startup).GetPath().has_value());
    EXPECT_FALSE(startup.engine().IsAudioRunning());
}

TEST_F(Startup, AnOutputThatCannotOpenGivesWayToTheNullOutputForThisRunOnly) {
    KDSimulatedAudio sim;
    // A simulated output device that fails with "device busy", so the engine cannot open the
    // stored card.
    sim.AddDevice(KDAudioDirection::Output, {"Busy card", 2, true, 0xFFFFFFFFu, 4, "device busy"});
    KDAudioSystem withCard(sim);
    withCard.AddBackend(sim);
    // The null backend is added after the simulated one, as the fallback.
    withCard.AddBackend(std::make_unique<KDNullBackend>());
    const std::string patch = writeTonePatch(folder);
    auto o = options({"/startdacs", patch});
    o.audio = &withCard;
    {
        VTStartup startup(std::move(o));
        startup.start(mainForm());
        // The start-up falls back to the null output, still plays the tone, and shows no box.
        EXPECT_TRUE(startup.playsOnNullOutput());
        EXPECT_TRUE(startup.engine().IsAudioRunning());
        EXPECT_TRUE(soundsWithin(startup.engine(), std::chrono::seconds(3)));
        EXPECT_TRUE(box.messages.empty());
    }
    // The user's choice, the card, is what the engine stored.
    EXPECT_EQ(settings.readInteger(VTSettingsKeys::WaveStream, "OutDevice0"), 1);
    EXPECT_EQ(settings.readString(VTSettingsKeys::WaveStream, "OutDeviceName0"), "Busy card");
}

TEST_F(Startup, ServicesComeUpAndShutDownStoresWhatTheNextStartReads) {
    // The sound-file search paths are shared by the whole program, so they are cleared before and
    // after this test to keep other tests unaffected.
    sharedSoundFilePaths().setSearchPaths({});
    VTStartup startup(options({}));
    startup.start(mainForm());
    // The help window is the program's viewer, with its pages.
    EXPECT_EQ(VTHelpViewer::current(), &startup.help());
    // Topic 2000 opens the page "2000.html" in the start-up's help window.
    VTHelpViewer::show(2000);
    EXPECT_EQ(startup.help().currentPage(), "2000.html");
    // First start: maximised.
    EXPECT_TRUE(startup.mainWindow()->window().windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "data" / "applications"))
        << "the document type is registered below the data folder";
    ASSERT_NE(startup.about(), nullptr);

    sharedSoundFilePaths().setSearchPaths({"/srv/samples/"});
    // The window is restored from maximised before its geometry is set, so shutDown stores a width
    // of 700 with Maximized false.
    startup.mainWindow()->window().showNormal();
    startup.mainWindow()->window().setGeometry(30, 40, 700, 500);
    startup.shutDown();
    EXPECT_EQ(VTHelpViewer::current(), nullptr);
    EXPECT_TRUE(settings.keyExists(VTSettingsKeys::MainWindow));
    EXPECT_EQ(settings.readInteger(VTSettingsKeys::MainWindow, "Width"), 700);
    EXPECT_EQ(settings.readBool(VTSettingsKeys::MainWindow, "Maximized"), false);
    EXPECT_TRUE(settings.keyExists(VTSettingsKeys::SFPaths));
    EXPECT_TRUE(settings.keyExists(VTSettingsKeys::WaveStream)) << "the engine stored its settings";

    sharedSoundFilePaths().setSearchPaths({});
    // A second start-up over the same settings store must read back what shutDown wrote: the
    // search paths, the window size and not maximised.
    VTStartup again(options({}));
    again.start(mainForm());
    EXPECT_EQ(sharedSoundFilePaths().searchPaths(), std::vector<std::string>{"/srv/samples/"});
    EXPECT_FALSE(again.mainWindow()->window().windowState() & Qt::WindowMaximized);
    EXPECT_EQ(again.mainWindow()->window().geometry().width(), 700);
    again.shutDown();
    sharedSoundFilePaths().setSearchPaths({});
}

TEST_F(Startup, ARegistrationThatCannotBeWrittenIsSilent) {
    auto o = options({});
    // A folder below /proc cannot be written, so registration fails; the window must still appear
    // without any message box.
    o.dataHome = "/proc/no-such-data-folder";
    VTStartup startup(std::move(o));
    startup.start(mainForm());
    EXPECT_TRUE(startup.mainWindow()->window().isVisible());
    EXPECT_TRUE(box.messages.empty());
}

TEST_F(Startup, SplashLastsItsTimeThenTheWelcomeIsOfferedOnce) {
    auto o = options({});
    // A 50 ms splash with the welcome enabled; the welcome dialog appears only after the splash
    // has finished.
    o.splashMs = 50;
    o.offerWelcome = true;
    RecordingHelpViewer* help = nullptr;
    VTStartup startup(std::move(o));
    startup.start(mainForm());
    ASSERT_NE(startup.splash(), nullptr);
    EXPECT_TRUE(startup.splash()->isVisible());
    // The start-up installed its help window; a recorder over it sees what Yes opens.
    help = new RecordingHelpViewer;
    bool offered = false;
    vantrel::test::answerNextDialog([&](QDialog& d) {
        offered = true;
        EXPECT_EQ(d.windowTitle(), "Welcome to Vantrel");
        d.accept();
    });
    // Waits up to 3 seconds, processing events, until the welcome dialog has been answered.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!offered && std::chrono::steady_clock::now() < end) QTest::qWait(10);
    EXPECT_TRUE(offered);
    // Once the splash has finished, the start-up no longer holds it.
    EXPECT_EQ(startup.splash(), nullptr);
    EXPECT_EQ(help->topics, std::vector<int>{2000});
    delete help;
}

TEST_F(Startup, TheAboutCommandShowsTheAboutBox) {
    VTStartup startup(options({}));
    startup.start(mainForm());
    bool shown = false;
    // The answer is queued before the action is triggered, because the about box runs modally and
    // would otherwise block the test.
    vantrel::test::answerNextDialog([&](QDialog& d) {
        shown = d.windowTitle() == "About Vantrel";
        d.accept();
    });
    // The action is looked up by its menu text, including the "&" of its shortcut.
    QAction* about = form(startup).MenuAction("&About Vantrel");
    ASSERT_NE(about, nullptr);
    about->trigger();
    EXPECT_TRUE(shown);
}

}  // namespace
