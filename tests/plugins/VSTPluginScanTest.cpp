// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PluginFixtures.h"
#include "contraptions/VTContraptionFactory.h"
#include "library/plugins/VSTContraptionMaker.h"
#include "library/plugins/VSTPluginRegistry.h"
#include "library/plugins/VSTPluginScan.h"
#include "makers/VTMakerTable.h"

namespace fs = std::filesystem;
using vantrel::test::TemporaryFolder;

namespace {

// Collects the names of a folder's direct subfolders in their stored order, so comparing the
// result also checks the sorting.
std::vector<std::string> folderNames(const PluginFolder& f) {
    std::vector<std::string> names;
    for (const auto& sub : f.folders) names.push_back(sub.name);
    return names;
}

// Collects the maker names, not the file names, of the plug-ins lying directly in a folder, in
// their stored order.
std::vector<std::string> pluginNames(const PluginFolder& f) {
    std::vector<std::string> names;
    for (const auto& p : f.plugins) names.push_back(p.name);
    return names;
}

using Names = std::vector<std::string>;

}  // namespace

// makerNameFor drops the ".so" suffix and turns each blank, space or tab, into one underscore; two
// spaces give two underscores, and other characters such as '-' stay.
TEST(VSTPluginScan, MakerNamesDropTheSuffixAndReplaceBlanks) {
    struct Case {
        const char* file;
        const char* name;
    } cases[] = {
        {"My Synth.so", "My_Synth"},       {"Plain.so", "Plain"},
        {"two  blanks.so", "two__blanks"}, {"tab\there.so", "tab_here"},
        {"Kars-vst.so", "Kars-vst"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VSTContraptionMaker::makerNameFor(c.file), c.name) << c.file;
}

TEST(VSTPluginScan, FoldersComeFirstAndEachGroupSortsWithoutRegardToCase) {
    TemporaryFolder root;
    root.touch("b/inner.so");
    root.touch("A/deeper/still/one.so");
    root.touch("Zeta.so");
    root.touch("alpha.so");
    root.touch("My Synth.so");
    root.touch("c/readme.txt");  // no library: left out
    root.folder("empty");        // left out
    root.touch("notes.txt");
    root.touch("libfoo.so.1");  // a versioned library, not a plug-in

    // The scan takes a list of roots and returns a single top folder.
    PluginFolder top = VSTPluginScan::scan({root.string()});
    EXPECT_EQ(folderNames(top), (Names{"A", "b"}));
    // Byte order would put "My_Synth" and "Zeta" before "alpha"; sorting that ignores case puts
    // "alpha" first.
    EXPECT_EQ(pluginNames(top), (Names{"alpha", "My_Synth", "Zeta"}));
    // A folder counts when a plug-in lies anywhere below it.
    ASSERT_EQ(top.folders[0].folders.size(), 1u);
    EXPECT_EQ(top.folders[0].folders[0].name, "deeper");
    EXPECT_EQ(pluginNames(top.folders[0].folders[0].folders.at(0)), (Names{"one"}));
    EXPECT_EQ(pluginNames(top.folders[1]), (Names{"inner"}));
    // The path keeps the real file name with its blank; only the listed name is changed.
    EXPECT_EQ(top.plugins[1].path, (root.path() / "My Synth.so").string());
}

// A tree with only non-plug-in files and empty folders, a missing root and an empty root list each
// give an empty top.
TEST(VSTPluginScan, AFolderWithoutPluginsOrNoFolderAtAllGivesNothing) {
    TemporaryFolder root;
    root.touch("docs/readme.txt");
    root.folder("empty/also-empty");
    EXPECT_TRUE(VSTPluginScan::scan({root.string()}).empty());
    EXPECT_TRUE(VSTPluginScan::scan({(root.path() / "missing").string()}).empty());
    EXPECT_TRUE(VSTPluginScan::scan({}).empty());
}

TEST(VSTPluginScan, APluginReachedTwiceIsListedOnce) {
    TemporaryFolder root;
    fs::path real = root.touch("lib/Real.so");
    fs::create_symlink(real, root.path() / "lib" / "Alias.so");
    // A folder link: the same folder reached again, and a link back up the tree.
    fs::create_directory_symlink(root.path() / "lib", root.path() / "again");
    fs::create_directory_symlink(root.path(), root.path() / "lib" / "loop");
    // This link points at a file that does not exist; the scan has to skip it without failing.
    fs::create_symlink(root.path() / "nowhere.so", root.path() / "Dangling.so");

    // The root listed twice too, as VST_PATH may list it.
    PluginFolder top = VSTPluginScan::scan({root.string(), root.string()});
    int found = 0;
    // The tree is counted recursively; std::function lets the lambda call itself.
    std::function<void(const PluginFolder&)> count = [&](const PluginFolder& f) {
        found += static_cast<int>(f.plugins.size());
        for (const auto& sub : f.folders) count(sub);
    };
    count(top);
    // Real.so, its link Alias.so, the folder link "again", the link back up the tree and the
    // repeated root all lead to one file, which is listed once.
    EXPECT_EQ(found, 1);
    // That one entry lies below "lib", not at the top, and Dangling.so adds nothing.
    EXPECT_EQ(top.plugins.size(), 0u);
}

// A name already taken in an earlier root is skipped in later roots. The filter given as the
// second argument leaves out every name for which it returns true, here "TestGen".
TEST(VSTPluginScan, OfTwoPluginsWithOneNameTheFirstFoundIsKept) {
    TemporaryFolder first, second;
    first.touch("Same.so");
    second.touch("Same.so");
    second.touch("Other.so");
    second.touch("TestGen.so");
    PluginFolder top =
        VSTPluginScan::scan({first.string(), second.string()},
                            [](const std::string& name) { return name == "TestGen"; });
    EXPECT_EQ(pluginNames(top), (Names{"Other", "Same"}));
    // "Same" keeps the path from the first root.
    EXPECT_EQ(top.plugins[1].path, (first.path() / "Same.so").string());
}

// Two roots merge into one top level: their folders are sorted together, and so are their
// plug-ins, with "folder1" before "Folder2" whatever the case.
TEST(VSTPluginScan, RootsMergeIntoOneSortedTop) {
    TemporaryFolder first, second;
    first.touch("zed.so");
    first.touch("Folder2/x.so");
    second.touch("Beta.so");
    second.touch("folder1/y.so");
    PluginFolder top = VSTPluginScan::scan({first.string(), second.string()});
    EXPECT_EQ(folderNames(top), (Names{"folder1", "Folder2"}));
    EXPECT_EQ(pluginNames(top), (Names{"Beta", "zed"}));
}

// captionLess compares ignoring case first. Only texts equal apart from case fall back to the
// exact text, where "Abc" comes before "abc"; equal texts are not less.
TEST(VSTPluginScan, CaptionsCompareWithoutCaseAndExactTextBreaksTies) {
    EXPECT_TRUE(PluginFolder::captionLess("alpha", "Zeta"));
    EXPECT_FALSE(PluginFolder::captionLess("Zeta", "alpha"));
    EXPECT_TRUE(PluginFolder::captionLess("A", "b"));
    EXPECT_TRUE(PluginFolder::captionLess("Abc", "abc"));
    EXPECT_FALSE(PluginFolder::captionLess("abc", "Abc"));
    EXPECT_FALSE(PluginFolder::captionLess("same", "same"));
}

// foldersFrom(program folder, VST_PATH, home) puts the program folder's VSTplugins first.
// VST_PATH's colon-separated entries follow, with empty ones dropped. Without VST_PATH the usual
// folders follow: home/.vst, /usr/local/lib/vst, /usr/lib/vst, /usr/lib/lxvst. An empty program
// folder adds no VSTplugins entry.
TEST(VSTPluginScan, FoldersBesideTheProgramThenVstPathOrTheUsualFolders) {
    EXPECT_EQ(VSTPluginScan::foldersFrom("/opt/vantrel/", nullptr, "/home/u"),
              (Names{"/opt/vantrel/VSTplugins", "/home/u/.vst", "/usr/local/lib/vst",
                     "/usr/lib/vst", "/usr/lib/lxvst"}));
    EXPECT_EQ(VSTPluginScan::foldersFrom("/opt/vantrel/", "/a:/b/c::/d", "/home/u"),
              (Names{"/opt/vantrel/VSTplugins", "/a", "/b/c", "/d"}));
    // A VST_PATH naming no folder is no VST_PATH; without a home there is no ~/.vst.
    EXPECT_EQ(VSTPluginScan::foldersFrom("", ":", nullptr),
              (Names{"/usr/local/lib/vst", "/usr/lib/vst", "/usr/lib/lxvst"}));
}

TEST(VSTPluginRegistry, RegistersPluginMakersAfterEveryOtherMakerInScanOrder) {
    // The built-in makers from the table are registered first, so plug-in makers can be checked to
    // come after them.
    registerAllMakers();
    VTContraptionFactory& factory = VTContraptionFactory::instance();
    int before = factory.makerCount();
    TemporaryFolder root;
    root.touch("Sub/RegInner.so");
    root.touch("RegOuter.so");
    root.touch("TestGen.so");  // the name of a built-in maker: left out

    // Scans the roots, registers one maker per plug-in found and stores each maker's factory index
    // in its tree entry.
    PluginFolder top = VSTPluginRegistry::instance().scanAndRegister({root.string()});
    // Two makers, RegInner and RegOuter; TestGen is skipped because a built-in maker already has
    // that name.
    ASSERT_EQ(factory.makerCount(), before + 2);
    EXPECT_EQ(pluginNames(top), (Names{"RegOuter"}));
    const PluginEntry& inner = top.folders.at(0).plugins.at(0);
    const PluginEntry& outer = top.plugins.at(0);
    // Indices follow scan order, with a folder's plug-ins before those beside it, so the inner
    // plug-in gets the first free index.
    EXPECT_EQ(inner.makerIndex, before);
    EXPECT_EQ(outer.makerIndex, before + 1);
    VTContraptionMaker& maker = factory.maker(outer.makerIndex);
    EXPECT_EQ(maker.name(), "RegOuter");
    // Every plug-in maker uses the "VST Plugins" category and help context 1025, and its instances
    // are numbered.
    EXPECT_EQ(maker.category(), "VST Plugins");
    EXPECT_EQ(maker.helpContext(), 1025);
    EXPECT_FALSE(maker.unnumbered());
    EXPECT_EQ(factory.findMaker("RegInner"), &factory.maker(inner.makerIndex));
    EXPECT_FALSE(static_cast<VSTContraptionMaker&>(maker).isLoaded())
        << "loaded only at the first creation";
}
