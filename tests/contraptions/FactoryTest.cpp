// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ContraptionFixtures.h"

using vantrel::test::ParamsMaker;
using vantrel::test::registeredParamsMaker;

namespace {

// Every test shares this one factory for the whole run, so the tests read counts such as before,
// base or live first and check against them rather than against fixed numbers.
VTContraptionFactory& factory() { return VTContraptionFactory::instance(); }

TEST(Factory, MakersKeepTheirRegistrationOrderAndTheFirstOfANameWins) {
    ParamsMaker& first = registeredParamsMaker();
    // Static, so the addresses the factory hands back (checked through maker() and findMaker) stay
    // valid after the test returns.
    static ParamsMaker second("ParamsKind", "Effects", 1);
    static ParamsMaker other("OtherKind", "Effects", 2);
    int before = factory().makerCount();
    // A maker whose name is already registered still gets the next index; registerMaker returns
    // that index and the maker reports it through index().
    EXPECT_EQ(factory().registerMaker(second), before);
    EXPECT_EQ(factory().registerMaker(other), before + 1);
    EXPECT_EQ(second.index(), before);
    EXPECT_EQ(&factory().maker(before + 1), &other);
    // findMaker returns the earliest registered maker of a name, so second can never be found
    // under "ParamsKind".
    EXPECT_EQ(factory().findMaker("ParamsKind"), &first);
    EXPECT_EQ(factory().findMaker("paramskind"), nullptr) << "names are case-sensitive";

    // Creating by kind goes through the same lookup, so the contraption comes from the first
    // maker.
    auto made = factory().createContraption("ParamsKind", {});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(&made->maker(), &first);
}

// Failed lookups and creations, including one with an empty kind name, must leave both the maker
// list and the live contraption list as they were.
TEST(Factory, AnUnknownMakerCreatesNothingAndAddsNothing) {
    int makers = factory().makerCount();
    int live = factory().contraptionCount();
    EXPECT_EQ(factory().createContraption("NoSuchKind", "NoSuchKind_1"), nullptr);
    EXPECT_EQ(factory().createContraption("", {}), nullptr);
    EXPECT_EQ(factory().findMaker("NoSuchKind"), nullptr);
    EXPECT_EQ(factory().makerCount(), makers);
    EXPECT_EQ(factory().contraptionCount(), live);
    EXPECT_EQ(factory().findContraption("NoSuchKind_1"), nullptr);
}

// The late source is called once for each lookup that misses, with the missing name, and a maker
// it registers answers that same lookup.
TEST(Factory, LateMakersAreAskedForEachMissingNameUntilTheyHaveIt) {
    registeredParamsMaker();
    static ParamsMaker late("LateKind", "Effects", 1);
    std::vector<std::string> asked;
    factory().setLateMakerSource([&asked](std::string_view name) {
        asked.emplace_back(name);
        // The source may look names up while it registers without running itself again.
        EXPECT_EQ(factory().findMaker(name), nullptr);
        // This registers the late maker from inside the callback, while findMaker("LateKind") is
        // still running.
        if (name == "LateKind") factory().registerMaker(late);
    });
    EXPECT_NE(factory().findMaker("ParamsKind"), nullptr);
    EXPECT_TRUE(asked.empty()) << "a known name needs no late makers";
    EXPECT_EQ(factory().findMaker("StillUnknownKind"), nullptr);
    EXPECT_EQ(factory().findMaker("LateKind"), &late);
    // The second lookup finds the registered maker directly, so "LateKind" appears in asked only
    // once.
    EXPECT_EQ(factory().findMaker("LateKind"), &late);
    EXPECT_EQ(asked, (std::vector<std::string>{"StillUnknownKind", "LateKind"}))
        << "a maker registered late is found as any other";
    // The source is cleared so later tests on the shared factory never reach this lambda, which
    // refers to the local asked.
    factory().setLateMakerSource(nullptr);
}

TEST(Factory, ListsLiveContraptionsInCreationOrderAndFindsThemByName) {
    registeredParamsMaker();
    int base = factory().contraptionCount();
    auto a = factory().createContraption("ParamsKind", {});
    auto b = factory().createContraption("ParamsKind", {});
    auto c = factory().createContraption("ParamsKind", {});
    ASSERT_EQ(factory().contraptionCount(), base + 3);
    EXPECT_EQ(&factory().contraption(base), a.get());
    EXPECT_EQ(&factory().contraption(base + 2), c.get());
    EXPECT_EQ(factory().findContraption(b->name()), b.get());

    std::string bName = b->name();
    // Destroying the contraption removes it from the factory, and every later one moves down one
    // index.
    b.reset();
    EXPECT_EQ(factory().contraptionCount(), base + 2);
    EXPECT_EQ(&factory().contraption(base + 1), c.get());
    EXPECT_EQ(factory().findContraption(bName), nullptr);
}

// With two live contraptions of one name, findContraption returns the older; when that one is
// destroyed, the remaining one is found.
TEST(Factory, ANamesakeTakesTheNameOverWhenTheFoundOneGoes) {
    // Two makers can hand out the same name only through hand-edited text.
    ParamsMaker one("KindOne", "", 0);
    ParamsMaker two("KindTwo", "", 0);
    auto older = one.create("Same_4");
    auto newer = two.create("Same_4");
    EXPECT_EQ(factory().findContraption("Same_4"), older.get()) << "the older one is found";
    newer.reset();
    EXPECT_EQ(factory().findContraption("Same_4"), older.get());
    newer = two.create("Same_4");
    older.reset();
    EXPECT_EQ(factory().findContraption("Same_4"), newer.get()) << "never a destroyed one";
    newer.reset();
    EXPECT_EQ(factory().findContraption("Same_4"), nullptr);
}

}  // namespace
