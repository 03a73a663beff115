// SPDX-License-Identifier: GPL-3.0-or-later
// A plug-in asked for by its URI loads only the bundles whose manifests declare it; one that no
// manifest declares (a dynamic manifest's) is still found, in every bundle. Each test has a
// plug-in world of its own, apart from the program's.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "LV2TestPlugins.h"
#include "library/plugins/lv2/LV2ManifestIndex.h"
#include "library/plugins/lv2/LV2World.h"

using namespace vantrel::test::lv2;

namespace {

namespace fs = std::filesystem;

// The fixture folder is set at build time. It holds vantrel-test.lv2 and broken.lv2.
const std::string kFixtures = VANTREL_LV2_FIXTURE_DIR;
// A URI declared only by the fixture library's dynamic manifest and never in a manifest file.
const char* kDynamic = "urn:vantrel:test:dynamic";

// A fixed system path. Tests that need mda-lv2 are skipped when it is absent.
bool mdaInstalled() { return fs::exists("/usr/lib/lv2/mda.lv2/manifest.ttl"); }

// A folder holding one bundle whose manifest declares no plug-in, only the fixture library as a
// dynamic manifest, which declares kDynamic when lilv asks it.
class DynamicManifestFolder {
public:
    DynamicManifestFolder()
        : folder_(fs::temp_directory_path() /
                  ("vantrel-lv2-dynamic-" + std::to_string(::getpid()))) {
        fs::create_directories(folder_ / "dynamic.lv2");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before any test reads it.
        std::ofstream(folder_ / "dynamic.lv2" / "manifest.ttl")
            << "@prefix dman: <http://lv2plug.in/ns/ext/dynmanifest#> .\n"
               "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
               "<urn:vantrel:test:dynmanifest> a dman:DynManifest ;\n"
               "  lv2:binary <file://"
            << kFixtures << "/vantrel-test.lv2/vantrel-test.so> .\n";
    }
    ~DynamicManifestFolder() {
        std::error_code ec;
        // The error_code overload reports failure instead of throwing, which matters in a
        // destructor.
        fs::remove_all(folder_, ec);
    }
    std::string path() const { return folder_.string(); }

private:
    fs::path folder_;
};

// The search result together with everything it wrote to standard error.
struct Found {
    std::optional<LV2PluginInfo> info;
    std::string standardError;
};

Found find(LV2World& world, const std::string& uri, const std::vector<std::string>& folders) {
    // Capture has to start before the search, so messages printed while bundles are read end up in
    // standardError.
    testing::internal::CaptureStderr();
    Found f;
    f.info = world.find(uri, folders);
    f.standardError = testing::internal::GetCapturedStderr();
    return f;
}

}  // namespace

TEST(LV2BundleLoading, ManifestsTellWhichBundlesDeclareAPlugin) {
    DynamicManifestFolder dynamic;
    // The missing folder adds no bundle. The two real folders give three bundles between them.
    LV2ManifestIndex index({kFixtures, dynamic.path(), kFixtures + "/no-such-folder"});
    EXPECT_EQ(index.bundleCount(), 3) << "vantrel-test, broken and dynamic";
    for (const char* uri : {kStateful, kFailing, kNeedsFeature})
        EXPECT_EQ(index.bundlesOf(uri),
                  std::vector<std::string>{kFixtures + "/vantrel-test.lv2/"})
            << uri;
    EXPECT_EQ(index.bundlesOf("urn:vantrel:test:broken"),
              std::vector<std::string>{kFixtures + "/broken.lv2/"})
        << "the manifest is whole: only the description it points to is broken";
    EXPECT_TRUE(index.bundlesOf(kDynamic).empty()) << "declared by the library, not the manifest";
    EXPECT_TRUE(index.bundlesOf("urn:vantrel:test:dynmanifest").empty()) << "not a plug-in";
}

TEST(LV2BundleLoading, APluginNamedLoadsOnlyItsOwnBundle) {
    if (!mdaInstalled()) GTEST_SKIP() << "mda-lv2 is missing: scripts/install-deps.sh installs it";
    LV2World world;
    // The broken bundle comes first: reading it would say so on standard error.
    const std::vector<std::string> folders = {kFixtures, "/usr/lib/lv2"};
    // The fixture folder comes first in the list, yet the empty standard error shows broken.lv2
    // was never read.
    Found delay = find(world, kDelay, folders);
    ASSERT_TRUE(delay.info);
    EXPECT_EQ(delay.info->name, "MDA Delay");
    EXPECT_EQ(delay.info->ports.size(), 10u);
    EXPECT_EQ(delay.info->bundle, "/usr/lib/lv2/mda.lv2/");
    EXPECT_EQ(delay.standardError, "");
    // Only the bundle that declares the delay is loaded.
    EXPECT_EQ(world.loadedBundles(), std::set<std::string>{"/usr/lib/lv2/mda.lv2/"});
    EXPECT_FALSE(world.loadedEverything());
    EXPECT_NE(world.pluginOf(*delay.info), nullptr);

    Found stateful = find(world, kStateful, folders);
    ASSERT_TRUE(stateful.info);
    EXPECT_EQ(world.loadedBundles(),
              (std::set<std::string>{"/usr/lib/lv2/mda.lv2/", kFixtures + "/vantrel-test.lv2/"}));
    Found combo = find(world, kCombo, folders);
    ASSERT_TRUE(combo.info) << "a second plug-in of a bundle loaded";
    // A plug-in from a bundle that is already loaded adds no new bundle.
    EXPECT_EQ(world.loadedBundles().size(), 2u);
    EXPECT_FALSE(world.loadedEverything());
}

TEST(LV2BundleLoading, APluginNoManifestDeclaresIsFoundInEveryBundle) {
    DynamicManifestFolder dynamic;
    LV2World world;
    // With no manifest declaring the URI, the world loads every bundle, which lets the dynamic
    // manifest library be asked.
    Found found = find(world, kDynamic, {kFixtures, dynamic.path()});
    ASSERT_TRUE(found.info) << found.standardError;
    EXPECT_EQ(found.info->name, "Vantrel Test: Dynamic");
    ASSERT_EQ(found.info->ports.size(), 1u);
    EXPECT_EQ(found.info->ports[0].symbol, "level");
    EXPECT_TRUE(world.loadedEverything());

    // A separate world, so nothing loaded above carries over.
    LV2World elsewhere;
    Found nowhere = find(elsewhere, "urn:vantrel:test:nowhere", {kFixtures});
    EXPECT_FALSE(nowhere.info);
    // An unknown URI also leads to loading everything and still finds nothing.
    EXPECT_TRUE(elsewhere.loadedEverything());
    EXPECT_EQ(nowhere.standardError, "") << "nothing broken was asked for";
}

TEST(LV2BundleLoading, APluginWhoseDescriptionIsBrokenIsNotFoundAndSaidOnce) {
    LV2World world;
    Found broken = find(world, "urn:vantrel:test:broken", {kFixtures});
    EXPECT_FALSE(broken.info);
    // The message names the folder without its trailing slash and is written once, for the single
    // lookup.
    EXPECT_EQ(broken.standardError, "LV2: skipped the plug-in bundle " + kFixtures +
                                        "/broken.lv2: its metadata is broken\n");
    // The broken bundle still counts as loaded, so it is not read again.
    EXPECT_EQ(world.loadedBundles(), std::set<std::string>{kFixtures + "/broken.lv2/"});
}
