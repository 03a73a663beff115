// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window under Qt's offscreen platform with a simulated engine, an in-memory settings
// store, document dialogs answered from the test and a recording message box.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "../support/QtTestEnvironment.h"
#include "../support/RecordingMessageBox.h"
#include "app/gui/BraskDocDialogs.h"
#include "app/gui/TMainForm.h"
#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTContraptionMaker.h"
#include "document/KDDocumentDialogs.h"
#include "document/VTDocument.h"
#include "library/plugins/PluginFolder.h"
#include "makers/VTMakerTable.h"
#include "platform/KDTextClipboard.h"
#include "platform/VTMemorySettingsStore.h"
#include "ui/KDPatcherConnection.h"
#include "ui/KDPatcherNode.h"
#include "ui/KDPatcherPanel.h"
#include "ui/qt/KDQtPatcherWidget.h"

namespace vantrel::test {

// An engine without devices: audio runs when the test says so.
class FakeEngine : public VTMainEngine {
public:
    // The context pointer is only stored; nothing in this fake reads it.
    void SetSignalContext(SGDynSigContext* c) override { context = c; }
    // Every attempt is counted before the failure check, so a failed start still raises starts;
    // with failStart set it throws failText and running stays false.
    void StartAudio() override {
        ++starts;
        if (failStart) throw std::runtime_error(failText);
        running = true;
    }
    void StopAudio() override { running = false; }
    bool IsAudioRunning() const override { return running; }
    void UpdateDeviceUse() override { ++deviceUpdates; }
    MeterSnapshot CurrentMeterSnapshot() override { return snapshot; }
    std::string CpuLoadText() const override { return cpuText; }
    // The device text is empty while audio is stopped, so it only appears after a StartAudio that
    // did not throw.
    std::string DeviceStatusText() const override { return running ? deviceText : std::string(); }
    std::string MissingDevicesText() const override { return missingText; }
    // The overload flag is reported once and cleared: after a test sets overload = true, the first
    // call returns true and the next returns false.
    bool TakeOverloadIndicator() override { return std::exchange(overload, false); }
    bool MidiControllersEnabled() const override { return midiOn; }
    bool CanEnableMidiControllers() const override { return canMidi; }
    // Enabling ignores canMidi (and chase sync ignores canChase), so the Can flags change only
    // what the CanEnable queries report.
    void EnableMidiControllers() override { midiOn = true; }
    void DisableMidiControllers() override { midiOn = false; }
    bool ChaseSyncEnabled() const override { return chaseOn; }
    bool CanEnableChaseSync() const override { return canChase; }
    void EnableChaseSync() override { chaseOn = true; }
    void DisableChaseSync() override { chaseOn = false; }

    SGDynSigContext* context = nullptr;
    bool running = false;
    bool failStart = false;
    std::string failText = "The device is unplugged.";
    int starts = 0;
    int deviceUpdates = 0;
    MeterSnapshot snapshot;
    std::string cpuText = "CPU Load: 12.50";
    std::string deviceText = "JACK at 48000 Hz: latency 8.7 ms, 2 xruns";
    std::string missingText;
    bool overload = false;
    bool midiOn = false, canMidi = false, chaseOn = false, canChase = false;
};

// The document's questions answered from queues; an empty queue answers Cancel / none.
class FakeDialogs : public KDDocumentDialogs {
public:
    enum class Answer { Yes, No, Cancel };

    // Each call takes one queued answer: Yes returns true with cancelled false, No returns false
    // with cancelled false, and Cancel or an empty queue returns false with cancelled true; asked
    // counts every call either way.
    bool AskSaveChanges(bool& cancelled) override {
        ++asked;
        Answer a = Answer::Cancel;
        if (!saveAnswers.empty()) {
            a = saveAnswers.front();
            saveAnswers.pop_front();
        }
        cancelled = a == Answer::Cancel;
        return a == Answer::Yes;
    }
    // Revert has no queue: every call gives the same answer until a test changes revert.
    bool ConfirmRevert() override { return revert; }
    std::optional<std::string> GetOpenPath() override {
        ++openDialogs;
        return take(openPaths);
    }
    // The suggested path is ignored; the answer comes only from savePaths.
    std::optional<std::string> GetSavePath(const std::optional<std::string>&) override {
        ++saveDialogs;
        return take(savePaths);
    }

    std::deque<Answer> saveAnswers;
    std::deque<std::optional<std::string>> openPaths;
    std::deque<std::optional<std::string>> savePaths;
    bool revert = true;
    int asked = 0, openDialogs = 0, saveDialogs = 0;

private:
    // An empty queue and a queued std::nullopt give the same result, so both read to the window as
    // a dialog that returned no path.
    static std::optional<std::string> take(std::deque<std::optional<std::string>>& q) {
        if (q.empty()) return std::nullopt;
        auto v = q.front();
        q.pop_front();
        return v;
    }
};

class MainFormTest : public ::testing::Test {
protected:
    // Every file path the fixture hands out lies inside this temporary directory, so a test stops
    // here when the directory could not be created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The window is destroyed first, then the shared clipboard is emptied, so text copied in one
    // test never reaches the next.
    void TearDown() override {
        form.reset();
        KDTextClipboard::current().setText("");
    }

    // The window, shown at its first size.
    TMainForm& make(bool show = true) {
        // Ownership of the dialogs moves into the options and then the window; the raw pointer
        // kept here is only valid while form lives, and each make() replaces it.
        auto d = std::make_unique<FakeDialogs>();
        dialogs = d.get();
        TMainForm::Options options;
        options.dialogs = std::move(d);
        if (!scanPlugins) {
            options.plugins = &plugins;
            options.lv2Plugins = &lv2Plugins;
        }
        options.volumeCommand = volumeCommand;
        // The window holds the fixture's engine and settings; they are declared before form, so
        // they are destroyed after it.
        form = std::make_unique<TMainForm>(engine, settings, std::move(options));
        if (show) {
            form->show();
            // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a
            // function that returns void.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
            settle();
        }
        return *form;
    }
    // Lets layouts and posted events run.
    static void settle() {
        // Each pass handles the events queued so far; repeating it lets events posted while
        // handling one pass run in the next.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    VTDocument& doc() { return *form->Document(); }
    KDPatcherPanel& panel() { return form->Patcher(); }

    // An unknown maker name gives -1 rather than throwing.
    static int makerIndex(const std::string& name) {
        VTContraptionMaker* m = VTContraptionFactory::instance().findMaker(name);
        return m ? m->index() : -1;
    }

    std::string path(const std::string& name) const {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    static void write(const std::string& file, const std::string& text) {
        // Binary mode on both sides keeps the bytes exact, so a file written with write reads back
        // unchanged through read.
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        // The whole file is copied into the string; a file that cannot be opened reads as an empty
        // string.
        s << in.rdbuf();
        return s.str();
    }

    // A contraption from the "New" menu at a point, as a right press there and the item.
    VTContraption* addFromMenu(const std::string& maker, int x, int y) {
        // The right press at (x, y) is what gives the new contraption its place; the popup it
        // opens is hidden at once and the menu item triggered directly.
        form->PatcherPressed(x, y, true);
        form->PatcherPopup().hide();
        QAction* item = form->MakerAction(makerIndex(maker));
        if (!item) return nullptr;
        const int before = doc().ContraptionCount();
        item->trigger();
        // An unchanged count returns nullptr, so a maker that added nothing is never confused with
        // the last contraption already in the document.
        if (doc().ContraptionCount() == before) return nullptr;
        return doc().ContraptionAt(doc().ContraptionCount() - 1);
    }
    static KDPatcherNode* nodeOf(VTContraption* c) { return static_cast<KDPatcherNode*>(c->node); }

    // A wire dragged from an outlet to an inlet through the patcher's mouse events.
    void drag(KDPatcherNode* from, int outlet, KDPatcherNode* to, int inlet) {
        // Outlets are hit 2 pixels above the node's bottom and inlets 2 below its top, 6 pixels in
        // from the left plus one port pitch per index; for outlet 1 on a node with Left 40, x = 40
        // + 6 + kPortPitch.
        const int sx = from->Left() + 6 + KDPatcherNode::kPortPitch * outlet;
        const int sy = from->Bottom() - 2;
        const int dx = to->Left() + 6 + KDPatcherNode::kPortPitch * inlet;
        const int dy = to->Top() + 2;
        panel().MouseDown({sx, sy, KDMouseButton::Left, ssLeft});
        // A move to the midpoint first makes the panel see a drag in progress before the pointer
        // reaches the inlet.
        panel().MouseMove({(sx + dx) / 2, (sy + dy) / 2, KDMouseButton::None, ssLeft});
        panel().MouseMove({dx, dy, KDMouseButton::None, ssLeft});
        panel().MouseUp({dx, dy, KDMouseButton::Left, ssNone});
    }
    void focusPatcher() {
        // Keyboard focus goes to the patcher's viewport, and settling lets the focus change be
        // handled before the test goes on.
        form->PatcherWidget().Viewport()->setFocus();
        settle();
    }

    QTemporaryDir dir;
    FakeEngine engine;
    VTMemorySettingsStore settings;
    RecordingMessageBox box;
    // The plug-in trees the window is given; with scanPlugins it finds the installed ones.
    PluginFolder plugins;
    PluginFolder lv2Plugins;
    bool scanPlugins = false;
    // An empty command is present but empty, which differs from std::nullopt; with it the Volume
    // Control item is disabled.
    std::optional<std::vector<std::string>> volumeCommand = std::vector<std::string>{};
    // Not owned: it points into the dialogs held by form and is replaced by each make().
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<TMainForm> form;
};

}  // namespace vantrel::test
