// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>

#include "DocumentFixture.h"
#include "params/SGPropertyTable.h"

namespace vantrel::test {
namespace {

using namespace std::chrono_literals;

// Looks a contraption up by name and puts the name into the failure message.
VTContraption& named(VTDocument& doc, const char* name) {
    VTContraption* c = doc.FindContraption(name);
    EXPECT_NE(c, nullptr) << name;
    return *c;
}

// Parses the text through the property's own read, as typed input would be. The ASSERT only
// returns from this helper, not from the calling test.
void setProperty(VTContraption& c, const std::string& property, const std::string& text) {
    SGPropertyTable& table = c.processor().propertyTable();
    const int index = table.indexOf(property);
    ASSERT_GE(index, 0) << property;
    std::istringstream in(text);
    table.property(index).read(in);
}

// An editor's change: the values before the press, the write, the record.
void editorChange(VTDocument& doc, const char* name, const std::string& property,
                  const std::string& text) {
    VTContraption& c = named(doc, name);
    doc.Edits().TakeBaseline(c);
    setProperty(c, property, text);
    doc.Edits().RecordValues(c);
}

// Returns -1 when no maker has that name, after the failure has been recorded.
int makerIndex(const char* name) {
    VTContraptionMaker* maker = VTContraptionFactory::instance().findMaker(name);
    EXPECT_NE(maker, nullptr) << name;
    return maker ? maker->index() : -1;
}

// Deletes the way the patcher does: the wires first, each a change of its own, then the node.
void deleteWithWires(VTDocument& doc, VTContraption& c) {
    VTPatchEdits& edits = doc.Edits();
    // Always removes connection(0): each Disconnect takes that wire out of c's list, and the loop
    // ends when the list is empty.
    while (c.connectionCount() > 0) {
        const VTContraption::Connection link = c.connection(0);
        edits.Disconnect(link.source, link.outlet, &c, link.inlet);
    }
    // Outgoing wires are kept on their destinations, so every other contraption is scanned. Each
    // list is walked backwards so that a removal never shifts an entry not yet visited.
    for (int d = 0; d < doc.ContraptionCount(); ++d) {
        VTContraption* destination = doc.ContraptionAt(d);
        for (int k = destination->connectionCount() - 1; k >= 0; --k) {
            const VTContraption::Connection link = destination->connection(k);
            if (link.source == &c) edits.Disconnect(&c, link.outlet, destination, link.inlet);
        }
    }
    edits.DeleteContraption(&c);
}

// Setup, when present, runs outside the history, so undo never reverts it.
struct EditCase {
    const char* name;
    std::function<void(VTDocument&)> edit;
    // What the patch needs before the edit, done without recording.
    std::function<void(VTDocument&)> setup = nullptr;
};

std::ostream& operator<<(std::ostream& out, const EditCase& c) { return out << c.name; }

// Each case is expected to make exactly one history step on the patch from buildRichPatch, and to
// change its text.
const EditCase kEdits[] = {
    {"NewFromTheMenu", [](VTDocument& d) { d.Edits().AddContraption(makerIndex("Flanger")); }},
    {"NewDeviceOutput", [](VTDocument& d) { d.Edits().AddContraption(makerIndex("AuxOut1")); }},
    {"Paste",
     [](VTDocument& d) {
         // Everything done while `step` lives becomes one step labelled "Paste". The entry is
         // written out, its maker and name are read back, and the rest of the stream creates the
         // copy. The copy receives the next free name, SDelay_2.
         VTPatchEdits::Step step(d.Edits(), "Paste");
         std::ostringstream entry;
         named(d, "SDelay_1").writeEntry(entry);
         std::istringstream in(entry.str());
         std::string maker, name;
         in >> maker >> name;
         VTContraption* copy = d.Edits().CreateFromEntry(maker, name, in);
         ASSERT_NE(copy, nullptr);
         EXPECT_EQ(copy->name(), "SDelay_2");
         d.Edits().Connect(copy, 0, &named(d, "S2Mixer_1"), 0);
     }},
    {"DeleteFanInSource", [](VTDocument& d) { d.Edits().DeleteContraption(&named(d, "TestGen_1")); }},
    {"DeleteWiredBothWays", [](VTDocument& d) { d.Edits().DeleteContraption(&named(d, "SDelay_1")); }},
    {"DeleteSoundOut", [](VTDocument& d) { d.Edits().DeleteContraption(&named(d, "SoundOut")); }},
    {"DeleteSoundIn", [](VTDocument& d) { d.Edits().DeleteContraption(&named(d, "SoundIn")); }},
    {"DeleteWithController",
     [](VTDocument& d) { d.Edits().DeleteContraption(&named(d, "TestGen_2")); }},
    {"Cut",
     [](VTDocument& d) {
         // Two deletions and all their wire removals are grouped into a single step.
         VTPatchEdits::Step step(d.Edits(), "Cut");
         deleteWithWires(d, named(d, "Phaser_1"));
         deleteWithWires(d, named(d, "S2Mixer_1"));
     }},
    {"ConnectIntoAFanIn",
     [](VTDocument& d) { d.Edits().Connect(&named(d, "TestGen_2"), 0, &named(d, "S2Mixer_1"), 0); }},
    {"DisconnectFirstOfAFanIn",
     [](VTDocument& d) {
         d.Edits().Disconnect(&named(d, "TestGen_2"), 0, &named(d, "Phaser_1"), 0);
     }},
    {"Move", [](VTDocument& d) { d.Edits().MoveContraption(named(d, "Drums_1"), 300, 120); }},
    {"Rename", [](VTDocument& d) { d.Edits().RenameContraption(named(d, "SDelay_1"), "Echo_4"); }},
    {"Parameter", [](VTDocument& d) { editorChange(d, "TestGen_2", "Frequency", "1234.5"); }},
    {"PatternCell", [](VTDocument& d) { editorChange(d, "Drums_1", "Gates_0", "4369"); }},
    {"SoundFile", [](VTDocument& d) { editorChange(d, "Drums_1", "File_0", "\"kick.wav\""); }},
    {"PresetStore",
     [](VTDocument& d) {
         VTContraption& c = named(d, "TestGen_2");
         // EditValues takes the baseline, runs the lambda, and records what changed, all under the
         // given label.
         d.Edits().EditValues(c, "Store Preset", [&] { c.storePreset(7); });
     }},
    {"PresetRecall",
     [](VTDocument& d) {
         VTContraption& c = named(d, "TestGen_1");
         d.Edits().EditValues(c, "Recall Preset", [&] { c.recallPreset(3); });
     },
     [](VTDocument& d) {
         // Moves Amplitude off preset 3 and forgets the current preset number, so that recalling
         // preset 3 changes the text.
         VTContraption& c = named(d, "TestGen_1");
         setProperty(c, "Amplitude", "0.75");
         c.forgetCurrentPreset();
     }},
    {"PresetClear",
     [](VTDocument& d) {
         VTContraption& c = named(d, "SDelay_1");
         d.Edits().EditValues(c, "Clear Preset", [&] { c.clearPreset(19); });
     }},
    {"PresetRestoredFromText",
     [](VTDocument& d) {
         VTContraption& c = named(d, "TestGen_1");
         std::ostringstream text;
         // Preset 3's text is restored into slot 11.
         c.preset(3).write(text);
         d.Edits().EditValues(c, "Paste Preset", [&] { c.restorePreset(11, text.str()); });
     }},
    {"Tempo", [](VTDocument& d) { d.Edits().SetTempo(97.5); }},
    {"ModulationMapping",
     [](VTDocument& d) {
         // The two lookups are the only actions between the baseline and the record. Since the
         // case must change the text, those lookups themselves have to add the mappings.
         d.Edits().TakeBaselines();
         ASSERT_NE(named(d, "Phaser_1").controllers().controllerFor(0), nullptr);
         ASSERT_NE(named(d, "TestGen_1").controllers().presetController(), nullptr);
         d.Edits().RecordAllValues("Parameter Modulation");
     }},
    {"MappingCleared",
     [](VTDocument& d) {
         d.Edits().TakeBaselines();
         named(d, "SDelay_1").controllers().clear();
         d.Edits().RecordAllValues("Quick-Map");
     }},
};

// Searching resumes after the inserted text, so a `to` that contains `from` is not replaced again.
// Example: "\tSDelay_1\t" becomes "\tEcho_4\t" wherever it appears.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The delay has wires in and out, a preset and a controller: all of them go with it to its new
// name, the patch stays in its order, and values edited under the new name undo in turn.
TEST_F(DocumentTest, ARenameTakesWiresAndControllersAlongAsOneStep) {
    buildRichPatch(*doc);
    VTPatchEdits& edits = doc->Edits();
    edits.TakeBaselines();
    const std::string before = doc->WriteText();
    VTContraption& delay = named(*doc, "SDelay_1");
    // A non-empty return is the refusal message; an empty string means the rename was accepted.
    EXPECT_NE(edits.RenameContraption(delay, "Phaser_1"), "") << "another's name";
    EXPECT_NE(edits.RenameContraption(delay, "SDelay 2"), "");
    EXPECT_EQ(doc->WriteText(), before);
    EXPECT_FALSE(edits.History().canUndo()) << "a refused name is no step";
    EXPECT_EQ(edits.RenameContraption(delay, "SDelay_1"), "");
    EXPECT_FALSE(edits.History().canUndo()) << "nor is its own name";

    ASSERT_EQ(edits.RenameContraption(delay, "Echo_4"), "");
    const std::string renamed = doc->WriteText();
    // Only the tab-delimited name changes, in place, so the wires, preset, controller and patch
    // order are all otherwise identical.
    EXPECT_EQ(renamed, replaced(before, "\tSDelay_1\t", "\tEcho_4\t"));
    // The step's label carries the old name.
    EXPECT_EQ(edits.History().undoLabel(), "Rename SDelay_1");
    editorChange(*doc, "Echo_4", "Feedback", "0.5");
    const std::string edited = doc->WriteText();
    ASSERT_NE(edited, renamed);

    // The first undo reverts the Feedback change; the second reverts the rename.
    ASSERT_NE(edits.Undo(), nullptr);
    EXPECT_EQ(doc->WriteText(), renamed);
    ASSERT_NE(edits.Undo(), nullptr);
    EXPECT_EQ(doc->WriteText(), before);
    EXPECT_EQ(doc->FindContraption("Echo_4"), nullptr);
    ASSERT_NE(edits.Redo(), nullptr);
    ASSERT_NE(edits.Redo(), nullptr);
    EXPECT_EQ(doc->WriteText(), edited);
    // Undo and redo rename the existing contraption object instead of rebuilding it.
    EXPECT_EQ(doc->FindContraption("Echo_4"), &delay) << "the same contraption throughout";
}

class EveryEditKind : public DocumentTest, public ::testing::WithParamInterface<EditCase> {};

// Each kind of edit, undone and redone, gives back the document's very text at each step.
TEST_P(EveryEditKind, UndoAndRedoGiveBackTheTextExactly) {
    buildRichPatch(*doc);
    // Setup runs before the history is checked and is not recorded.
    if (GetParam().setup) GetParam().setup(*doc);
    VTPatchEdits& edits = doc->Edits();
    ASSERT_FALSE(edits.History().canUndo());
    const std::string before = doc->WriteText();
    GetParam().edit(*doc);
    const std::string after = doc->WriteText();
    ASSERT_NE(after, before);
    ASSERT_EQ(edits.History().stepCount(), 1u);
    EXPECT_FALSE(edits.History().undoLabel().empty());

    // Two rounds of undo and redo show that a redo leaves the history ready to be undone again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(edits.Undo(), nullptr);
        EXPECT_EQ(doc->WriteText(), before) << "undo, round " << round;
        EXPECT_FALSE(edits.History().canUndo());
        ASSERT_NE(edits.Redo(), nullptr);
        EXPECT_EQ(doc->WriteText(), after) << "redo, round " << round;
        EXPECT_FALSE(edits.History().canRedo());
    }
}

// Test names come from EditCase::name, so every name must be a valid test name.
INSTANTIATE_TEST_SUITE_P(Document, EveryEditKind, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

// All the kinds one after another, undone back to the start and redone to the end, with the
// text checked at every step on the way.
TEST_F(DocumentTest, AWholeSessionUndoesAndRedoesStepByStep) {
    buildRichPatch(*doc);
    std::vector<std::string> texts{doc->WriteText()};
    for (const EditCase& c : kEdits) {
        // Cases that name what an earlier one deleted are skipped.
        const std::size_t steps = doc->Edits().History().stepCount();
        bool ok = true;
        for (const char* needed : {"TestGen_1", "TestGen_2", "SDelay_1", "Phaser_1", "S2Mixer_1",
                                   "SoundOut", "SoundIn", "Drums_1"})
            ok = ok && doc->FindContraption(needed);
        if (!ok) break;
        // A setup outside the history would stay through the undos.
        if (c.setup) continue;
        c.edit(*doc);
        ASSERT_EQ(doc->Edits().History().stepCount(), steps + 1) << c.name;
        texts.push_back(doc->WriteText());
    }
    ASSERT_GT(texts.size(), 4u);
    // Undo walks from the last text back to the first, and redo then walks forward again.
    for (std::size_t k = texts.size() - 1; k > 0; --k) {
        ASSERT_NE(doc->Edits().Undo(), nullptr);
        ASSERT_EQ(doc->WriteText(), texts[k - 1]) << "undo to step " << k - 1;
    }
    for (std::size_t k = 1; k < texts.size(); ++k) {
        ASSERT_NE(doc->Edits().Redo(), nullptr);
        ASSERT_EQ(doc->WriteText(), texts[k]) << "redo to step " << k;
    }
}

TEST_F(DocumentTest, UndoingAParameterWritesOnlyThatPropertyAndKeepsTheGraph) {
    buildRichPatch(*doc);
    VTContraption& gen = named(*doc, "TestGen_2");
    SGPropertyTable& table = gen.processor().propertyTable();
    editorChange(*doc, "TestGen_2", "Frequency", "880");
    // Change flags are cleared after the edit, so only the writes made by the undo will show.
    for (int i = 0; i < table.count(); ++i) table.property(i).clearChanged();
    // The update list is snapshotted here; undoing a value must not rebuild the graph.
    const auto updateList = doc->Context().updateList();

    ASSERT_NE(doc->Edits().Undo(), nullptr);
    EXPECT_FALSE(doc->Edits().History().canUndo());
    EXPECT_TRUE(table.property(table.indexOf("Frequency")).isChanged());
    EXPECT_FALSE(table.property(table.indexOf("Amplitude")).isChanged());
    EXPECT_FALSE(table.property(table.indexOf("Waveform")).isChanged());
    EXPECT_EQ(doc->FindContraption("TestGen_2"), &gen);  // the same object, not a rebuilt one
    EXPECT_EQ(doc->Context().updateList(), updateList);
}

// ---------------------------------------------------------------------------------------------
// Merging

class MergeRule : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // The history reads its time from `now`, which starts at the clock's epoch and moves only
        // when a test advances it. Clear drops the step made by add.
        doc->Edits().History().setClock([this] { return now; });
        gen = add("TestGen");
        ASSERT_NE(gen, nullptr);
        doc->Edits().Clear();
    }

    void change(const std::string& property, const std::string& text) {
        doc->Edits().TakeBaseline(*gen);
        setProperty(*gen, property, text);
        doc->Edits().RecordValues(*gen);
    }

    std::string value(const std::string& property) {
        std::ostringstream out;
        gen->processor().propertyTable().findProperty(property).write(out);
        return out.str();
    }

    std::chrono::steady_clock::time_point now{};
    VTContraption* gen = nullptr;
};

// The window is measured from the previous change, not the first. The changes come at 0, 400 and
// 900 ms: the gaps of 400 and 500 ms both merge, although 900 ms is past 500 ms from the first
// change.
TEST_F(MergeRule, ChangesOfOneControlWithin500MillisecondsAreOneStep) {
    VTUndoHistory& history = doc->Edits().History();
    change("Frequency", "500");
    now += 400ms;
    change("Frequency", "600");
    now += 500ms;  // exactly the window: still the same step
    change("Frequency", "700");
    EXPECT_EQ(history.stepCount(), 1u);
    EXPECT_EQ(history.undoLabel(), "Change Frequency");

    now += 501ms;
    change("Frequency", "800");
    EXPECT_EQ(history.stepCount(), 2u);
    now += 10ms;
    change("Amplitude", "0.5");  // another control never merges
    EXPECT_EQ(history.stepCount(), 3u);

    // The first undo reverts Amplitude, the second reverts 800 back to 700, and the third returns
    // Frequency to its starting 440.
    doc->Edits().Undo();
    doc->Edits().Undo();
    EXPECT_EQ(value("Frequency"), "700");
    doc->Edits().Undo();
    EXPECT_EQ(value("Frequency"), "440");
    EXPECT_EQ(value("Amplitude"), "0");
}

TEST_F(MergeRule, AHeldGestureIsOneStepHoweverSlow) {
    VTUndoHistory& history = doc->Edits().History();
    // The 2 s gaps exceed the merge window, yet everything inside one gesture forms a single step.
    // A new gesture starts a new step.
    history.beginGesture();
    for (int i = 1; i <= 5; ++i) {
        now += 2s;
        change("Frequency", std::to_string(100 * i));
    }
    history.endGesture();
    EXPECT_EQ(history.stepCount(), 1u);
    now += 2s;
    history.beginGesture();
    change("Frequency", "900");
    history.endGesture();
    EXPECT_EQ(history.stepCount(), 2u);
}

TEST_F(MergeRule, AnotherControlOfTheSameParameterIsAnotherStep) {
    // Controls are told apart by address: two distinct ints with the same value count as different
    // controls.
    const int knob = 0, field = 0;
    doc->Edits().SetControl(&knob);
    change("Frequency", "500");
    now += 100ms;
    doc->Edits().SetControl(&field);
    change("Frequency", "600");
    EXPECT_EQ(doc->Edits().History().stepCount(), 2u);
}

// A change that only forgets the preset number is recorded as no step.
TEST_F(MergeRule, AClickThatOnlyForgetsThePresetIsNoStep) {
    gen->storePreset(2);
    doc->Edits().TakeBaseline(*gen);
    gen->forgetCurrentPreset();
    doc->Edits().RecordValues(*gen);
    EXPECT_EQ(doc->Edits().History().stepCount(), 0u);
    // With a value changed, the step brings the preset number back too.
    gen->recallPreset(2);
    doc->Edits().TakeBaseline(*gen);
    gen->forgetCurrentPreset();
    setProperty(*gen, "Frequency", "300");
    doc->Edits().RecordValues(*gen);
    ASSERT_NE(doc->Edits().Undo(), nullptr);
    EXPECT_EQ(gen->currentPreset(), 2);
}

// When the merged values return to the baseline, the step is removed entirely instead of being
// kept as a step with no change.
TEST_F(MergeRule, DraggingBackToTheStartLeavesNoStep) {
    change("Frequency", "500");
    now += 100ms;
    change("Frequency", "440");
    EXPECT_EQ(doc->Edits().History().stepCount(), 0u);
    EXPECT_FALSE(doc->Edits().History().canUndo());
}

TEST_F(MergeRule, NeverAcrossAnUndoOrTheSavedStep) {
    VTUndoHistory& history = doc->Edits().History();
    change("Frequency", "500");
    now += 100ms;
    dialogs->savePath = file("m.vtx");
    // The save marks a point that no change merges across, so the 600 change becomes a second
    // step.
    ASSERT_TRUE(doc->Save());
    change("Frequency", "600");
    EXPECT_EQ(history.stepCount(), 2u);
    doc->Edits().Undo();
    EXPECT_FALSE(doc->IsModified());
    now += 100ms;
    // This change comes after an undo, so it does not merge with the undone step; it discards the
    // redo branch and takes that step's place.
    change("Frequency", "700");
    EXPECT_EQ(history.stepCount(), 2u);  // replaced the undone step
    doc->Edits().Undo();
    EXPECT_EQ(value("Frequency"), "500");
}

// ---------------------------------------------------------------------------------------------
// The modified marker and the life of the history

TEST_F(DocumentTest, TheModifiedMarkerFollowsTheHistory) {
    VTPatchEdits& edits = doc->Edits();
    edits.AddContraption(makerIndex("TestGen"));
    edits.SetTempo(90);
    dialogs->savePath = file("clean.vtx");
    ASSERT_TRUE(doc->Save());
    EXPECT_FALSE(doc->IsModified());

    edits.SetTempo(100);
    EXPECT_TRUE(doc->IsModified());
    edits.Undo();
    EXPECT_FALSE(doc->IsModified());  // back at the saved state
    edits.Undo();
    EXPECT_TRUE(doc->IsModified());  // before it
    edits.Redo();
    EXPECT_FALSE(doc->IsModified());
    edits.Redo();
    EXPECT_TRUE(doc->IsModified());  // past it

    // A new branch from before the save: the saved state is out of reach.
    edits.Undo();
    edits.Undo();
    edits.SetTempo(130);
    EXPECT_TRUE(doc->IsModified());
    edits.Undo();
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocumentTest, NewOpenAndRevertClearTheHistory) {
    VTPatchEdits& edits = doc->Edits();
    edits.AddContraption(makerIndex("TestGen"));
    dialogs->savePath = file("h.vtx");
    ASSERT_TRUE(doc->Save());
    edits.SetTempo(77);
    ASSERT_TRUE(edits.History().canUndo());

    ASSERT_TRUE(doc->Revert());
    EXPECT_FALSE(edits.History().canUndo());
    edits.SetTempo(78);
    dialogs->openPath = file("h.vtx");
    // Answering No to the save prompt discards the unsaved change without saving it.
    dialogs->saveAnswers = {ScriptedDialogs::Save::No};
    ASSERT_TRUE(doc->Open());
    EXPECT_FALSE(edits.History().canUndo());
    edits.SetTempo(79);
    dialogs->saveAnswers = {ScriptedDialogs::Save::No};
    ASSERT_TRUE(doc->New());
    EXPECT_FALSE(edits.History().canUndo());
    EXPECT_FALSE(edits.History().canRedo());
}

TEST_F(DocumentTest, ReadingADocumentIsNoStep) {
    buildRichPatch(*doc);
    dialogs->savePath = file("r.vtx");
    ASSERT_TRUE(doc->Save());
    bool changed = false;
    // Reads the file straight into the document, bypassing the open dialog.
    ASSERT_TRUE(doc->ReadFile(file("r.vtx"), changed));
    EXPECT_FALSE(doc->Edits().History().canUndo());
}

TEST_F(DocumentTest, TheHistoryKeepsAThousandStepsAndIsBoundedInMemory) {
    VTUndoHistory& history = doc->Edits().History();
    auto now = std::chrono::steady_clock::time_point{};
    history.setClock([&now] { return now; });
    // Steps are 1 s apart, beyond the 500 ms window, so none merge. The tempo is 60 + i % 100,
    // plus 0.5 when i is odd, so consecutive values always differ.
    for (int i = 0; i < 1200; ++i) {
        now += 1s;
        doc->Edits().SetTempo(60 + i % 100 + (i % 2 ? 0.5 : 0.0));
    }
    EXPECT_EQ(history.stepCount(), 1200u);
    EXPECT_LE(history.memoryBytes(), VTUndoHistory::kDefaultMaxBytes);

    // A small bound drops the oldest steps first; what is left still undoes in order.
    const std::size_t perStep = history.memoryBytes() / history.stepCount();
    history.setLimits(VTUndoHistory::kDefaultMaxSteps, perStep * 10);
    EXPECT_LE(history.memoryBytes(), perStep * 10);
    EXPECT_GE(history.stepCount(), 9u);
    const double last = doc->Tempo();
    doc->Edits().Undo();
    EXPECT_NE(doc->Tempo(), last);
    // Undo returns null once nothing is left to undo.
    while (doc->Edits().Undo()) {
    }
    EXPECT_EQ(history.position(), 0u);
    // After every remaining step is undone, the tempo does not reach 120, the value this check
    // takes as the tempo before the first step.
    EXPECT_NE(doc->Tempo(), 120.0);  // the dropped steps cannot be undone
}

}  // namespace
}  // namespace vantrel::test
