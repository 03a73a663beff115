// SPDX-License-Identifier: GPL-3.0-or-later
// Every kind of the maker table describes itself and names every port it has, so the
// patcher's hints never fall back to bare numbers for a built-in kind.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTContraptionMaker.h"
#include "makers/VTMakerTable.h"

namespace {

VTContraptionFactory& factory() {
    // The makers are registered before the factory is used, so that its table is filled when the
    // tests read it.
    registerAllMakers();
    return VTContraptionFactory::instance();
}

TEST(PortNames, EveryKindHasADescriptionAndDistinctNamesForEveryPort) {
    for (int i = 0; i < factory().makerCount(); ++i) {
        VTContraptionMaker& maker = factory().maker(i);
        SCOPED_TRACE(maker.name());
        EXPECT_FALSE(maker.description().empty());
        EXPECT_EQ(maker.description().find('\n'), std::string::npos) << "one line";
        // An instance is built with no arguments only to learn its inlet and outlet counts.
        std::unique_ptr<VTContraption> c = maker.create({});
        ASSERT_NE(c, nullptr);
        using Names = std::function<std::string(int, int)>;
        // Each count is paired with the matching name function, so one loop checks both inlets and
        // outlets.
        const std::pair<int, Names> sides[] = {
            {c->inletCount(), [&](int k, int n) { return maker.inletName(k, n); }},
            {c->outletCount(), [&](int k, int n) { return maker.outletName(k, n); }}};
        for (const auto& [count, name] : sides) {
            std::set<std::string> seen;
            for (int k = 0; k < count; ++k) {
                // The name function gets the total count too, because a name may depend on it, as
                // "In" for one port but "Right In" for the second of two.
                const std::string port = name(k, count);
                EXPECT_FALSE(port.empty()) << "port " << k;
                // `insert` returns false for a name already seen, which flags duplicates within
                // one side.
                EXPECT_TRUE(seen.insert(port).second) << "twice: " << port;
            }
            // Asking for index `count` goes one past the last port, and the result must be an
            // empty string rather than a made-up name.
            EXPECT_EQ(name(count, count), "") << "no name beyond the last port";
        }
    }
}

TEST(PortNames, FamiliesNameTheirChannels) {
    struct Case {
        const char* kind;
        bool inlet;
        int index, count;
        const char* name;
    } cases[] = {
        {"SoundOut", true, 1, 2, "Right In"},  {"NastyReverb", false, 0, 2, "Left Out"},
        {"S3Mixer", true, 4, 6, "Ch 3 Left"},  {"S12Buss", true, 23, 24, "Ch 12 Right"},
        {"P4Mixer", true, 3, 4, "Ch 4"},       {"M2Buss", false, 0, 1, "Out"},
        {"Crossfader", true, 2, 4, "B Left"},  {"SSpat", false, 2, 3, "Reverb Send"},
        {"8x8Matrix", false, 7, 8, "Out 8"},   {"RingAM", true, 1, 2, "Modulator In"},
        {"Bassline", true, 0, 1, "Filter In"},
    };
    for (const Case& c : cases) {
        VTContraptionMaker* maker = factory().findMaker(c.kind);
        // `findMaker` gives null for an unknown kind; the assertion stops this test before the
        // null is used.
        ASSERT_NE(maker, nullptr) << c.kind;
        EXPECT_EQ(
            c.inlet ? maker->inletName(c.index, c.count) : maker->outletName(c.index, c.count),
            c.name)
            << c.kind;
    }
}

TEST(PortNames, PlugInPortsAreNamedByTheirCountWhenTheyHaveNoNames) {
    // The rule names ports by their position and the total count: the only port is "In", the
    // second of two is "Right In", and the third of four is "In 3".
    const VTPortNames::Rule in = VTPortNames::byCount("In");
    EXPECT_EQ(in(0, 1), "In");
    EXPECT_EQ(in(1, 2), "Right In");
    EXPECT_EQ(in(2, 4), "In 3");
}

}  // namespace
