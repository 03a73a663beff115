// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "WaveTestFiles.h"
#include "platform/VTMemorySettingsStore.h"
#include "platform/VTSettingsKeys.h"
#include "wave/VTSoundFilePaths.h"

using namespace WaveTestFiles;
namespace fs = std::filesystem;

namespace {

class SoundFilePathsTest : public ::testing::Test {
protected:
    SoundFilePathsTest()
        : a(root("Samples/")), b(root("More/")), program(root("prog/")), paths(program) {
        for (const std::string& d : {a, b, program}) fs::create_directories(d);
        fs::create_directories(b + "drums");
        touch(a + "kick.wav");
        touch(b + "kick.wav");
        touch(b + "snare.wav");
        touch(b + "drums/hat.wav");
        touch(program + "demo.wav");
        paths.setSearchPaths({a, b});
    }
    std::string root(const std::string& rel) const { return dir.path(rel); }
    static void touch(const std::string& f) { writeFile(f, Bytes{1}); }

    ScratchDir dir;
    std::string a, b, program;
    VTSoundFilePaths paths;
};

}  // namespace

TEST_F(SoundFilePathsTest, ResolvesAlongTheDirectoriesThenTheProgramDirectory) {
    EXPECT_EQ(paths.resolveSoundFileName("kick.wav"), a + "kick.wav");  // first in list order
    EXPECT_EQ(paths.resolveSoundFileName("snare.wav"), b + "snare.wav");
    EXPECT_EQ(paths.resolveSoundFileName("drums/hat.wav"), b + "drums/hat.wav");
    EXPECT_EQ(paths.resolveSoundFileName("demo.wav"), program + "demo.wav");
    EXPECT_EQ(paths.resolveSoundFileName("gone.wav"), "gone.wav");
    EXPECT_EQ(paths.resolveSoundFileName(""), "");
    EXPECT_EQ(paths.resolveSoundFileName(b + "snare.wav"), b + "snare.wav");  // full paths stay
    EXPECT_EQ(paths.resolveSoundFileName("drums"), "drums");  // a directory is no sound file

    EXPECT_TRUE(paths.soundFileExists("drums/hat.wav"));
    EXPECT_TRUE(paths.soundFileExists(b + "snare.wav"));
    EXPECT_FALSE(paths.soundFileExists("gone.wav"));
    EXPECT_FALSE(paths.soundFileExists(""));
}

TEST_F(SoundFilePathsTest, BackslashesInStoredNamesAreSeparators) {
    EXPECT_EQ(paths.resolveSoundFileName("drums\\hat.wav"), b + "drums/hat.wav");
    EXPECT_TRUE(paths.soundFileExists("drums\\hat.wav"));
    EXPECT_EQ(paths.resolveSoundFileName("old\\gone.wav"), "old/gone.wav");
}

TEST_F(SoundFilePathsTest, ShortensBelowASearchDirectoryOrTheProgramDirectory) {
    EXPECT_EQ(paths.makeRelativeSoundFileName(a + "kick.wav"), "kick.wav");
    EXPECT_EQ(paths.makeRelativeSoundFileName(b + "drums/hat.wav"), "drums/hat.wav");
    EXPECT_EQ(paths.makeRelativeSoundFileName(program + "demo.wav"), "demo.wav");
    EXPECT_EQ(paths.makeRelativeSoundFileName(root("elsewhere/x.wav")), root("elsewhere/x.wav"));
    EXPECT_EQ(paths.makeRelativeSoundFileName(a), a);  // not strictly longer than the directory
    EXPECT_EQ(paths.makeRelativeSoundFileName(""), "");
    // A directory only matches whole: "Samples2" is not below "Samples/".
    EXPECT_EQ(paths.makeRelativeSoundFileName(root("Samples2/k.wav")), root("Samples2/k.wav"));
    // Stored names are written with "/".
    std::string backslashed = b + "drums\\hat.wav";
    EXPECT_EQ(paths.makeRelativeSoundFileName(backslashed), "drums/hat.wav");

    for (const std::string& chosen : {a + "kick.wav", b + "drums/hat.wav", program + "demo.wav"})
        EXPECT_EQ(paths.resolveSoundFileName(paths.makeRelativeSoundFileName(chosen)), chosen);
}

// Letter case is ignored only where the short name still finds the chosen file: on a
// case-sensitive file system "samples/" is another directory than "Samples/".
TEST_F(SoundFilePathsTest, CaseIsIgnoredOnlyWhereTheFileSystemAgrees) {
    std::string lower = root("samples/");
    fs::create_directories(lower);
    touch(lower + "kick.wav");
    EXPECT_EQ(paths.makeRelativeSoundFileName(lower + "kick.wav"), lower + "kick.wav");

    // Where the differently cased directory is the same one (a link here, standing in for a
    // case-blind file system), the short name is kept.
    std::string alias = root("SAMPLES");
    fs::create_directory_symlink(a, alias);
    EXPECT_EQ(paths.makeRelativeSoundFileName(alias + "/kick.wav"), "kick.wav");
}

TEST_F(SoundFilePathsTest, DirectoriesAlwaysEndInASlash) {
    paths.setSearchPaths({root("More"), "", root("Samples\\")});
    EXPECT_EQ(paths.searchPaths(), (std::vector<std::string>{b, a}));
    EXPECT_EQ(paths.resolveSoundFileName("kick.wav"), b + "kick.wav");
    EXPECT_EQ(VTSoundFilePaths(root("prog")).programDirectory(), program);
}

TEST_F(SoundFilePathsTest, RemembersTheDialogDirectories) {
    std::string programNoSlash = program.substr(0, program.size() - 1);
    EXPECT_EQ(paths.soundFileDialogDirectory(), programNoSlash);
    EXPECT_EQ(paths.outputDialogDirectory(), programNoSlash);
    paths.rememberSoundFileDirectory(b + "drums/hat.wav");
    paths.rememberOutputDirectory("/tmp/out\\mix.wav");
    EXPECT_EQ(paths.soundFileDialogDirectory(), b + "drums");
    EXPECT_EQ(paths.outputDialogDirectory(), "/tmp/out");
    paths.rememberSoundFileDirectory("");
    EXPECT_EQ(paths.soundFileDialogDirectory(), programNoSlash);
    EXPECT_EQ(paths.outputDialogDirectory(), "/tmp/out");
}

// The order every part of the program resolves in: the document's folder, the search
// directories, the program's directory, and last the name as it is (the working folder).
TEST_F(SoundFilePathsTest, TheDocumentsFolderComesFirst) {
    const std::string doc = root("Song/");
    fs::create_directories(doc + "drums");
    touch(doc + "kick.wav");
    touch(doc + "drums/hat.wav");
    paths.setDocumentFolder(root("Song"));
    EXPECT_EQ(paths.documentFolder(), doc);
    EXPECT_EQ(paths.resolveSoundFileName("kick.wav"), doc + "kick.wav");
    EXPECT_EQ(paths.resolveSoundFileName("drums/hat.wav"), doc + "drums/hat.wav");
    EXPECT_EQ(paths.resolveSoundFileName("snare.wav"), b + "snare.wav");
    EXPECT_EQ(paths.resolveSoundFileName("demo.wav"), program + "demo.wav");
    EXPECT_EQ(paths.resolveSoundFileName("gone.wav"), "gone.wav");
    // A file chosen beside the document is kept by its name below it.
    EXPECT_EQ(paths.makeRelativeSoundFileName(doc + "drums/hat.wav"), "drums/hat.wav");
    EXPECT_EQ(paths.soundFileDialogDirectory(), root("Song"));

    paths.setDocumentFolder("");
    EXPECT_EQ(paths.resolveSoundFileName("kick.wav"), a + "kick.wav");
    EXPECT_EQ(paths.resolveSoundFileName("drums/hat.wav"), b + "drums/hat.wav");
}

// Save As into another folder: every name that finds a file now must find the same file from
// the new folder.
TEST_F(SoundFilePathsTest, NamesAreRebasedForAnotherFolder) {
    const std::string from = root("Old/"), to = root("New/");
    fs::create_directories(from + "samples");
    fs::create_directories(to + "mine");
    touch(from + "samples/kick.wav");
    touch(to + "mine/clap.wav");
    paths.setDocumentFolder(from);
    struct Case {
        std::string name, rebased;
    } cases[] = {
        {"samples/kick.wav", from + "samples/kick.wav"},  // beside the old document: full path
        {"snare.wav", "snare.wav"},              // still found along the search directories
        {"demo.wav", "demo.wav"},                // and in the program's directory
        {to + "mine/clap.wav", "mine/clap.wav"},  // below the new folder: relative to it
        {b + "snare.wav", b + "snare.wav"},      // a full path elsewhere stays
        {"gone.wav", "gone.wav"},                // nothing found: left as it was
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paths.rebasedSoundFileName(c.name, root("New")), c.rebased) << c.name;
        if (c.name.empty() || c.name == "gone.wav") continue;
        const std::string before = paths.resolveSoundFileName(c.name);
        VTSoundFilePaths moved(program);
        moved.setSearchPaths({a, b});
        moved.setDocumentFolder(to);
        EXPECT_EQ(moved.resolveSoundFileName(c.rebased), before) << c.name;
    }
}

TEST_F(SoundFilePathsTest, AFileFoundFromTheWorkingFolderIsKeptByItsFullPath) {
    const fs::path previous = fs::current_path();
    fs::create_directories(root("work/loops"));
    touch(root("work/loops/beat.wav"));
    fs::current_path(root("work"));
    paths.setDocumentFolder(root("Old"));
    const std::string rebased = paths.rebasedSoundFileName("loops/beat.wav", root("New"));
    fs::current_path(previous);
    EXPECT_EQ(rebased, fs::path(root("work/loops/beat.wav")).lexically_normal().string());
}

TEST(SoundFilePathsStoreTest, SavingAShorterListDeletesTheLeftovers) {
    VTMemorySettingsStore store;
    VTSoundFilePaths paths("/opt/vantrel/");
    paths.setSearchPaths({"/s/0/", "/s/1/", "/s/2/", "/s/3/", "/s/4/"});
    paths.saveSearchPaths(store);
    paths.setSearchPaths({"/t/0/", "/t/1/"});
    paths.saveSearchPaths(store);
    EXPECT_EQ(store.valueNames(VTSettingsKeys::SFPaths),
              (std::vector<std::string>{"Path_0", "Path_1"}));
    EXPECT_EQ(store.readString(VTSettingsKeys::SFPaths, "Path_1"), "/t/1/");

    paths.setSearchPaths({});
    paths.saveSearchPaths(store);
    EXPECT_TRUE(store.keyExists(VTSettingsKeys::SFPaths));
    EXPECT_TRUE(store.valueNames(VTSettingsKeys::SFPaths).empty());
}

TEST(SoundFilePathsStoreTest, LoadingStopsAtTheFirstGapOrUnreadableValue) {
    VTMemorySettingsStore store;
    VTSoundFilePaths paths("/opt/vantrel/");
    paths.setSearchPaths({"/left/over/"});
    paths.loadSearchPaths(store);  // no key: the list is empty
    EXPECT_TRUE(paths.searchPaths().empty());

    store.writeString(VTSettingsKeys::SFPaths, "Path_0", "/a/");
    store.writeString(VTSettingsKeys::SFPaths, "Path_1", "D:\\Samples\\Drums");
    store.writeString(VTSettingsKeys::SFPaths, "Path_3", "/after/gap/");
    paths.loadSearchPaths(store);
    EXPECT_EQ(paths.searchPaths(), (std::vector<std::string>{"/a/", "D:/Samples/Drums/"}));

    store.writeInteger(VTSettingsKeys::SFPaths, "Path_1", 7);
    paths.loadSearchPaths(store);
    EXPECT_EQ(paths.searchPaths(), (std::vector<std::string>{"/a/"}));
}
