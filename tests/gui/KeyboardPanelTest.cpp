// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard panel plays the selected contraption's note inlet: mouse and computer keys in,
// note-ons and note-offs out at the next live block, note-offs when the selection moves away or
// the panel closes, and nothing of it in the document.
#include <QLabel>
#include <algorithm>
#include <vector>

#include "GuiFixture.h"
#include "app/gui/TKeyboardPanel.h"
#include "control/VTKeyboardPlayer.h"
#include "signal/SGLiveThread.h"
#include "support/NoteKinds.h"

namespace vantrel::test {
namespace {

class KeyboardPanel : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        registerNoteKinds();
        make();
        first = form->AddContraptionAt(makerIndex("NoteRecorder"), {20, 20});
        second = form->AddContraptionAt(makerIndex("NoteRecorder"), {120, 20});
        ASSERT_TRUE(first && second);
        form->MenuAction("&Keyboard")->trigger();
        settle();
    }
    TKeyboardPanel& keyboard() { return form->KeyboardPanel(); }
    QWidget& keys() { return keyboard().KeyboardWidget(); }
    void select(VTContraption* c) {
        panel().ClearSelection();
        if (c) panel().AddToSelection(nodeOf(c));
        settle();
    }
    // One block as the live audio thread runs it, and what each recorder got in it.
    void liveBlock() {
        SGLiveThread::Scope live;
        doc().Context().processBlock();
    }
    struct Heard {
        int status, note, velocity;
        bool operator==(const Heard&) const = default;
    };
    static std::vector<Heard> heard(VTContraption* c) {
        std::vector<Heard> out;
        for (const SGNoteEvent& e : static_cast<NoteRecorder&>(c->processor()).received()) {
            EXPECT_EQ(e.frame, 0) << "the keyboard plays at the start of the block";
            out.push_back({e.bytes[0], e.bytes[1], e.bytes[2]});
        }
        return out;
    }
    // A point on a key, `fraction` of the way down a white key.
    QPoint onKey(int key, double fraction = 0.9) {
        const KDRect r = keyboard().Keyboard().KeyRect(key);
        return {(r.left + r.right) / 2, r.top + int((r.bottom - r.top) * fraction)};
    }
    // Keys through the window, as typed: shortcuts first, then the focused widget.
    void press(Qt::Key key) { QTest::keyPress(form->windowHandle(), key); }
    void release(Qt::Key key) { QTest::keyRelease(form->windowHandle(), key); }
    void focusKeys() {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        keys().setFocus();
        settle();
        ASSERT_TRUE(keys().hasFocus());
    }

    VTContraption* first = nullptr;
    VTContraption* second = nullptr;
};

TEST_F(KeyboardPanel, TheViewMenuShowsItAndItSaysWhatItPlays) {
    EXPECT_TRUE(keyboard().isVisible());
    form->UpdateViewMenu();
    EXPECT_TRUE(form->MenuAction("&Keyboard")->isChecked());
    select(nullptr);
    EXPECT_EQ(keyboard().Caption().text(), "Select a contraption with a note inlet to play it");
    select(first);
    EXPECT_EQ(keyboard().Caption().text(), "Plays " + QString::fromStdString(first->name()) +
                                               " (audio is off: nothing is heard)");
    engine.running = true;
    form->UpdateTransportControls();
    EXPECT_EQ(keyboard().Caption().text(), "Plays " + QString::fromStdString(first->name()));
    // A new name shows at once.
    ASSERT_TRUE(form->RenameContraption(*first, "Lead_7"));
    EXPECT_EQ(keyboard().Caption().text(), "Plays Lead_7");

    // The menu item again hides it, and a hidden panel plays nothing.
    form->MenuAction("&Keyboard")->trigger();
    settle();
    EXPECT_FALSE(keyboard().isVisible());
    EXPECT_EQ(keyboard().Player()->Target(), nullptr);
}

TEST_F(KeyboardPanel, AMousePressPlaysTheSelectedContraptionAndAReleaseEndsTheNote) {
    select(first);
    const QPoint low = onKey(60, 0.9);
    QTest::mousePress(&keys(), Qt::LeftButton, {}, low);
    liveBlock();
    const auto on = heard(first);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].status, 0x90);
    EXPECT_EQ(on[0].note, 60);
    EXPECT_GT(on[0].velocity, 100) << "near the key's front: played hard";
    EXPECT_TRUE(keyboard().Keyboard().IsSounding(60));
    QTest::mouseRelease(&keys(), Qt::LeftButton, {}, low);
    liveBlock();
    EXPECT_EQ(heard(first), (std::vector<Heard>{{0x80, 60, 0}}));
    EXPECT_FALSE(keyboard().Keyboard().IsSounding(60));
    EXPECT_TRUE(heard(second).empty());

    // Near the top of a key: softly.
    QTest::mousePress(&keys(), Qt::LeftButton, {}, onKey(62, 0.1));
    liveBlock();
    ASSERT_EQ(heard(first).size(), 1u);
    EXPECT_LT(heard(first)[0].velocity, 50);
    QTest::mouseRelease(&keys(), Qt::LeftButton, {}, onKey(62, 0.1));
}

TEST_F(KeyboardPanel, ChangingTheSelectionEndsTheHeldNoteAtTheContraptionThatPlayedIt) {
    select(first);
    QTest::mousePress(&keys(), Qt::LeftButton, {}, onKey(64));
    liveBlock();
    ASSERT_EQ(heard(first).size(), 1u);
    select(second);
    EXPECT_EQ(keyboard().Player()->Target(), second);
    liveBlock();
    EXPECT_EQ(heard(first), (std::vector<Heard>{{0x80, 64, 0}}));
    EXPECT_TRUE(heard(second).empty());
    // The release after it ends nothing more anywhere.
    QTest::mouseRelease(&keys(), Qt::LeftButton, {}, onKey(64));
    liveBlock();
    EXPECT_TRUE(heard(first).empty());
    EXPECT_TRUE(heard(second).empty());
}

TEST_F(KeyboardPanel, ClosingThePanelEndsTheHeldNotes) {
    select(first);
    focusKeys();
    press(Qt::Key_A);
    liveBlock();
    ASSERT_EQ(heard(first).size(), 1u);
    keyboard().close();
    settle();
    liveBlock();
    EXPECT_EQ(heard(first), (std::vector<Heard>{{0x80, 60, 0}}));
}

TEST_F(KeyboardPanel, ComputerKeysPlayWhileTheKeyboardHasTheFocus) {
    select(first);
    focusKeys();
    // A white key, a black key, then an octave down.
    press(Qt::Key_A);
    press(Qt::Key_W);
    liveBlock();
    EXPECT_EQ(heard(first), (std::vector<Heard>{{0x90, 60, TKeyboardPanel::kKeyVelocity},
                                                {0x90, 61, TKeyboardPanel::kKeyVelocity}}));
    EXPECT_TRUE(keyboard().Keyboard().IsSounding(61));
    press(Qt::Key_Z);
    release(Qt::Key_A);  // ends the note it started, not the one an octave down
    press(Qt::Key_S);
    liveBlock();
    EXPECT_EQ(heard(first),
              (std::vector<Heard>{{0x80, 60, 0}, {0x90, 50, TKeyboardPanel::kKeyVelocity}}));
    // Losing the focus ends what is held.
    form->PatcherWidget().Viewport()->setFocus();
    settle();
    liveBlock();
    auto ended = heard(first);
    std::sort(ended.begin(), ended.end(), [](Heard a, Heard b) { return a.note < b.note; });
    EXPECT_EQ(ended, (std::vector<Heard>{{0x80, 50, 0}, {0x80, 61, 0}}));
    // The patcher keeps its keys: typing there plays nothing.
    press(Qt::Key_D);
    release(Qt::Key_D);
    liveBlock();
    EXPECT_TRUE(heard(first).empty());
}

TEST_F(KeyboardPanel, NothingOfItIsWrittenInTheDocument) {
    const std::string before = path("before.vtx"), after = path("after.vtx");
    dialogs->savePaths.push_back(before);
    form->FileSaveAs();
    select(first);
    focusKeys();
    press(Qt::Key_A);
    dialogs->savePaths.push_back(after);
    form->FileSaveAs();
    EXPECT_EQ(read(before), read(after));
    EXPECT_EQ(first->noteConnectionCount(), 1) << "the keyboard is connected meanwhile";
    // Nor on the patcher.
    EXPECT_EQ(panel().ConnectionCount(), 0);
    form->RebuildPatcher();
    EXPECT_EQ(panel().ConnectionCount(), 0);
}

}  // namespace
}  // namespace vantrel::test

namespace vantrel::test {
namespace {

// The picture of note cables beside signal wires, with the keyboard panel playing a held key
// into the selected contraption; written beside the test program (and kept in docs/).
TEST_F(KeyboardPanel, SavesAPictureOfNoteCablesAndThePanel) {
    form->resize(900, 560);
    VTContraption* midiIn = form->AddContraptionAt(makerIndex("MidiIn"), {20, 16});
    VTContraption* shift = form->AddContraptionAt(makerIndex("NoteShift"), {100, 90});
    VTContraption* gen = form->AddContraptionAt(makerIndex("TestGen"), {330, 16});
    VTContraption* out = form->AddContraptionAt(makerIndex("SoundOut"), {330, 170});
    ASSERT_TRUE(midiIn && shift && gen && out);
    ASSERT_TRUE(doc().Edits().ConnectNotes(midiIn, 0, shift, 0));
    ASSERT_TRUE(doc().Edits().ConnectNotes(shift, 0, first, 0));
    ASSERT_TRUE(doc().Edits().ConnectNotes(shift, 0, second, 0));
    ASSERT_TRUE(doc().Edits().ConnectNotes(midiIn, 0, first, 0));
    ASSERT_TRUE(doc().Edits().Connect(gen, 0, out, 0));
    ASSERT_TRUE(doc().Edits().Connect(gen, 0, out, 1));
    first->setNodePosition(20, 170);
    second->setNodePosition(170, 170);
    form->RebuildPatcher();
    focusPatcher();
    select(first);
    focusKeys();
    press(Qt::Key_D);
    press(Qt::Key_G);
    settle();
    const QString file = QStringLiteral(VANTREL_SCREENSHOT_DIR "/keyboard-panel.png");
    ASSERT_TRUE(form->grab().save(file));
    EXPECT_GT(QFileInfo(file).size(), 0);
    release(Qt::Key_D);
    release(Qt::Key_G);
}

}  // namespace
}  // namespace vantrel::test
