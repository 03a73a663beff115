// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ContraptionFixtures.h"
#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTInstanceNumberer.h"

using vantrel::test::ParamsMaker;

namespace {

// next() returns the lowest number from 1 up that is neither handed out nor taken; release() makes
// a number available again.
TEST(InstanceNumberer, GivesTheLowestFreeNumberPastAnyOldLimit) {
    VTInstanceNumberer numbers;
    EXPECT_EQ(numbers.next(), 1);
    EXPECT_EQ(numbers.next(), 2);
    // With 1 and 2 handed out and 4 taken by hand, the free numbers are 3, 5, 6 and so on, which
    // the next two calls return in that order.
    numbers.take(4);
    EXPECT_EQ(numbers.next(), 3);
    EXPECT_EQ(numbers.next(), 5) << "4 was taken by hand";
    numbers.release(2);
    EXPECT_TRUE(numbers.isFree(2));
    EXPECT_EQ(numbers.next(), 2);

    VTInstanceNumberer many;
    // Handing out goes on without a cap: 5000 numbers in order, and isFull() stays false.
    for (int n = 1; n <= 5000; ++n) ASSERT_EQ(many.next(), n);
    EXPECT_FALSE(many.isFull());
    many.release(1000);
    many.release(3000);
    EXPECT_EQ(many.next(), 1000);
    EXPECT_EQ(many.next(), 3000);
    EXPECT_EQ(many.next(), 5001);
    // Taking 5003 by hand makes next() skip it: 5002, then 5004.
    many.take(5003);
    EXPECT_EQ(many.next(), 5002);
    EXPECT_EQ(many.next(), 5004) << "5003 was taken by hand";
}

TEST(InstanceNumberer, EveryNumberANameCanCarryIsRecordedAndNoOther) {
    VTInstanceNumberer numbers;
    for (int n : {1025, 4096, 999999999}) {
        EXPECT_TRUE(numbers.isFree(n)) << n;
        numbers.take(n);
        EXPECT_FALSE(numbers.isFree(n)) << n;
    }
    // Numbers outside 1 to 999999999 are never free, and take and release ignore them; next()
    // still returning 1 shows take(0) and take(-1) marked nothing.
    for (int n : {0, -1, 1000000000}) {
        EXPECT_FALSE(numbers.isFree(n)) << n;
        numbers.take(n);
        numbers.release(n);
    }
    EXPECT_EQ(numbers.next(), 1);
    numbers.release(1025);
    EXPECT_TRUE(numbers.isFree(1025));
}

// The number is the run of one to nine digits after the last "_" at the end of the name; leading
// zeros count ("007" is 7), and anything else gives 0.
TEST(InstanceNumberer, TrailingNumberNeedsAnUnderscoreAndOneToNineDigits) {
    struct Case {
        const char* name;
        int number;
    } cases[] = {
        {"TestGen_7", 7},
        {"Mixer_3", 3},
        {"_5", 5},
        {"TestGen_007", 7},
        {"TestGen_123456789", 123456789},
        {"TestGen_1234567890", 0},
        {"TestGen", 0},
        {"TestGen_", 0},
        {"TestGen7", 0},
        {"7", 0},
        {"", 0},
        {"TestGen_7x", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VTContraptionMaker::trailingNumber(c.name), c.number) << c.name;
}

// Each test gets a fresh TestGen maker; made owns the contraptions, so erasing one destroys it and
// gives its number back.
struct Naming : ::testing::Test {
    ParamsMaker maker{"TestGen", "Signal Generators", 1002};
    std::vector<std::unique_ptr<VTContraption>> made;

    // The returned reference is the contraption's own name and stays valid only while that
    // contraption remains in made.
    const std::string& make(std::string_view requested = {}) {
        made.push_back(maker.create(requested));
        return made.back()->name();
    }
    void destroy(const std::string& name) {
        std::erase_if(made, [&](const auto& c) { return c->name() == name; });
    }
};

TEST_F(Naming, MenuCreatedInstancesAreNumberedAndNumbersComeBack) {
    EXPECT_EQ(make(), "TestGen_1");
    EXPECT_EQ(make(), "TestGen_2");
    EXPECT_EQ(make(), "TestGen_3");
    destroy("TestGen_2");
    // The freed 2 is the lowest free number, so it is reused before 4.
    EXPECT_EQ(make(), "TestGen_2");
    EXPECT_EQ(make(), "TestGen_4");
}

TEST_F(Naming, RequestedNameIsKeptWhenItsNumberIsFree) {
    EXPECT_EQ(make("TestGen_7"), "TestGen_7");
    EXPECT_FALSE(maker.numberer().isFree(7));
    EXPECT_EQ(make(), "TestGen_1");
    // 7 is in use and 1 is already handed out, so the refused request gets the lowest free number,
    // 2.
    EXPECT_EQ(make("TestGen_7"), "TestGen_2") << "a second TestGen_7 gets a fresh number";
    destroy("TestGen_7");
    EXPECT_TRUE(maker.numberer().isFree(7)) << "the kept name's number is released";
}

TEST_F(Naming, RequestedNamesThatCannotKeepTheirNumberGetAFreshOne) {
    const char* refused[] = {
        "TestGen_1234567890",  // ten digits: the last nine follow a digit, not "_"
        "TestGen",             // no number
        "TestGen_0",           // 0 is no instance number
        "Test Gen_5",  // a name with whitespace would break the document line
        "TestGen\t_6",
    };
    // Each refused request falls back to the next fresh number, so expected runs 1 to 5 over the
    // list and reaches 6 for the long name.
    int expected = 1;
    for (const char* name : refused)
        EXPECT_EQ(make(name), "TestGen_" + std::to_string(expected++)) << name;
    // 199 letters plus "_9" make 201 characters, which is refused; the 199-character name on the
    // next line is kept and takes the number 9.
    EXPECT_EQ(make(std::string(199, 'a') + "_9"), "TestGen_" + std::to_string(expected++))
        << "longer than a name token may be";
    EXPECT_EQ(make(std::string(197, 'a') + "_9"), std::string(197, 'a') + "_9");
}

TEST_F(Naming, ARequestedNameNeedNotStartWithTheMakersName) {
    ParamsMaker mixer("M2Mixer", "Mixers", 1016);
    auto a = mixer.create("Mixer_3");
    EXPECT_EQ(a->name(), "Mixer_3");
    auto b = mixer.create("M2Mixer_3");
    // Only the maker's own numbers are checked: the prefix does not matter, but 3 is already in
    // use, so the lowest free number, 1, is given.
    EXPECT_EQ(b->name(), "M2Mixer_1") << "number 3 is in use in this maker";
    // TestGen's numberer still has 3 free, so creation keeps the name even though the M2Mixer
    // contraption already has it.
    EXPECT_EQ(make("Mixer_3"), "Mixer_3") << "each maker has its own numbers";
}

TEST_F(Naming, ARenameKeepsTheRuleAndMovesTheNumber) {
    make();  // TestGen_1
    make();  // TestGen_2
    VTContraption& second = *made.back();
    struct Case {
        std::string name;
        bool refused;
    } cases[] = {
        {"Osc", true},                      // no number
        {"Osc_0", true},                    // 0 is no instance number
        {"Osc_1", true},                    // TestGen_1 has the number 1
        {"TestGen_1", true},                // and the name
        {"Lead Osc_5", true},               // whitespace would break the document line
        {"", true},
        {std::string(199, 'a') + "_9", true},  // longer than a name token
        {"Osc_1234567890", true},           // ten digits: the number ends after nine
        {"Osc_2", false},                   // its own number under another name
        {"Lead_7", false},
    };
    for (const Case& c : cases) {
        // renameRefusal returns an empty string when the name is accepted; otherwise it returns a
        // message, which must quote the refused name.
        const std::string why = second.renameRefusal(c.name);
        EXPECT_EQ(why.empty(), !c.refused) << c.name << ": " << why;
        if (c.refused) EXPECT_NE(why.find(c.name), std::string::npos) << why;
    }

    // A rename updates the factory lookup, releases the old number 2 and takes 7 in the maker's
    // numberer.
    second.rename("Lead_7");
    EXPECT_EQ(second.name(), "Lead_7");
    EXPECT_EQ(VTContraptionFactory::instance().findContraption("Lead_7"), &second);
    EXPECT_EQ(VTContraptionFactory::instance().findContraption("TestGen_2"), nullptr);
    EXPECT_TRUE(maker.numberer().isFree(2)) << "the old number is free again";
    EXPECT_FALSE(maker.numberer().isFree(7));
    // The released 2 is again the lowest free number.
    EXPECT_EQ(make(), "TestGen_2");
    destroy("Lead_7");
    EXPECT_TRUE(maker.numberer().isFree(7)) << "the new number goes with the contraption";
}

TEST_F(Naming, ANameOfAnotherKindIsRefusedEvenWhenTheNumberIsFree) {
    ParamsMaker mixer("M2Mixer", "Mixers", 1016);
    auto m = mixer.create({});  // M2Mixer_1
    make("Osc_4");
    // Renaming checks names held by live contraptions of any kind, so "Osc_4" is refused here
    // although creation with make() accepted it.
    EXPECT_NE(m->renameRefusal("Osc_4"), "") << "TestGen's name, though M2Mixer's 4 is free";
    EXPECT_EQ(m->renameRefusal("Osc_5"), "");
}

// For an Unnumbered maker, renaming is refused even to a name that has a number.
TEST(UnnumberedNaming, DeviceContraptionsKeepTheirNames) {
    ParamsMaker out("SoundOut", "Input / Output", 1001, VTContraptionMaker::Naming::Unnumbered,
                    VTContraptionMaker::Editor::Present);
    auto a = out.create({});
    EXPECT_NE(a->renameRefusal("Main_1"), "");
}

// Unnumbered makers use the requested name when it is usable and the maker's own name otherwise,
// and they never take or release numbers.
TEST(UnnumberedNaming, InstancesAreNamedAfterTheMakerOrTheRequest) {
    ParamsMaker out("SoundOut", "Input / Output", 1001, VTContraptionMaker::Naming::Unnumbered,
                    VTContraptionMaker::Editor::Present);
    auto a = out.create({});
    EXPECT_EQ(a->name(), "SoundOut");
    auto b = out.create("MainOut");
    EXPECT_EQ(b->name(), "MainOut");
    auto c = out.create("Main Out");
    EXPECT_EQ(c->name(), "SoundOut") << "an unusable request falls back on the maker's name";
    // The trailing "_3" is kept as part of the name but does not reserve 3.
    auto d = out.create("SoundOut_3");
    EXPECT_EQ(d->name(), "SoundOut_3");
    EXPECT_TRUE(out.numberer().isFree(3)) << "unnumbered makers take no numbers";
    d.reset();
    EXPECT_EQ(out.numberer().next(), 1) << "and release none";
}

// 1500 menu creations get 1 to 1500, and the kind stays available afterwards.
TEST(NumberLimit, AnyCountOfOneKindIsNamedWithItsNumber) {
    ParamsMaker maker("TestGen", "Signal Generators", 1002);
    std::vector<std::unique_ptr<VTContraption>> made;
    for (int n = 1; n <= 1500; ++n) {
        made.push_back(maker.create({}));
        ASSERT_NE(made.back(), nullptr) << n;
        ASSERT_EQ(made.back()->name(), "TestGen_" + std::to_string(n));
    }
    EXPECT_TRUE(maker.isAvailable()) << "the New menu still offers the kind";
    auto kept = maker.create("TestGen_70000");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->name(), "TestGen_70000") << "a stored name keeps a number past 1024";
    auto taken = maker.create("TestGen_1200");
    // 1200 is taken, and 1 to 1500 are all in use, so the fallback is 1501.
    EXPECT_EQ(taken->name(), "TestGen_1501") << "1200 is in use";

    // made[i] holds TestGen_{i+1}, so index 1099 is TestGen_1100; its number becomes the lowest
    // free one and is handed out next.
    made.erase(made.begin() + 1099);  // TestGen_1100
    auto again = maker.create({});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->name(), "TestGen_1100");
}

}  // namespace
