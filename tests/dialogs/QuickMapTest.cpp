// SPDX-License-Identifier: GPL-3.0-or-later
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "ModulationFixture.h"
#include "library/effects/VTFlanger.h"
#include "library/generators/VTTestSignalGenerator.h"

namespace vantrel::test {
namespace {

// Unlike the window test's helper, this returns an empty source when the parameter has no
// controller, so a missing mapping reads as VTMidiSource{}.
VTMidiSource sourceOf(VTContraption& c, int index, int which = 0) {
    VTMidiControlClient* client = VTMappedParameter(c, index).source(which);
    return client ? client->getSource() : VTMidiSource{};
}

TEST_F(ModulationTest, QuickMapFromTheEditorMapsTheFirstControllerAndCloses) {
    VTContraption& gen = add("TestGen");
    const int amplitude = indexOf(gen, "Amplitude");
    enableMidi();
    saveAndReopen();
    VTContraption& tone = *doc().ContraptionAt(0);

    // The dialog runs modally, so its state is recorded inside the callback and checked once the
    // popup command returns.
    bool wasLearning = false, wasAutomatic = false;
    int height = 0;
    whileModal([&] {
        TQuickMapMIDIForm& w = dialogs().quickMapForm();
        // On opening, quick-map is already learning for its first group, with the panel as the
        // server's learn target.
        wasLearning = w.panel().learningGroup() == 0 && server.learnTarget() == &w.panel();
        wasAutomatic = w.automaticMode();
        height = w.height();
        // The first controller to move is mapped and, in automatic mode, closes the dialog as
        // accepted.
        send({0xB3, 74, 64});
    });
    popupItem(tone, "Amplitude", "_VTPropPopupQuickmapMIDI");

    TQuickMapMIDIForm& w = dialogs().quickMapForm();
    EXPECT_EQ(w.windowTitle(), "Quick-Map MIDI Controller");
    EXPECT_TRUE(wasLearning);
    EXPECT_TRUE(wasAutomatic);
    // A single-value parameter uses the one-group height.
    EXPECT_EQ(height, TQuickMapMIDIForm::kOneGroupHeight);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // Status 0xB3 gives channel 3. Controller 74 is above 31, so it stays a 7-bit source.
    EXPECT_EQ(sourceOf(tone, amplitude), (VTMidiSource{0xB0, 3, 74}));
    EXPECT_EQ(server.learnTarget(), nullptr);
    // Mapped by quick-map only: the patch must still be saved.
    EXPECT_TRUE(doc().IsModified());

    // The new mapping works at once: 127 reaches 127 × 128 = 16256 of 16383.
    send({0xB3, 74, 127});
    EXPECT_NEAR(static_cast<VTTestSignalGenerator&>(tone.processor()).amplitude.value(),
                16256.0 / 16383.0, 1e-9);
}

TEST_F(ModulationTest, AQuickMapIsAStepOfTheHistory) {
    add("TestGen");
    enableMidi();
    saveAndReopen();
    VTContraption& tone = *doc().ContraptionAt(0);
    // The reopened patch starts with no controller content, so the quick-map is the only change to
    // undo.
    ASSERT_FALSE(tone.controllers().hasContent());
    whileModal([&] { send({0xB3, 74, 64}); });
    popupItem(tone, "Amplitude", "_VTPropPopupQuickmapMIDI");
    ASSERT_TRUE(tone.controllers().hasContent());
    EXPECT_EQ(doc().Edits().History().undoLabel(), "Quick-Map");

    const std::string mapped = doc().WriteText();
    // Undo removes the controller content and returns to the saved state. Redo must give back
    // exactly the text written after the mapping.
    ASSERT_NE(doc().Edits().Undo(), nullptr);
    EXPECT_FALSE(tone.controllers().hasContent());
    EXPECT_FALSE(doc().IsModified()) << "back at the saved patch";
    ASSERT_NE(doc().Edits().Redo(), nullptr);
    EXPECT_EQ(doc().WriteText(), mapped);
}

TEST_F(ModulationTest, QuickMapOfARangeLearnsTheCentreThenTheWidth) {
    VTContraption& flanger = add("Flanger");
    const int range = indexOf(flanger, "FrequencyRange");
    enableMidi();

    bool widthWaited = false;
    int height = 0;
    whileModal([&] {
        TQuickMapMIDIForm& w = dialogs().quickMapForm();
        height = w.height();
        // Controller 80 is taken as the centre.
        send({0xB0, 80, 10});
        // The same controller moving on is not taken for the width.
        send({0xB0, 80, 11});
        // Between the two sources, the form stays open with no group learning and the second-learn
        // timer running.
        widthWaited =
            w.isVisible() && w.secondLearnTimer().isActive() && w.panel().learningGroup() == -1;
        // Waiting past the delay lets the timer start learning for the width, so controller 81
        // becomes the width source.
        QTest::qWait(TQuickMapMIDIForm::kSecondLearnDelayMs + 150);
        send({0xB0, 81, 10});
    });
    dialogs().quickMapMidi(flanger, range, flanger.processor().propertyTable().info(range));

    // A range parameter uses the taller two-group height.
    EXPECT_EQ(height, TQuickMapMIDIForm::kTwoGroupsHeight);
    EXPECT_TRUE(widthWaited);
    EXPECT_FALSE(dialogs().quickMapForm().isVisible());
    EXPECT_EQ(sourceOf(flanger, range, 0), (VTMidiSource{0xB0, 0, 80}));
    EXPECT_EQ(sourceOf(flanger, range, 1), (VTMidiSource{0xB0, 0, 81}));
}

TEST_F(ModulationTest, PressingAQuickMapButtonByHandEndsAutomaticMode) {
    VTContraption& gen = add("TestGen");
    const int frequency = indexOf(gen, "Frequency");
    enableMidi();

    bool stayedOpen = false;
    whileModal([&] {
        TQuickMapMIDIForm& w = dialogs().quickMapForm();
        // Automatic mode starts learning at once, so the first click releases the button and the
        // second presses it again by hand. That ends automatic mode, so the learned controller no
        // longer closes the dialog.
        w.panel().group(0).quickMapButton().click();  // release
        w.panel().group(0).quickMapButton().click();  // press again by hand
        send({0xB0, 70, 1});
        stayedOpen = w.isVisible() && !w.automaticMode();
        // Hand edits apply at once; Cancel keeps them.
        w.panel().group(0).channelList().setCurrentIndex(6);
        w.cancelButton().click();
    });
    dialogs().quickMapMidi(gen, frequency, gen.processor().propertyTable().info(frequency));

    EXPECT_TRUE(stayedOpen);
    // The channel set by hand, entry 6, replaced the learned channel 0 and outlived Cancel.
    EXPECT_EQ(sourceOf(gen, frequency), (VTMidiSource{0xB0, 6, 70}));
    EXPECT_EQ(server.learnTarget(), nullptr);
}

TEST_F(ModulationTest, WithMidiControllersOffQuickMapOnlyShowsTheSource) {
    VTContraption& gen = add("TestGen");
    const int frequency = indexOf(gen, "Frequency");
    bool learning = true, buttonEnabled = true;
    whileModal([&] {
        TQuickMapMIDIForm& w = dialogs().quickMapForm();
        // With MIDI off, the dialog neither enters automatic mode nor registers a learn target,
        // and its button is disabled.
        learning = w.automaticMode() || server.learnTarget() != nullptr;
        buttonEnabled = w.panel().group(0).quickMapButton().isEnabled();
        w.okButton().click();
    });
    dialogs().quickMapMidi(gen, frequency, gen.processor().propertyTable().info(frequency));
    EXPECT_FALSE(learning);
    EXPECT_FALSE(buttonEnabled);
    EXPECT_FALSE(dialogs().quickMapForm().isVisible());
    // Opening it made the controller, without a source.
    EXPECT_NE(gen.controllers().existingController(frequency), nullptr);
    EXPECT_EQ(sourceOf(gen, frequency), VTMidiSource{});
}

TEST_F(ModulationTest, TheMenusQuickMapFollowsTheModulationWindowsSelection) {
    VTContraption& gen = add("TestGen");
    windows->ShowQuickMap();  // nothing chosen yet: nothing opens
    EXPECT_EQ(dialogs().existingQuickMapForm(), nullptr);

    const int amplitude = indexOf(gen, "Amplitude");
    dialogs().setupModulation(gen, amplitude);
    enableMidi();
    modulation().panel().updateLearnAvailability();
    // The modulation panel starts learning before the quick-map opens, to check that the learn
    // request is taken over.
    modulation().panel().group(0).quickMapButton().click();
    // The callback is registered first and runs once ShowQuickMap brings up the dialog for the
    // window's selected parameter.
    whileModal([&] { send({0xB0, 75, 1}); });
    windows->ShowQuickMap();
    EXPECT_EQ(sourceOf(gen, amplitude), (VTMidiSource{0xB0, 0, 75}));
    // The modulation window gave its learn request over to the quick-map.
    EXPECT_EQ(modulation().panel().learningGroup(), -1);
    EXPECT_FALSE(modulation().panel().group(0).quickMapButton().isChecked());
    // The modulation window shows what quick-map learned once it is looked at again.
    modulation().rebuildTree();
    EXPECT_EQ(modulation().panel().group(0).shownSource(), (VTMidiSource{0xB0, 0, 75}));
}

}  // namespace
}  // namespace vantrel::test
