// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sstream>

#include "params/SGPreset.h"
#include "support/TestProcessors.h"

using vantrel::test::ThreeParams;

namespace {

// Renders a preset through its own write(), so each test compares the exact text, spacing
// included; an unset preset writes "{  }" with two spaces between the braces.
std::string written(const SGPreset& p) {
    std::ostringstream out;
    p.write(out);
    return out.str();
}

// Each test gets a fresh processor whose three values start as 0, 440 and 1 (amplitude, frequency,
// waveform, in the order the written lists show), with one preset bound to its property table.
struct Presets : ::testing::Test {
    ThreeParams proc;
    SGPreset preset{proc.propertyTable()};
};

TEST_F(Presets, StoreSnapshotsAndRecallWritesBack) {
    EXPECT_FALSE(preset.isSet());
    EXPECT_EQ(written(preset), "{  }");
    proc.amplitude.setValue(0.5);
    preset.store();
    EXPECT_TRUE(preset.isSet());
    EXPECT_EQ(written(preset), "{ 0.5, 440, 1 }");

    proc.amplitude.setValue(0.9);
    proc.frequency.setValue(100);
    EXPECT_EQ(written(preset), "{ 0.5, 440, 1 }") << "a preset never follows the parameters";
    // The changed bits are cleared first, so the loop after recall() shows that recall marks all
    // three properties, even waveform, whose value is 1 both before and after.
    for (int i = 0; i < 3; ++i) proc.propertyTable().property(i).testAndClearChanged();
    preset.recall();
    EXPECT_EQ(proc.amplitude.value(), 0.5);
    EXPECT_EQ(proc.frequency.value(), 440);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(proc.propertyTable().property(i).isChanged());

    proc.waveform.setValue(0);
    preset.store();  // a set preset takes the new values in place
    EXPECT_EQ(written(preset), "{ 0.5, 440, 0 }");
}

TEST_F(Presets, RecallOfAnEmptyPresetChangesNothing) {
    // With every bit cleared, recalling a preset that was never stored must leave all three
    // unmarked: an empty slot writes nothing back.
    for (int i = 0; i < 3; ++i) proc.propertyTable().property(i).testAndClearChanged();
    preset.recall();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(proc.propertyTable().property(i).isChanged());
}

TEST_F(Presets, ReadingAShortListFillsTheRestFromThePresentValues) {
    proc.frequency.setValue(1000);
    proc.waveform.setValue(0);
    // The one value sets only amplitude in the slot; the other places come from the processor as
    // it stands (1000 and 0), which gives "{ 0.25, 1000, 0 }".
    std::istringstream in("{ 0.25 }");
    preset.read(in);
    EXPECT_FALSE(in.fail());
    EXPECT_TRUE(preset.isSet());
    EXPECT_EQ(written(preset), "{ 0.25, 1000, 0 }");
    EXPECT_EQ(proc.amplitude.value(), 0.0) << "reading never touches the processor";
}

TEST_F(Presets, EmptyListEmptiesTheSlot) {
    preset.store();
    // Each spelling is read into a slot that store() has just set, so a slot still set after
    // read() shows that this spelling was not taken as empty.
    for (const char* text : {"{ }", "{  }", "{}"}) {
        preset.store();
        std::istringstream in(text);
        preset.read(in);
        EXPECT_FALSE(preset.isSet()) << text;
        EXPECT_FALSE(in.fail()) << text;
    }
}

TEST_F(Presets, DamagedTextLeavesWhatWasNotReached) {
    struct Case {
        const char* text;
        bool set;
        const char* after;
        bool fails;
    };
    // Once a brace has been read, the slot ends up set, and the places not reached take the
    // processor's values 440 and 1; surplus values are dropped, and the stream fails only when the
    // closing brace never comes.
    const Case cases[] = {
        {"0.5", false, "{  }", true},                     // no brace: unchanged
        {"{ 0.5, x }", true, "{ 0.5, 440, 1 }", true},    // stops at the bad value
        {"{ 0.5, 220", true, "{ 0.5, 220, 1 }", true},    // input ends in the list
        {"{ 1, 2, 3, 4, 5 }", true, "{ 1, 2, 3 }", false},
        {"{ 1, 2, 3, 4", true, "{ 1, 2, 3 }", true},
        {"{", false, "{  }", true},
    };
    for (const auto& c : cases) {
        SGPreset p(proc.propertyTable());
        std::istringstream in(c.text);
        p.read(in);
        EXPECT_EQ(p.isSet(), c.set) << c.text;
        EXPECT_EQ(written(p), c.after) << c.text;
        EXPECT_EQ(in.fail(), c.fails) << c.text;
    }
}

TEST_F(Presets, TextRoundTrips) {
    proc.amplitude.setValue(0.75);
    proc.frequency.setValue(1234.5);
    preset.store();
    std::ostringstream out;
    preset.write(out);
    // A second processor with its own table receives the text, so the values travel only through
    // write, read and recall; 1234.5 must come through the text form exactly.
    ThreeParams other;
    SGPreset copy(other.propertyTable());
    std::istringstream in(out.str());
    copy.read(in);
    copy.recall();
    EXPECT_EQ(other.amplitude.value(), 0.75);
    EXPECT_EQ(other.frequency.value(), 1234.5);
}

}  // namespace
