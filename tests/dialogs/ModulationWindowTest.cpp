// SPDX-License-Identifier: GPL-3.0-or-later
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "ModulationFixture.h"
#include "app/dialogs/modulation/VTMidiSourceChoice.h"
#include "contraptions/VTContraptionFactory.h"
#include "control/VTMidiPropertyController.h"
#include "library/effects/VTFlanger.h"
#include "library/generators/VTTestSignalGenerator.h"
#include "params/SGPropertyUnits.h"

namespace vantrel::test {
namespace {

// Returns the control client in slot which of the mapped parameter; slot 1 is a range parameter's
// width source, as the range test uses it. Callers use it only after the window has made the
// parameter's controller.
VTMidiControlClient& sourceOf(VTContraption& c, int index, int which = 0) {
    VTMidiControlClient* client = VTMappedParameter(c, index).source(which);
    EXPECT_NE(client, nullptr);
    return *client;
}

// Lists the column-0 texts of a top-level item's children in tree order, so a contraption's whole
// parameter list can be compared in one expectation.
QStringList childNames(QTreeWidgetItem* top) {
    QStringList names;
    for (int k = 0; k < top->childCount(); ++k) names << top->child(k)->text(0);
    return names;
}

// Picks a source in a group by hand: type entry, channel entry, then number.
void choose(VTMidiSourceGroup& group, int typeEntry, int channelEntry, int number) {
    group.typeList().setCurrentIndex(typeEntry);
    group.channelList().setCurrentIndex(channelEntry);
    group.numberField().setValue(number);
}

// withType keeps the channel and picks a number the new type allows: 7-bit (0xB0) up to 97, 14-bit
// (0xF0) up to 31, the other types none. Going from 7-bit to 14-bit, a number of 32 or more is
// taken as the second half of a pair, so 40 becomes 40 − 32 = 8. For 74, 74 − 32 = 42 is still
// over 31, so it falls to 0. A number already in range, like 20, stays.
TEST(MidiSourceChoice, ChangingTheTypeKeepsTheChannelAndAdaptsTheNumber) {
    struct Case {
        VTMidiSource before;
        std::uint8_t type;
        VTMidiSource after;
    };
    const Case cases[] = {
        {{0xB0, 3, 74}, 0xB0, {0xB0, 3, 74}},  // 7-bit keeps its controller
        {{0xB0, 3, 40}, 0xF0, {0xF0, 3, 8}},   // the pair's first controller
        {{0xB0, 3, 20}, 0xF0, {0xF0, 3, 20}},
        {{0xB0, 3, 74}, 0xF0, {0xF0, 3, 0}},  // still above 31 after the pair
        {{0xF0, 5, 9}, 0xB0, {0xB0, 5, 9}},
        {{0xB0, 5, 9}, 0xC0, {0xC0, 5, 0}},  // no number for the other types
        {{0xB0, 5, 9}, 0xE0, {0xE0, 5, 0}},
        {{0xE0, 5, 0}, 0, {0, 5, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VTMidiSourceChoice::withType(c.before, c.type), c.after)
            << int(c.before.type) << " " << c.before.number << " -> " << int(c.type);
    EXPECT_EQ(VTMidiSourceChoice::numberMaximum(0xB0), 97);
    EXPECT_EQ(VTMidiSourceChoice::numberMaximum(0xF0), 31);
    EXPECT_EQ(VTMidiSourceChoice::numberMaximum(0xC0), 0);
    // A key carries type | channel in its high byte and the number in its low byte. For example,
    // ((0xB0 | 2) << 8) + 74 = 0xB24A decodes to type 0xB0, channel 2, number 74. Types without a
    // number leave the low byte 0.
    EXPECT_EQ(VTMidiSourceChoice::fromKey(((0xB0 | 2) << 8) + 74), (VTMidiSource{0xB0, 2, 74}));
    EXPECT_EQ(VTMidiSourceChoice::fromKey(((0xF0 | 15) << 8) + 10), (VTMidiSource{0xF0, 15, 10}));
    EXPECT_EQ(VTMidiSourceChoice::fromKey((0xE0 | 4) << 8), (VTMidiSource{0xE0, 4, 0}));
}

TEST_F(ModulationTest, TheEditorsSetupItemOpensTheWindowWithThatParameterSelected) {
    VTContraption& gen = add("TestGen");
    VTContraption& flanger = add("Flanger");
    // Opens the window the way a user does, through the Frequency entry's popup command in the
    // generator's editor.
    popupItem(gen, "Frequency", "_VTPropPopupMapModulation");

    TConfigAutomationForm& w = modulation();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "Parameter Modulation");
    EXPECT_EQ(w.tabs().tabText(1), "MIDI Range");
    // There is one top-level item per contraption, in the order they were added.
    ASSERT_EQ(w.tree().topLevelItemCount(), 2);
    QTreeWidgetItem* genItem = w.tree().topLevelItem(0);
    QTreeWidgetItem* flangerItem = w.tree().topLevelItem(1);
    EXPECT_EQ(genItem->text(0).toStdString(), gen.name());
    EXPECT_EQ(flangerItem->text(0).toStdString(), flanger.name());
    // "Waveform" has no range and is left out.
    EXPECT_EQ(childNames(genItem), QStringList({"Preset Number", "Amplitude", "Frequency"}));
    EXPECT_EQ(childNames(flangerItem),
              QStringList({"Preset Number", "FrequencyRange", "Rate", "Feedback", "WetDryMix"}));
    // Contraption rows are expanded and not selectable, so only parameter rows can become the
    // selection.
    EXPECT_TRUE(genItem->isExpanded());
    EXPECT_FALSE(genItem->flags() & Qt::ItemIsSelectable);

    ASSERT_TRUE(w.selectedParameter());
    EXPECT_EQ(*w.selectedParameter(), VTMappedParameter(gen, indexOf(gen, "Frequency")));
    EXPECT_EQ(w.parameterLabel().text().toStdString(), gen.name() + ".Frequency");
    const SGPropertyInfo& info = gen.processor().propertyTable().info(indexOf(gen, "Frequency"));
    // The range label formats the parameter's lower and upper bounds, 10 and 20000, through the
    // property's own units rather than as bare numbers.
    EXPECT_EQ(w.rangeLabel().text().toStdString(),
              info.units->format(10.0) + " - " + info.units->format(20000.0));
    // Opening on a parameter makes its controller, so the table is stored from now on.
    EXPECT_NE(gen.controllers().existingController(indexOf(gen, "Frequency")), nullptr);
    EXPECT_EQ(w.panel().group(0).title(), "MIDI Control Source");
    EXPECT_FALSE(w.panel().group(1).isVisibleTo(&w));

    // A range parameter has a centre and a width; the preset number spans the 20 slots.
    ASSERT_TRUE(w.select(VTMappedParameter(flanger, indexOf(flanger, "FrequencyRange"))));
    // Selecting changes the panel in place: a range parameter relabels the first group as its
    // centre and shows the second group for its width.
    EXPECT_EQ(w.panel().group(0).title(), "MIDI Control Source ( Center Value )");
    EXPECT_EQ(w.panel().group(1).title(), "MIDI Control Source ( Width )");
    EXPECT_TRUE(w.panel().group(1).isVisibleTo(&w));
    ASSERT_TRUE(w.select(VTMappedParameter(flanger, VTMappedParameter::kPresetNumber)));
    // The preset number is shown in 1-based slots, so its range reads 1 to 20, and selecting it
    // creates the contraption's preset controller.
    EXPECT_EQ(w.rangeLabel().text(), "1 - 20");
    EXPECT_EQ(w.parameterLabel().text().toStdString(), flanger.name() + ".Preset Number");
    EXPECT_NE(flanger.controllers().existingPresetController(), nullptr);
}

// The Control menu's command opens with nothing selected: the source group is disabled and the
// parameter label empty until a tree row is picked.
TEST_F(ModulationTest, TheMenuCommandOpensTheWindowForNoParameter) {
    add("TestGen");
    windows->ShowModulation();
    TConfigAutomationForm& w = modulation();
    ASSERT_TRUE(w.isVisible());
    EXPECT_FALSE(w.selectedParameter());
    EXPECT_FALSE(w.panel().group(0).isEnabled());
    EXPECT_EQ(w.parameterLabel().text(), "");
}

TEST_F(ModulationTest, TheEditorsPopupReachesTheWindowsOnlyWhileTheyExist) {
    VTContraption& gen = add("TestGen");
    EXPECT_EQ(VTParameterDialogs::current(), &dialogs());
    // The form is detached from the windows before they are destroyed. Afterwards current() is
    // null, and the popup command must do nothing and create no controller, unlike the popup in
    // the first window test, which made one.
    form->SetSecondaryWindows(nullptr);
    windows.reset();
    EXPECT_EQ(VTParameterDialogs::current(), nullptr);
    popupItem(gen, "Amplitude", "_VTPropPopupMapModulation");  // does nothing
    EXPECT_EQ(gen.controllers().existingController(indexOf(gen, "Amplitude")), nullptr);
}

TEST_F(ModulationTest, ASourceSetUpInTheWindowMovesTheParameter) {
    VTContraption& gen = add("TestGen");
    auto& tone = static_cast<VTTestSignalGenerator&>(gen.processor());
    const int amplitude = indexOf(gen, "Amplitude");
    dialogs().setupModulation(gen, amplitude);
    VTMidiSourceGroup& group = modulation().panel().group(0);
    // Before a type is chosen, the number and channel are disabled; choosing a type enables them.
    EXPECT_FALSE(group.numberField().isEnabled());
    EXPECT_FALSE(group.channelList().isEnabled());

    // Type entry 1 is 7-bit control change (0xB0). Channel entry 1 is stored as channel 1, which
    // the window shows as channel 2.
    choose(group, 1, 1, 7);  // 7-bit control change, channel 2, controller 7
    EXPECT_EQ(sourceOf(gen, amplitude).getSource(), (VTMidiSource{0xB0, 1, 7}));
    EXPECT_TRUE(group.numberField().isEnabled());
    EXPECT_EQ(group.numberField().maximum(), 97);

    enableMidi();
    send({0xB1, 7, 127});
    // A 7-bit value of 127 is spread to the 14-bit scale as 127 × 128 = 16256 out of 16383.
    EXPECT_NEAR(tone.amplitude.value(), 16256.0 / 16383.0, 1e-9);
    send({0xB0, 7, 0});  // another channel
    EXPECT_NEAR(tone.amplitude.value(), 16256.0 / 16383.0, 1e-9);

    // The number follows the type: 14-bit takes controller 7 of the pair, pitch bend none.
    group.typeList().setCurrentIndex(2);
    // Each change of type is applied to the source at once. Entry 2 is 14-bit and keeps controller
    // 7, since 7 is within its limit of 31.
    EXPECT_EQ(sourceOf(gen, amplitude).getSource(), (VTMidiSource{0xF0, 1, 7}));
    EXPECT_EQ(group.numberField().maximum(), 31);
    // Entry 5 is pitch bend (0xE0): the number becomes 0 and its field is disabled.
    group.typeList().setCurrentIndex(5);
    EXPECT_EQ(sourceOf(gen, amplitude).getSource(), (VTMidiSource{0xE0, 1, 0}));
    EXPECT_FALSE(group.numberField().isEnabled());
    // Pitch bend sends the low 7 bits, then the high 7 bits: 0 and 64 make 64 × 128 = 8192, about
    // half of 16383.
    send({0xE1, 0, 64});
    EXPECT_NEAR(tone.amplitude.value(), 8192.0 / 16383.0, 1e-9);
}

TEST_F(ModulationTest, TheRangeWidthSourceCanBeSetByHand) {
    VTContraption& flanger = add("Flanger");
    auto& fl = static_cast<VTFlanger&>(flanger.processor());
    const int range = indexOf(flanger, "FrequencyRange");
    dialogs().setupModulation(flanger, range);
    // The centre goes on controller 20 and the width on controller 21, both 7-bit on channel entry
    // 0 (status 0xB0).
    choose(modulation().panel().group(0), 1, 0, 20);
    choose(modulation().panel().group(1), 1, 0, 21);
    EXPECT_EQ(sourceOf(flanger, range, 1).getSource(), (VTMidiSource{0xB0, 0, 21}));
    enableMidi();
    send({0xB0, 21, 0});  // no width: both ends meet at the centre
    EXPECT_FLOAT_EQ(fl.frequencyRange.low(), fl.frequencyRange.high());
}

TEST_F(ModulationTest, QuickMapLearnsTheNextControllerThatMoves) {
    VTContraption& gen = add("TestGen");
    const int frequency = indexOf(gen, "Frequency");
    dialogs().setupModulation(gen, frequency);
    VTMidiMappingPanel& panel = modulation().panel();
    QPushButton& button = panel.group(0).quickMapButton();
    EXPECT_FALSE(button.isEnabled());  // MIDI controllers are off

    enableMidi();
    // The button's enabled state is refreshed explicitly after MIDI is turned on.
    panel.updateLearnAvailability();
    ASSERT_TRUE(button.isEnabled());
    button.click();
    EXPECT_TRUE(button.isChecked());
    // Pressing the button makes the panel the server's learn target, which receives the next
    // controller message.
    EXPECT_EQ(server.learnTarget(), &panel);

    send({0x90, 60, 100});  // a note is not a controller
    EXPECT_TRUE(button.isChecked());
    // Controller 74 on status 0xB2 is learned as a 7-bit source on channel 2. One learned message
    // ends learning: the button is unchecked, the target cleared and the shown source updated.
    send({0xB2, 74, 10});
    EXPECT_EQ(sourceOf(gen, frequency).getSource(), (VTMidiSource{0xB0, 2, 74}));
    EXPECT_FALSE(button.isChecked());
    EXPECT_EQ(server.learnTarget(), nullptr);
    EXPECT_EQ(panel.group(0).shownSource(), (VTMidiSource{0xB0, 2, 74}));

    // Controllers 0 ... 31 are learned as 14-bit pairs.
    button.click();
    // Controller 10 is below 32, so it is learned as the 14-bit type 0xF0 on channel 5.
    send({0xB5, 10, 1});
    EXPECT_EQ(sourceOf(gen, frequency).getSource(), (VTMidiSource{0xF0, 5, 10}));

    // Releasing the button, or hiding the window, gives up learning.
    button.click();
    // Learning ended with the last message, so the click above presses the button again and this
    // one releases it.
    button.click();
    EXPECT_EQ(server.learnTarget(), nullptr);
    button.click();
    modulation().hide();
    EXPECT_EQ(server.learnTarget(), nullptr);
    EXPECT_FALSE(button.isChecked());
    // After hiding, a moving controller no longer replaces the 14-bit source learned before.
    send({0xB0, 80, 1});
    EXPECT_EQ(sourceOf(gen, frequency).getSource(), (VTMidiSource{0xF0, 5, 10}));
}

TEST_F(ModulationTest, ThePresetNumberFollowsProgramChangesOnItsChannel) {
    VTContraption& gen = add("TestGen");
    auto& tone = static_cast<VTTestSignalGenerator&>(gen.processor());
    // Slot 3 is stored with amplitude 0.25. The amplitude is then moved to 0.5 and the current
    // preset forgotten, so a recall shows up as a return to 0.25.
    tone.amplitude.setValue(0.25);
    gen.storePreset(3);
    tone.amplitude.setValue(0.5);
    gen.forgetCurrentPreset();
    dialogs().setupModulation(gen, VTMappedParameter::kPresetNumber);
    // Type entry 3 is program change, and channel entry 9 gives status 0xC9. Program changes carry
    // no number, so 0 is given.
    choose(modulation().panel().group(0), 3, 9, 0);  // program change, channel 10

    enableMidi();
    // The MIDI thread only notes the slot; the window's tick recalls it.
    send({0xC9, 25});  // no slot 26
    // Program 25 maps to slot 26, beyond the 20 slots, so the recall leaves the amplitude at 0.5.
    VTContraptionFactory::instance().recallRequestedPresets();
    EXPECT_EQ(tone.amplitude.value(), 0.5);
    send({0xC9, 3});  // "4" in the window's numbering
    // Program 3 only requests slot 3 (shown as 4); nothing changes until the requested presets are
    // recalled.
    EXPECT_EQ(tone.amplitude.value(), 0.5);
    VTContraptionFactory::instance().recallRequestedPresets();
    EXPECT_EQ(tone.amplitude.value(), 0.25);
}

TEST_F(ModulationTest, ChoosingNoneRemovesTheMapping) {
    VTContraption& gen = add("TestGen");
    auto& tone = static_cast<VTTestSignalGenerator&>(gen.processor());
    const int amplitude = indexOf(gen, "Amplitude");
    dialogs().setupModulation(gen, amplitude);
    VTMidiSourceGroup& group = modulation().panel().group(0);
    choose(group, 1, 0, 7);
    // controlKey gives the server key for 7-bit controller 7 on channel 0; exactly one client
    // listens on it once the source is set.
    const int key = VTMidiControlServer::controlKey(0xB0, 0, 7);
    EXPECT_EQ(server.clientCount(key), 1);

    // Entry 0 is none: the source is cleared, the client leaves the key's list and the channel
    // list is disabled, so controller 7 no longer moves the amplitude.
    group.typeList().setCurrentIndex(0);
    EXPECT_FALSE(sourceOf(gen, amplitude).hasSource());
    EXPECT_EQ(server.clientCount(key), 0);
    EXPECT_FALSE(group.channelList().isEnabled());
    enableMidi();
    send({0xB0, 7, 127});
    EXPECT_EQ(tone.amplitude.value(), 0.0);
}

TEST_F(ModulationTest, MappingsAreStoredWithThePatchAndReadBack) {
    VTContraption& gen = add("TestGen");
    dialogs().setupModulation(gen, indexOf(gen, "Amplitude"));
    choose(modulation().panel().group(0), 1, 1, 7);
    modulation().select(VTMappedParameter(gen, VTMappedParameter::kPresetNumber));
    choose(modulation().panel().group(0), 3, 9, 0);  // program change on channel 10
    modulation().closeButton().click();

    const std::string text = doc().WriteText();
    // Each stored controller starts with this same text, followed by its source as decimal type,
    // channel and number. So 192 is 0xC0 (program change) on channel 9, and 176 is 0xB0 (7-bit) on
    // channel 1, controller 7. The two dots stand for the two parameters with no controller.
    const std::string fresh = "-1 -1 0 { } 0 0 30 -1 ";
    // Preset controller (its text is not followed by a space), "Amplitude", "Frequency" (never
    // opened) and "Waveform" (no range).
    EXPECT_NE(text.find("\t" + fresh + "192 9 0 {  }" + fresh + "176 1 7 {  } . . "),
              std::string::npos)
        << text;

    saveAndReopen();
    // Reopening builds new contraptions, so the old references are dropped and the first
    // contraption is looked up again.
    VTContraption& again = *doc().ContraptionAt(0);
    const int amplitude = indexOf(again, "Amplitude");
    ASSERT_NE(again.controllers().existingController(amplitude), nullptr);
    EXPECT_EQ(sourceOf(again, amplitude).getSource(), (VTMidiSource{0xB0, 1, 7}));
    enableMidi();
    send({0xB1, 7, 127});
    EXPECT_NEAR(static_cast<VTTestSignalGenerator&>(again.processor()).amplitude.value(),
                16256.0 / 16383.0, 1e-9);

    // The window shows the patch that is open now.
    dialogs().setupModulation(again, amplitude);
    // The window, opened on the reloaded contraption, shows its read-back source.
    EXPECT_EQ(modulation().panel().group(0).shownSource(), (VTMidiSource{0xB0, 1, 7}));
}

// Closing the window marks the patch modified even though nothing was changed in it. The help
// button sends the window's topic to the fixture's help viewer.
TEST_F(ModulationTest, CloseMarksTheDocumentModifiedAndHelpOpensTheTopic) {
    add("TestGen");
    saveAndReopen();
    windows->ShowModulation();
    ASSERT_TRUE(modulation().isVisible());
    EXPECT_FALSE(doc().IsModified());
    modulation().helpButton().click();
    EXPECT_EQ(help.topics, std::vector<int>{TConfigAutomationForm::kHelpTopic});
    modulation().closeButton().click();
    EXPECT_FALSE(modulation().isVisible());
    EXPECT_TRUE(doc().IsModified());
}

TEST_F(ModulationTest, AMappingChangedInTheWindowMarksTheDocumentModified) {
    add("TestGen");
    saveAndReopen();
    VTContraption& gen = *doc().ContraptionAt(0);
    dialogs().setupModulation(gen, indexOf(gen, "Amplitude"));
    EXPECT_FALSE(doc().IsModified());
    // Any type change counts as an edit of the patch and marks it modified right away.
    modulation().panel().group(0).typeList().setCurrentIndex(4);
    EXPECT_TRUE(doc().IsModified());
}

TEST_F(ModulationTest, TheWindowLetsGoOfAContraptionThatWasDeleted) {
    VTContraption& gen = add("TestGen");
    add("Flanger");
    dialogs().setupModulation(gen, indexOf(gen, "Amplitude"));
    // After the deletion and the rebuild, an edit made through the still-open panel clears the
    // panel's parameter. Rebuilding the tree then leaves only the flanger, with no selection.
    doc().DeleteContraption(&gen);
    form->RebuildPatcher();
    // An edit still on screen for the deleted contraption touches nothing.
    modulation().panel().group(0).typeList().setCurrentIndex(1);
    EXPECT_FALSE(modulation().panel().parameter());
    modulation().rebuildTree();
    EXPECT_EQ(modulation().tree().topLevelItemCount(), 1);
    EXPECT_FALSE(modulation().selectedParameter());
}

}  // namespace
}  // namespace vantrel::test
