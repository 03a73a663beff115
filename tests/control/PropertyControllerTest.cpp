// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "ControllerFixtures.h"
#include "contraptions/VTContraptionFactory.h"
#include "control/VTPresetPropController.h"
#include "control/VTRangePropController.h"
#include "support/AudioThreadGuard.h"

using vantrel::test::AudioThreadGuard;
using vantrel::test::ControllerFixture;
using vantrel::test::MappedParams;

namespace {

// Source types for setSource, named after status bytes; F0 stands for a 14-bit control pair, where
// number 1 has its fine byte on controller 33, as the mapping cases show.
constexpr int B0 = 0xB0, F0 = 0xF0, C0 = 0xC0, E0 = 0xE0;

// ControllerFixture brings the table, controllers, parameters, server and contraption the tests
// below use; deriving from Test as well makes it usable with TEST_F.
struct PropertyControllers : ::testing::Test, ControllerFixture {};

// Controllers are made lazily: a parameter that cannot be mapped, or the indices -1 and kCount,
// give null and leave the table empty, while the first request for kSteps creates its controller
// and later requests return that same one.
TEST_F(PropertyControllers, AreMadeOnFirstUseForParametersWithATypeAndARange) {
    EXPECT_FALSE(table().hasContent());
    EXPECT_EQ(table().controllerFor(MappedParams::kFixed), nullptr);  // min equals max
    EXPECT_EQ(table().controllerFor(MappedParams::kName), nullptr);   // a text
    EXPECT_EQ(table().controllerFor(-1), nullptr);
    EXPECT_EQ(table().controllerFor(MappedParams::kCount), nullptr);
    EXPECT_FALSE(table().hasContent());

    VTPropertyController* steps = table().controllerFor(MappedParams::kSteps);
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(table().controllerFor(MappedParams::kSteps), steps);
    EXPECT_TRUE(table().hasContent());
    EXPECT_TRUE(table().hasPerPropertyList());
    // existingController only looks and never creates, so kSwitch, never asked for, has none; the
    // same holds for existingPresetController.
    EXPECT_EQ(table().existingController(MappedParams::kSwitch), nullptr);
    EXPECT_EQ(table().existingPresetController(), nullptr);

    // The range parameter gets a range controller with a second source for its width; a plain
    // parameter such as kCutoff has none.
    EXPECT_NE(dynamic_cast<VTRangePropController*>(table().controllerFor(MappedParams::kBand)),
              nullptr);
    EXPECT_NE(controller(MappedParams::kBand).secondarySource(), nullptr);
    EXPECT_EQ(controller(MappedParams::kCutoff).secondarySource(), nullptr);
}

TEST_F(PropertyControllers, APresetControllerAloneGivesTheTableContent) {
    // presetController creates a controller where existingPresetController only looks, and that
    // one alone gives the table content without a per-property list.
    ASSERT_NE(table().presetController(), nullptr);
    EXPECT_TRUE(table().hasContent());
    EXPECT_FALSE(table().hasPerPropertyList());
}

TEST(PropertyControllerTable, StaysEmptyWithoutAnInstalledFactory) {
    vantrel::test::MappedMaker maker{"Mapped", "Effects", 1};
    // A contraption made straight from its maker, outside the fixture, offers neither a preset
    // controller nor per-parameter ones.
    auto c = maker.create({});
    EXPECT_EQ(c->controllers().presetController(), nullptr);
    EXPECT_EQ(c->controllers().controllerFor(MappedParams::kCutoff), nullptr);
    EXPECT_FALSE(c->controllers().hasContent());
}

// Each case: the parameter, its source, the message sent, and the value the parameter takes.
TEST(PropertyControllerMapping, MapsFourteenBitValuesOntoTheParametersRange) {
    // A 7-bit value v counts as v * 128 out of 16383 and maps linearly onto min to max: for
    // kCutoff, 10 to 22000, 127 gives 10 + 16256 / 16383 * 21990. An int truncates: for kSteps,
    // whose cases imply 0 to 127, 100 gives 99.22, so 99. A bool turns on from 8192: 7-bit 64 is
    // 8192, while pitch bend 127, 63 is 63 * 128 + 127 = 8191 and stays off.
    struct Case {
        const char* what;
        int param;
        int type, number;
        std::uint8_t status, d1, d2;
        double expected;
        double tolerance;
    } cases[] = {
        {"double, 7-bit 0", MappedParams::kCutoff, B0, 7, 0xB0, 7, 0, 10.0, 0.0},
        {"double, 7-bit 127", MappedParams::kCutoff, B0, 7, 0xB0, 7, 127,
         10.0 + 16256.0 / 16383.0 * 21990.0, 1e-9},
        {"double, pitch bend top", MappedParams::kCutoff, E0, 0, 0xE0, 127, 127, 22000.0, 0.0},
        {"double, 14-bit fine byte alone", MappedParams::kCutoff, F0, 1, 0xB0, 33, 127,
         10.0 + 127.0 / 16383 * 21990, 1e-9},
        {"int, 7-bit 100", MappedParams::kSteps, B0, 7, 0xB0, 7, 100, 99.0,
         0.0},  // 99.22 truncated
        {"int, 7-bit 127", MappedParams::kSteps, B0, 7, 0xB0, 7, 127, 126.0, 0.0},
        {"int, pitch bend top", MappedParams::kSteps, E0, 0, 0xE0, 127, 127, 127.0, 0.0},
        {"bool, 7-bit 63", MappedParams::kSwitch, B0, 7, 0xB0, 7, 63, 0.0, 0.0},
        {"bool, 7-bit 64", MappedParams::kSwitch, B0, 7, 0xB0, 7, 64, 1.0, 0.0},
        {"bool, 7-bit 127", MappedParams::kSwitch, B0, 7, 0xB0, 7, 127, 1.0, 0.0},
        {"bool, pitch bend 8191", MappedParams::kSwitch, E0, 0, 0xE0, 127, 63, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case, so no source set by an earlier case still listens.
        ControllerFixture f;
        ASSERT_TRUE(f.controller(c.param).primarySource().setSource(c.type, 0, c.number));
        f.server.dispatch(c.status, c.d1, c.d2);
        MappedParams& p = f.params();
        const double got = c.param == MappedParams::kCutoff  ? p.cutoff.value()
                           : c.param == MappedParams::kSteps ? p.steps.value()
                                                             : (p.on.value() ? 1.0 : 0.0);
        EXPECT_NEAR(got, c.expected, c.tolerance) << c.what;
    }
}

TEST_F(PropertyControllers, ARangeMovesByItsCentreAndItsWidth) {
    auto& range = controller(MappedParams::kBand);
    ASSERT_TRUE(range.primarySource().setSource(B0, 0, 20));
    ASSERT_TRUE(range.secondarySource()->setSource(B0, 0, 21));
    // Clearing the flag first lets the check below prove that the dispatch set it.
    params().band.clearChanged();

    server.dispatch(0xB0, 20, 64);  // centre 8192, width kept at 0.2
    EXPECT_NEAR(params().band.low(), 0.4f, 1e-4);
    EXPECT_NEAR(params().band.high(), 0.6f, 1e-4);
    EXPECT_TRUE(params().band.isChanged());

    server.dispatch(0xB0, 21, 0);  // width 0 around the centre
    EXPECT_FLOAT_EQ(params().band.low(), params().band.high());
    EXPECT_NEAR(params().band.low(), 0.5f, 1e-4);

    server.dispatch(0xB0, 21, 127);  // as wide as the whole range: clamped at both ends
    EXPECT_EQ(params().band.low(), 0.0f);
    EXPECT_EQ(params().band.high(), 1.0f);

    // With the band at 0.8 to 0.9 the width is 0.1; a centre of 16256 / 16383, about 0.992, puts
    // the low end near 0.942 and the high end near 1.042, which is clamped to 1.0 while the low
    // end is kept.
    params().band.setValue(0.8f, 0.9f);
    server.dispatch(0xB0, 20, 127);  // centre at the top: the high end stops at max
    EXPECT_NEAR(params().band.low(), 16256.0f / 16383.0f - 0.05f, 1e-5);
    EXPECT_EQ(params().band.high(), 1.0f);
}

TEST_F(PropertyControllers, ARangeComputesInSinglePrecision) {
    auto& range = controller(MappedParams::kBand);
    ASSERT_TRUE(range.primarySource().setSource(E0, 0, 0));
    server.dispatch(0xE0, 0, 64);  // 8192
    // The expected ends are built in float and compared exactly, so a mapping done in double and
    // rounded only at the end could miss by the last bit; the half-width comes from the band's 0.2
    // to 0.4 before the move.
    const float c = 8192.0f / 16383.0f * (1.0f - 0.0f) + 0.0f;
    const float h = (0.4f - 0.2f) / 2.0f;
    EXPECT_EQ(params().band.low(), c - h);
    EXPECT_EQ(params().band.high(), c + h);
}

TEST_F(PropertyControllers, AHundredMovesBetweenTwoTicksMakeOneRedraw) {
    ASSERT_TRUE(controller(MappedParams::kCutoff).primarySource().setSource(B0, 0, 7));
    // Marks gather between ticks: a hundred moves of one parameter leave a single mark, and take
    // clears it, so the next tick below finds nothing.
    VTStaleControls& stale = contraption->staleControls();
    EXPECT_FALSE(stale.takeAny());

    for (int n = 0; n < 100; ++n) server.dispatch(0xB0, 7, static_cast<std::uint8_t>(n));

    int redraws = 0;
    // As a window tick does: takeAny first, then take for each index, counting the marks found.
    if (stale.takeAny())
        for (int i = 0; i < stale.count(); ++i) redraws += stale.take(i) ? 1 : 0;
    EXPECT_EQ(redraws, 1);
    // The last move sends 99, that is 99 * 128 out of 16383.
    EXPECT_NEAR(params().cutoff.value(), 10.0 + 99.0 * 128 / 16383.0 * 21990.0, 1e-9);

    // The next tick finds nothing to redraw.
    EXPECT_FALSE(stale.takeAny());
    EXPECT_FALSE(stale.take(MappedParams::kCutoff));

    server.dispatch(0xB0, 7, 1);
    EXPECT_TRUE(stale.takeAny());
    EXPECT_TRUE(stale.take(MappedParams::kCutoff));
    EXPECT_FALSE(stale.isMarked(MappedParams::kSteps));
}

// Every slot's name text differs from the current one, so that a recall replaces a text.
struct ProgramChanges : PropertyControllers {
    // Slots 0, 3 and 19 hold cutoff 100, 400 and 2000 and the names "slot k"; the current preset
    // is then forgotten and the parameters set to 55 and "current", so any recall shows. The
    // preset controller listens to program changes on channel 9, status 0xC9.
    ProgramChanges() {
        for (int k : {0, 3, 19}) {
            params().cutoff.setValue(100.0 * (k + 1));
            params().name.setValue(("slot " + std::to_string(k)).c_str());
            contraption->storePreset(k);
        }
        contraption->forgetCurrentPreset();
        params().cutoff.setValue(55.0);
        params().name.setValue("current");
        EXPECT_TRUE(presetController().primarySource().setSource(C0, 9, 0));
        // Clearing here means later checks see only the marks a recall itself would make.
        contraption->staleControls().clear();
    }
    // A program change from the MIDI input, then the window's next tick.
    void programChange(std::uint8_t status, std::uint8_t program) {
        server.dispatch(status, program, 0);
        // The dispatch only notes the requested slot; this call performs the recall, as the
        // window's tick does.
        VTContraptionFactory::instance().recallRequestedPresets();
    }
    std::string name() { return params().name.text(); }
};

TEST_F(ProgramChanges, RecallTheSlotOfTheProgramNumberWhenItHoldsAPreset) {
    programChange(0xC9, 3);
    EXPECT_EQ(params().cutoff.value(), 400.0);
    EXPECT_EQ(name(), "slot 3");
    EXPECT_EQ(contraption->currentPreset(), 3);
    // The editor is not asked to redraw a recall.
    EXPECT_FALSE(contraption->staleControls().takeAny());

    programChange(0xC9, 19);
    EXPECT_EQ(params().cutoff.value(), 2000.0);
    EXPECT_EQ(name(), "slot 19");
}

// Program 1 names an empty slot, 20 and up lie beyond the slots, and 0xC0 is channel 0, not the
// channel 9 the source listens on; none of them recalls.
TEST_F(ProgramChanges, IgnoreEmptySlotsNumbersFromTwentyAndOtherChannels) {
    for (std::uint8_t program : {1, 20, 25, 127}) {
        programChange(0xC9, program);
        EXPECT_EQ(params().cutoff.value(), 55.0) << int(program);
        EXPECT_EQ(contraption->currentPreset(), -1) << int(program);
    }
    programChange(0xC0, 3);
    EXPECT_EQ(params().cutoff.value(), 55.0);
    EXPECT_EQ(name(), "current");
}

// Recall slot 3, then move the cutoff to its minimum of 10 with controller 7 at 0; a second
// program change to 3 finds slot 3 already current and leaves the moved value.
TEST_F(ProgramChanges, DoNotRecallTheCurrentSlotAgainAfterAControllerMove) {
    ASSERT_TRUE(controller(MappedParams::kCutoff).primarySource().setSource(B0, 9, 7));
    programChange(0xC9, 3);
    server.dispatch(0xB9, 7, 0);
    EXPECT_EQ(params().cutoff.value(), 10.0);
    programChange(0xC9, 3);
    EXPECT_EQ(params().cutoff.value(), 10.0);
}

TEST_F(ProgramChanges, MarkTheDocumentModified) {
    int modified = 0;
    VTContraptionFactory::instance().setModifiedListener([&] { ++modified; });
    programChange(0xC9, 3);
    // The listener is cleared before the check, since it refers to a local that ends with the
    // test.
    VTContraptionFactory::instance().setModifiedListener(nullptr);
    EXPECT_EQ(modified, 1);
}

// The MIDI thread may be a real-time one (JACK MIDI): it only notes the slot. The recall, which
// replaces texts and marks the document, happens on the thread of the window's next tick.
TEST_F(ProgramChanges, AreOnlyNotedOnTheMidiThreadAndRecalledOnTheWindowsThread) {
    int modified = 0;
    VTContraptionFactory::instance().setModifiedListener([&] { ++modified; });
    // Starting at -1 makes the checks fail when the thread never reached its counts.
    long allocations = -1, frees = -1;
    std::thread midi([&] {
        AudioThreadGuard guard;
        server.dispatch(0xC9, 3, 0);
        allocations = guard.allocations();
        frees = guard.frees();
    });
    midi.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(frees, 0);
    EXPECT_EQ(params().cutoff.value(), 55.0) << "recalled on the MIDI thread";
    EXPECT_EQ(name(), "current");
    EXPECT_EQ(modified, 0);

    // Only this call, on the test's own thread, replaces the values and raises the modified
    // listener, once.
    VTContraptionFactory::instance().recallRequestedPresets();
    VTContraptionFactory::instance().setModifiedListener(nullptr);
    EXPECT_EQ(params().cutoff.value(), 400.0);
    EXPECT_EQ(name(), "slot 3");
    EXPECT_EQ(contraption->currentPreset(), 3);
    EXPECT_EQ(modified, 1);
}

// The mapping runs on the MIDI thread: it may neither allocate nor take a lock.
TEST_F(PropertyControllers, DispatchIntoPropertiesAllocatesNothingAndTakesNoLock) {
    // One source of each kind, a 7-bit control, a 14-bit pair, pitch bend and the range's two
    // controls, so every mapping path runs under the guard.
    ASSERT_TRUE(controller(MappedParams::kSwitch).primarySource().setSource(B0, 0, 1));
    ASSERT_TRUE(controller(MappedParams::kSteps).primarySource().setSource(F0, 0, 2));
    ASSERT_TRUE(controller(MappedParams::kCutoff).primarySource().setSource(E0, 0, 0));
    ASSERT_TRUE(controller(MappedParams::kBand).primarySource().setSource(B0, 0, 70));
    ASSERT_TRUE(controller(MappedParams::kBand).secondarySource()->setSource(B0, 0, 71));
    params().cutoff.setValue(1.0);
    params().name.setValue("stored");
    // Slot 2 holds cutoff 1 and the name "stored", and the name changes afterwards, so the recall
    // at the end must replace a text.
    contraption->storePreset(2);
    contraption->forgetCurrentPreset();
    params().name.setValue("edited since");
    ASSERT_TRUE(presetController().primarySource().setSource(C0, 0, 0));
    const MappedParams& p = params();
    const bool countLocks = AudioThreadGuard::countsLocks();  // asking takes a lock itself
    bool movedOn = false;
    int movedSteps = 0;
    {
        AudioThreadGuard guard;
        for (int n = 0; n < 128; ++n) {
            const auto v = static_cast<std::uint8_t>(n);
            server.dispatch(0xB0, 1, v);
            server.dispatch(0xB0, 2, v);
            server.dispatch(0xE0, v, v);
            server.dispatch(0xB0, 70, v);
            server.dispatch(0xB0, 71, v);
        }
        // Read before the program change, whose recall would replace them.
        movedOn = p.on.value();
        movedSteps = p.steps.value();
        // Only noted inside the guard; the recall runs after the guard ends, below.
        server.dispatch(0xC0, 2, 0);
        EXPECT_EQ(guard.allocations(), 0);
        EXPECT_EQ(guard.frees(), 0);
        if (countLocks) {
            EXPECT_EQ(guard.locks(), 0);
        }
    }
    VTContraptionFactory::instance().recallRequestedPresets();  // the window's tick
    EXPECT_TRUE(movedOn);
    EXPECT_EQ(movedSteps, 126);        // controller 2 at 127, its pair 34 never sent
    EXPECT_EQ(p.cutoff.value(), 1.0);  // then the recalled preset
    EXPECT_STREQ(p.name.text(), "stored");
    // The recall brings back the switch as it was at storePreset, undoing the moves.
    EXPECT_FALSE(p.on.value());
}

TEST_F(PropertyControllers, StopListeningWhenTheirContraptionGoes) {
    ASSERT_TRUE(controller(MappedParams::kCutoff).primarySource().setSource(B0, 0, 7));
    ASSERT_TRUE(controller(MappedParams::kBand).secondarySource()->setSource(B0, 0, 8));
    ASSERT_TRUE(presetController().primarySource().setSource(C0, 0, 0));
    EXPECT_EQ(server.clientCount(VTMidiControlServer::controlKey(B0, 0, 7)), 1);
    // Destroying the contraption removes every registration of its controllers, the range's second
    // source and the preset controller included.
    contraption.reset();
    for (int key :
         {VTMidiControlServer::controlKey(B0, 0, 7), VTMidiControlServer::controlKey(B0, 0, 8),
          VTMidiControlServer::controlKey(C0, 0, 0)})
        EXPECT_EQ(server.clientCount(key), 0);
    server.dispatch(0xB0, 7, 10);  // reaches nobody
}

// A control moved before the editor opens stays marked until showEditor clears the marks.
TEST_F(PropertyControllers, AnOpeningEditorForgetsEarlierMoves) {
    ASSERT_TRUE(controller(MappedParams::kCutoff).primarySource().setSource(B0, 0, 7));
    server.dispatch(0xB0, 7, 10);
    ASSERT_TRUE(contraption->staleControls().isMarked(MappedParams::kCutoff));
    contraption->formState().showEditor();  // no editor factory: no window, but a fresh start
    EXPECT_FALSE(contraption->staleControls().isMarked(MappedParams::kCutoff));
}

}  // namespace
