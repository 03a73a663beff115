// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

#include "params/SG8CharsProperty.h"
#include "params/SGBoolProperty.h"
#include "params/SGCStringProperty.h"
#include "params/SGDoubleProperty.h"
#include "params/SGDynamicPropertyTable.h"
#include "params/SGIntProperty.h"
#include "params/SGRangeProperty.h"
#include "support/AudioThreadGuard.h"
#include "support/TestProcessors.h"

using vantrel::test::AudioThreadGuard;
using vantrel::test::ThreeParams;

namespace {

// Renders one property in its text form, so a case can compare both what is written and what reads
// back.
std::string written(const SGProperty& p) {
    std::ostringstream out;
    p.write(out);
    return out.str();
}

// The table form writes every property as a brace list, "{ a, b, c }", with ", " between the
// values.
std::string written(SGPropertyTable& t) {
    std::ostringstream out;
    t.write(out);
    return out.str();
}

// Clears each property's bit through testAndClearChanged, so a later isChanged() reflects only
// what the test did afterwards.
void clearAll(SGPropertyTable& t) {
    for (int i = 0; i < t.count(); ++i) t.property(i).testAndClearChanged();
}

TEST(PropertyText, EveryTypeWritesItsTextForm) {
    struct Case {
        std::unique_ptr<SGProperty> property;
        std::string text;
    };
    // Doubles are written in six significant digits, so 1234567.0 becomes "1.23457e+06", which
    // need not equal the value but must read back to the same text. Texts are quoted with
    // backslash escapes. Eight-chars writes a space after every value, the last one included.
    Case cases[] = {
        {std::make_unique<SGBoolProperty>(true), "1"},
        {std::make_unique<SGBoolProperty>(false), "0"},
        {std::make_unique<SGIntProperty>(-42), "-42"},
        {std::make_unique<SGDoubleProperty>(440.0), "440"},
        {std::make_unique<SGDoubleProperty>(0.25), "0.25"},
        {std::make_unique<SGDoubleProperty>(1234567.0), "1.23457e+06"},
        {std::make_unique<SGDoubleProperty>(-0.000125), "-0.000125"},
        {std::make_unique<SGRangeProperty>(0.25f, 0.75f), "0.25 0.75"},
        {std::make_unique<SGCStringProperty>("a\"b"), "\"a\\\"b\""},
        {std::make_unique<SGCStringProperty>("c:\\x"), "\"c:\\\\x\""},
        // Line ends are written so that the text never breaks the line it stands on.
        {std::make_unique<SGCStringProperty>("a\nb\r"), "\"a\\nb\\r\""},
        {std::make_unique<SGCStringProperty>("\\n"), "\"\\\\n\""},
        {std::make_unique<SGCStringProperty>(), "\"\""},
        {std::make_unique<SGCStringProperty>(""), "\"\""},
        {std::make_unique<SG8CharsProperty>(SGEightChars{{1, -1, 0, 0, 0, 0, 0, 127}}),
         "1 -1 0 0 0 0 0 127 "},
    };
    for (auto& c : cases) {
        EXPECT_EQ(written(*c.property), c.text);
        // And the text reads back into an equal value.
        auto copy = c.property->clone();
        std::istringstream in(c.text);
        copy->read(in);
        EXPECT_FALSE(in.fail()) << c.text;
        EXPECT_EQ(written(*copy), c.text);
    }
}

// Reading undoes the escape, turning the five characters between the quotes into a, quote, b; a
// raw line break inside the quotes is kept as it stands, even though write() never produces one.
TEST(PropertyText, TextWithQuoteReadsBackTheSameThreeCharacters) {
    SGCStringProperty p;
    std::istringstream in("\"a\\\"b\"");
    p.read(in);
    EXPECT_STREQ(p.text(), "a\"b");
    std::istringstream multiLine("\"one\ntwo\"");
    p.read(multiLine);
    EXPECT_STREQ(p.text(), "one\ntwo");
}

TEST(PropertyText, ParseFailuresKeepTheValueAndMarkTheStream) {
    struct Case {
        std::unique_ptr<SGProperty> property;
        std::string input;
        std::string after;  // the text form after the failed read
    };
    // A failed read keeps the old value in every case but the flag, where "2" reads as false.
    // Eight-chars with only three numbers keeps all eight old values rather than a mix.
    Case cases[] = {
        {std::make_unique<SGIntProperty>(7), "x", "7"},
        {std::make_unique<SGIntProperty>(7), "99999999999", "7"},
        {std::make_unique<SGDoubleProperty>(1.5), "-", "1.5"},
        {std::make_unique<SGDoubleProperty>(1.5), "", "1.5"},
        {std::make_unique<SGBoolProperty>(true), "2", "0"},  // a bad flag reads as false
        {std::make_unique<SGRangeProperty>(1.0f, 2.0f), "0.5", "1 2"},
        {std::make_unique<SGCStringProperty>("keep"), "nope\"", "\"keep\""},
        {std::make_unique<SGCStringProperty>("keep"), "\"never closed", "\"keep\""},
        {std::make_unique<SGCStringProperty>("keep"), "\"ends in escape\\", "\"keep\""},
        {std::make_unique<SG8CharsProperty>(SGEightChars{{1, 2, 3, 4, 5, 6, 7, 8}}), "1 2 3",
         "1 2 3 4 5 6 7 8 "},
    };
    for (auto& c : cases) {
        // The bit is cleared so that the isChanged() check after the read can only come from the
        // read itself.
        c.property->testAndClearChanged();
        std::istringstream in(c.input);
        c.property->read(in);
        EXPECT_TRUE(in.fail()) << c.input;
        EXPECT_EQ(written(*c.property), c.after) << c.input;
        EXPECT_TRUE(c.property->isChanged()) << "a failed read still marks the property";
    }
}

// Range values are narrowed to float and clamped without failing: 1e300 becomes FLT_MAX.
// Eight-chars values wrap into a signed byte: 255 gives -1, 256 gives 0 and -129 gives 127.
// Doubles accept leading spaces and an upper-case exponent.
TEST(PropertyText, NumbersNarrowAndWrapAsStored) {
    SGRangeProperty r;
    std::istringstream in("1e300 -1e300");
    r.read(in);
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(r.low(), FLT_MAX);
    EXPECT_EQ(r.high(), -FLT_MAX);

    SG8CharsProperty e;
    std::istringstream bytes("255 256 -129 1 2 3 4 5");
    e.read(bytes);
    EXPECT_EQ(written(e), "-1 0 127 1 2 3 4 5 ");

    SGDoubleProperty d;
    std::istringstream forms("  -2.5E-3");
    d.read(forms);
    EXPECT_EQ(d.value(), -2.5e-3);
}

// A text one character over kMaxLength fails and leaves "old", yet the read goes on through the
// closing quote; after clear(), the next word is "rest", so a line holding more values stays in
// step.
TEST(PropertyText, OverlongTextIsRefusedAndTheLineStaysInStep) {
    SGCStringProperty p("old");
    std::string huge(SGCStringProperty::kMaxLength + 1, 'x');
    std::istringstream in("\"" + huge + "\" rest");
    p.read(in);
    EXPECT_TRUE(in.fail());
    EXPECT_STREQ(p.text(), "old");
    in.clear();
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "rest");

    std::string longest(SGCStringProperty::kMaxLength, 'y');
    // Exactly kMaxLength characters is the longest text that is accepted.
    std::istringstream fits("\"" + longest + "\"");
    p.read(fits);
    EXPECT_FALSE(fits.fail());
    EXPECT_EQ(std::string(p.text()), longest);
}

// testAndClearChanged returns the bit and then clears it, so only the first of two calls in a row
// returns true.
TEST(PropertyChange, EveryWriteSetsTheBitAndTestingClearsIt) {
    SGDoubleProperty d(1.0);
    EXPECT_TRUE(d.isChanged()) << "constructed as changed";
    EXPECT_TRUE(d.testAndClearChanged());
    EXPECT_FALSE(d.testAndClearChanged());
    d.setValue(2.0);
    EXPECT_TRUE(d.testAndClearChanged());

    SGIntProperty i(0);
    i.testAndClearChanged();
    d.testAndClearChanged();
    d.assignFrom(i);  // other type: nothing
    EXPECT_FALSE(d.isChanged());
    EXPECT_EQ(d.value(), 2.0);
    SGDoubleProperty other(5.0);
    d.assignFrom(other);
    EXPECT_TRUE(d.isChanged());
    EXPECT_EQ(d.value(), 5.0);
    EXPECT_EQ(d.typeCode(), SGProperty::DoubleType);
    // flags() holds the type code and the changed bit together.
    EXPECT_EQ(d.flags(), SGProperty::DoubleType | SGProperty::kChangedBit);

    // A clone comes out marked as changed, like a newly constructed property.
    auto c = other.clone();
    EXPECT_TRUE(c->isChanged());
}

// Setting or assigning text equal to the present text leaves the bit clear, so a window that
// writes the same text again reports no change.
TEST(PropertyChange, EqualTextChangesNothing) {
    SGCStringProperty s("same");
    s.testAndClearChanged();
    s.setValue("same");
    EXPECT_FALSE(s.isChanged());
    SGCStringProperty source("same");
    s.assignFrom(source);
    EXPECT_FALSE(s.isChanged());
    s.setValue("new");
    EXPECT_TRUE(s.testAndClearChanged());
    SGCStringProperty none;
    s.copyValue(none);  // from no text at all: the text goes, and the change is marked
    EXPECT_TRUE(s.isChanged());
    EXPECT_EQ(s.text(), nullptr);
    EXPECT_EQ(none.clone()->typeCode(), SGProperty::CStringType);
    EXPECT_EQ(static_cast<SGCStringProperty&>(*none.clone()).text(), nullptr);
}

// The audio thread parses a text while the window replaces it, twice: the text it holds must stay
// whole until it lets go (the sanitizer build sees any read of a freed text).
TEST(PropertyText, ATextBeingReadOutlivesTwoReplacements) {
    // The Reading keeps its text alive across two replacements; AudioThreadGuard counts
    // allocations and frees on the reader's thread, and the test requires zero of each while the
    // reading is held.
    SGCStringProperty p("first text");
    std::atomic<int> stage{0};
    std::string seen;
    // These start at -1, so a reader that never reached its counts fails both checks.
    long allocations = -1, frees = -1;
    std::thread reader([&] {
        AudioThreadGuard guard;
        {
            const SGCStringProperty::Reading reading(p);
            stage.store(1);
            while (stage.load() != 2) std::this_thread::yield();
            allocations = guard.allocations();
            frees = guard.frees();
            seen = reading.text();  // after both replacements
        }
    });
    while (stage.load() != 1) std::this_thread::yield();
    // Both replacements happen while the reader waits at stage 1, so neither one may free the text
    // it holds.
    p.setValue("second text");
    p.setValue("third text");
    stage.store(2);
    reader.join();
    EXPECT_EQ(seen, "first text");
    EXPECT_EQ(allocations, 0) << "a reading allocates nothing";
    EXPECT_EQ(frees, 0) << "a reading frees nothing";
    EXPECT_EQ(p.copy(), "third text");
    p.setValue("fourth text");  // no reader left: what was retired goes now
    EXPECT_STREQ(p.text(), "fourth text");
}

// Readers on two threads and writers on two (the window, and a control thread without one):
// every text read is one that was written, whole.
TEST(PropertyText, ReadersOnAnyThreadSeeOnlyWholeTextsWhileTwoThreadsWrite) {
    // The four texts differ in length, and the last is long. A null text counts as unknown, as
    // does any text that matches none of them.
    const char* const texts[] = {"0,0, 1,1", "0.5,-0.5, -0.5,0.5, 0,0", "", "a much longer text "
                                 "that is certainly allocated anew every time it is written"};
    SGCStringProperty p(texts[0]);
    std::atomic<bool> stop{false};
    std::atomic<long> unknown{0};
    auto read = [&] {
        while (!stop.load()) {
            const SGCStringProperty::Reading reading(p);
            const char* t = reading.text();
            bool known = false;
            for (const char* w : texts) known = known || (t && std::strcmp(t, w) == 0);
            if (!known) unknown.fetch_add(1);
        }
    };
    // The two writers start one place apart in the cycle, so they mostly write different texts at
    // the same moment, 20000 times each.
    auto write = [&](int from) {
        for (int n = 0; n < 20000; ++n) p.setValue(texts[(from + n) % 4]);
    };
    std::thread r1(read), r2(read);
    std::thread w1(write, 0), w2(write, 1);
    // The readers stop only after both writers have finished, so every write overlaps some
    // reading.
    w1.join();
    w2.join();
    stop.store(true);
    r1.join();
    r2.join();
    EXPECT_EQ(unknown.load(), 0);
}

// A fresh table writes the defaults in declaration order: amplitude, frequency, waveform.
TEST(PropertyTable, WritesAndReadsTheBraceList) {
    ThreeParams p;
    SGPropertyTable& t = p.propertyTable();
    EXPECT_EQ(written(t), "{ 0, 440, 1 }");

    clearAll(t);
    // A short list sets only amplitude; the properties it does not reach keep their values and
    // stay unmarked.
    std::istringstream shortList("{ 0.5 }");
    t.read(shortList);
    EXPECT_FALSE(shortList.fail());
    EXPECT_EQ(p.amplitude.value(), 0.5);
    EXPECT_EQ(p.frequency.value(), 440.0);
    EXPECT_FALSE(p.frequency.isChanged());
    EXPECT_FALSE(p.waveform.isChanged());

    // Surplus values are consumed through the closing brace, so the next word on the stream is
    // "after".
    std::istringstream longList("{ 0.5, 220, 0, 7, 8 } after");
    t.read(longList);
    EXPECT_FALSE(longList.fail());
    EXPECT_EQ(written(t), "{ 0.5, 220, 0 }");
    std::string after;
    longList >> after;
    EXPECT_EQ(after, "after");

    clearAll(t);
    // Without an opening brace the read fails before touching anything, so amplitude stays
    // unmarked.
    std::istringstream noBrace("0.5");
    t.read(noBrace);
    EXPECT_TRUE(noBrace.fail());
    EXPECT_FALSE(p.amplitude.isChanged());
}

TEST(PropertyTable, DamagedListsStopAtTheFaultOrTheEndOfInput) {
    struct Case {
        const char* text;
        const char* after;
        bool fails;
    };
    // Values before a fault are kept and later places keep their defaults; the stream fails unless
    // the list closes. Spaces are optional, as "{0.5,220,0}" shows.
    const Case cases[] = {
        {"{ 0.5, 220", "{ 0.5, 220, 1 }", true},     // input ends in the list
        {"{ 0.5, 22", "{ 0.5, 22, 1 }", true},       // ends in the middle of a value
        {"{ 0.5, ", "{ 0.5, 440, 1 }", true},        // ends after a separator
        {"{ 0.5; 220 }", "{ 0.5, 440, 1 }", true},   // wrong separator
        {"{ 0.5, x, 3 }", "{ 0.5, 440, 1 }", true},  // a value that does not parse
        {"{ 1, 2, 3, 4", "{ 1, 2, 3 }", true},       // surplus without a closing brace
        {"{", "{ 0, 440, 1 }", true},
        {"", "{ 0, 440, 1 }", true},
        {"{ }", "{ 0, 440, 1 }", false},
        {"{}", "{ 0, 440, 1 }", false},
        {"{0.5,220,0}", "{ 0.5, 220, 0 }", false},
    };
    for (const auto& c : cases) {
        ThreeParams p;
        std::istringstream in(c.text);
        p.propertyTable().read(in);
        EXPECT_EQ(in.fail(), c.fails) << c.text;
        EXPECT_EQ(written(p.propertyTable()), c.after) << c.text;
    }
}

// Lookups never return null: an unknown name (matched with case) or an index out of range gives
// SGNullProperty, and indexOf gives -1.
TEST(PropertyTable, LookupsNeverGiveNothing) {
    ThreeParams p;
    SGPropertyTable& t = p.propertyTable();
    EXPECT_EQ(t.count(), 3);
    EXPECT_EQ(&t.findProperty("Frequency"), &p.frequency);
    EXPECT_EQ(&t.findProperty("frequency"), &SGNullProperty);
    EXPECT_EQ(t.indexOf("frequency"), -1);
    EXPECT_EQ(t.indexOf("Waveform"), 2);
    EXPECT_EQ(&t.property(3), &SGNullProperty);
    EXPECT_EQ(&t.property(-1), &SGNullProperty);
    EXPECT_EQ(t.info(1).name, "Frequency");
    EXPECT_EQ(t.info(1).maximum, 20000.0);
    // SGNullProperty reads as true.
    EXPECT_TRUE(SGNullProperty.value());
}

// Building a's table first must not bind b's table to a's properties: each instance's table
// reaches its own members while sharing one description.
TEST(PropertyTable, OneDescriptionServesEveryInstance) {
    ThreeParams a, b;
    a.propertyTable();
    b.frequency.setValue(1000.0);
    EXPECT_EQ(&b.propertyTable().property(1), &b.frequency);
    EXPECT_EQ(&a.propertyTable().property(1), &a.frequency);
    EXPECT_EQ(written(a.propertyTable()), "{ 0, 440, 1 }");
    EXPECT_EQ(written(b.propertyTable()), "{ 0, 1000, 1 }");
}

// On a new processor, each property reports changed exactly once, so a first pass can send every
// value.
TEST(PropertyTable, NewProcessorReportsEveryPropertyChangedOnce) {
    ThreeParams p;
    SGPropertyTable& t = p.propertyTable();
    for (int i = 0; i < t.count(); ++i) EXPECT_TRUE(t.property(i).testAndClearChanged()) << i;
    for (int i = 0; i < t.count(); ++i) EXPECT_FALSE(t.property(i).testAndClearChanged()) << i;
}

// A processor with no properties writes an empty list and reads a list with values without
// failing; the values are skipped.
TEST(PropertyTable, ProcessorWithoutPropertiesWritesAnEmptyList) {
    vantrel::test::Sink s;
    EXPECT_EQ(s.propertyTable().count(), 0);
    std::ostringstream out;
    s.writeProperties(out);
    EXPECT_EQ(out.str(), "{  }");
    std::istringstream in("{ 1, 2 }");
    s.readProperties(in);
    EXPECT_FALSE(in.fail());
}

// The ClassInfo gives the names and ranges, and the table owns the values added in the same order,
// so index 1 is both "Resonance" and the 0.1 property.
TEST(PropertyTable, DynamicTableFindsOwnedProperties) {
    SGDynamicPropertyTable::ClassInfo info;
    info.addProperty("Cutoff", nullptr, 0, 1);
    info.addProperty("Resonance", nullptr, 0, 1);
    SGDynamicPropertyTable t(&info);
    t.addProperty(std::make_unique<SGDoubleProperty>(0.5));
    t.addProperty(std::make_unique<SGDoubleProperty>(0.1));
    EXPECT_EQ(written(t), "{ 0.5, 0.1 }");
    EXPECT_EQ(t.indexOf("Resonance"), 1);
    EXPECT_EQ(&t.findProperty("Drive"), &SGNullProperty);
    std::istringstream in("{ 0.25, 0.75 }");
    t.read(in);
    EXPECT_EQ(written(t), "{ 0.25, 0.75 }");
}

}  // namespace
