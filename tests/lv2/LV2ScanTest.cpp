// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "LV2TestPlugins.h"
#include "library/plugins/VSTPluginScan.h"
#include "library/plugins/lv2/LV2World.h"
#include "params/SGPropertyUnits.h"
#include "support/RecordingMessageBox.h"

using namespace vantrel::test;
using namespace vantrel::test::lv2;

namespace {

// Returns the top-level folder of the scanned tree with this name, or null.
const PluginFolder* classFolder(const std::string& name) {
    for (const PluginFolder& f : scan().tree->folders)
        if (f.name == name) return &f;
    return nullptr;
}

// Searches every folder and returns the first entry whose path is the URI, or null.
const PluginEntry* entryOf(const std::string& uri) {
    for (const PluginFolder& f : scan().tree->folders)
        for (const PluginEntry& e : f.plugins)
            if (e.path == uri) return &e;
    return nullptr;
}

}  // namespace

TEST(LV2Scan, FoldersComeFromLv2PathOrTheUsualPlaces) {
    // The empty segment between "::" is dropped.
    EXPECT_EQ(LV2World::foldersFrom("/a:/b::/c", "/home/u"),
              (std::vector<std::string>{"/a", "/b", "/c"}));
    // Without a path list, the usual folders follow, the home one first.
    std::vector<std::string> usual = LV2World::foldersFrom(nullptr, "/home/u");
    ASSERT_GE(usual.size(), 3u);
    EXPECT_EQ(usual[0], "/home/u/.lv2");
    EXPECT_EQ(usual[1], "/usr/local/lib/lv2");
    EXPECT_EQ(usual[2], "/usr/lib/lv2");
    // Any further usual folders lie under /usr/lib/.
    if (usual.size() > 3) EXPECT_EQ(usual[3].rfind("/usr/lib/", 0), 0u);
    // Without a home directory, the home folder is left out, so the list starts with
    // /usr/local/lib/lv2.
    EXPECT_EQ(LV2World::foldersFrom("", nullptr).front(), "/usr/local/lib/lv2");
}

TEST(LV2Scan, DebianPluginsBecomeKindsGroupedByClass) {
    const PluginFolder* delays = classFolder("Delay");
    ASSERT_NE(delays, nullptr);
    const PluginEntry* delay = entryOf(kDelay);
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->name, "MDA Delay");
    EXPECT_NE(std::find_if(delays->plugins.begin(), delays->plugins.end(),
                           [](const PluginEntry& e) { return e.path == kDelay; }),
              delays->plugins.end());
    ASSERT_NE(classFolder("Instrument"), nullptr);
    EXPECT_NE(entryOf(kSynth), nullptr);
    EXPECT_NE(entryOf(kDjFlanger), nullptr) << "swh-lv2";
    // Folders and the plug-ins in each are in caption order.
    const auto& folders = scan().tree->folders;
    for (std::size_t i = 1; i < folders.size(); ++i)
        EXPECT_TRUE(PluginFolder::captionLess(folders[i - 1].name, folders[i].name));

    VTContraptionMaker* m = VTContraptionFactory::instance().findMaker(kDelay);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->category(), "LV2 Plugins");
    // The maker's index is the one recorded in the scanned entry.
    EXPECT_EQ(m->index(), delay->makerIndex);
    // LV2 makers come after the built-in 8x8Matrix.
    EXPECT_GT(m->index(), VTContraptionFactory::instance().findMaker("8x8Matrix")->index());
}

TEST(LV2Scan, BrokenBundleIsSkippedWithOneLineAndLilvKeptQuiet) {
    scan();
    EXPECT_EQ(VTContraptionFactory::instance().findMaker("urn:vantrel:test:broken"), nullptr);
    const std::string& err = scan().standardError;
    // Exactly one newline: one line for the broken bundle and none from lilv.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("broken.lv2"), std::string::npos) << err;
}

TEST(LV2Scan, PluginNeedingAnUnofferedFeatureIsListedUnavailableAndNeverCreated) {
    LV2ContraptionMaker* m = maker(kNeedsFeature);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->isAvailable());
    const PluginEntry* entry = entryOf(kNeedsFeature);
    ASSERT_NE(entry, nullptr);
    // The entry's caption marks it unavailable and names the missing feature URI.
    EXPECT_NE(entry->name.find("unavailable"), std::string::npos);
    EXPECT_NE(entry->name.find("urn:vantrel:test:unknown-feature"), std::string::npos);
    // The box records the messages shown while it exists.
    RecordingMessageBox box;
    EXPECT_EQ(create(kNeedsFeature), nullptr);
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_NE(box.messages[0].text.find("unknown-feature"), std::string::npos);
    EXPECT_TRUE(maker(kStateful)->isAvailable()) << "the worker and state are offered";
}

TEST(LV2Scan, FailedInstantiationGivesAMessageAndNoContraption) {
    RecordingMessageBox box;
    const int before = VTContraptionFactory::instance().contraptionCount();
    EXPECT_EQ(create(kFailing), nullptr);
    // A failed instantiation leaves the factory's contraption count unchanged.
    EXPECT_EQ(VTContraptionFactory::instance().contraptionCount(), before);
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_NE(box.messages[0].text.find("Vantrel Test: Failing"), std::string::npos);
    EXPECT_TRUE(maker(kFailing)->numberer().isFree(1)) << "no instance number is kept";
}

TEST(LV2Scan, InstancesAreNamedAfterThePluginNameWithOnlyLettersDigitsAndUnderscores) {
    EXPECT_EQ(LV2ContraptionMaker::instanceBaseFor("Calf Reverb"), "Calf_Reverb");
    // Each character that is not a letter or digit becomes an underscore: "a-b.c (d)" has five of
    // them and gives "a_b_c__d_".
    EXPECT_EQ(LV2ContraptionMaker::instanceBaseFor("a-b.c (d)"), "a_b_c__d_");
    auto first = create(kDelay);
    auto second = create(kDelay);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name(), "MDA_Delay_1");
    EXPECT_EQ(second->name(), "MDA_Delay_2");
    EXPECT_EQ(first->makerName(), kDelay);
    auto stateful = create(kStateful);
    ASSERT_TRUE(stateful);
    // The parentheses and colon of the plug-in's name show up here as underscores in the same way.
    EXPECT_EQ(stateful->name(), "Vantrel_Test__Stateful__worker__1");
}

TEST(LV2Scan, PortsBecomeInletsOutletsAndPropertiesWithTheirRanges) {
    auto delay = create(kDelay);
    ASSERT_TRUE(delay);
    EXPECT_EQ(delay->inletCount(), 2);
    EXPECT_EQ(delay->outletCount(), 2);
    SGPropertyTable& table = delay->processor().propertyTable();
    ASSERT_EQ(table.count(), 6);
    const char* names[] = {"L Delay", "R Delay", "Feedback", "Fb Tone", "FX Mix", "Output"};
    const double defaults[] = {0.5, 0.27, 0.7, 0.5, 0.33, 0.5};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(table.info(i).name, names[i]);
        EXPECT_EQ(table.info(i).minimum, 0.0);
        EXPECT_EQ(table.info(i).maximum, 1.0);
        EXPECT_NEAR(processor(*delay).parameter(i).value(), defaults[i], 1e-6) << names[i];
    }
    EXPECT_EQ(table.indexOf("Feedback"), 2);

    struct Case {
        const char* uri;
        int property;
        LV2PortInfo::Display display;
        double minimum, maximum, value;
        const char* shown;
    };
    // Each case gives the port's display kind, its range, and how a value is shown: an enumeration
    // by its label, a toggle as on, an integer as a plain number.
    const Case cases[] = {
        {kCombo, 0, LV2PortInfo::Display::Enumeration, 0.0, 1.0, 0.0,
         "D.I. (flat frequency response)"},
        {kDjFlanger, 0, LV2PortInfo::Display::Toggle, 0.0, 1.0, 1.0, "on"},
        {kPitchShift, 1, LV2PortInfo::Display::Integer, 1.0, 7.0, 4.0, "4"},
    };
    for (const Case& c : cases) {
        auto contraption = create(c.uri);
        ASSERT_TRUE(contraption) << c.uri;
        LV2SignalProcessor& p = processor(*contraption);
        EXPECT_EQ(p.parameterPort(c.property).display, c.display) << c.uri;
        const SGPropertyInfo& info = p.propertyTable().info(c.property);
        EXPECT_EQ(info.minimum, c.minimum) << c.uri;
        EXPECT_EQ(info.maximum, c.maximum) << c.uri;
        EXPECT_EQ(info.units->format(c.value), c.shown) << c.uri;
    }
    auto combo = create(kCombo);
    EXPECT_GE(processor(*combo).parameterPort(0).scalePoints.size(), 5u);
}
