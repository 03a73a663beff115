// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/VTProgramPaths.h"
#include "support/TempConfigHome.h"

namespace fs = std::filesystem;
using vantrel::test::TempConfigHome;

TEST(ProgramPathsTest, ConfigHomeFallsBackToDotConfig) {
    TempConfigHome home;
    EXPECT_EQ(VTProgramPaths::configHome(), home.dir());
    setenv("XDG_CONFIG_HOME", "relative/dir", 1);
    std::string homeDir = std::getenv("HOME") ? std::getenv("HOME") : "";
    EXPECT_EQ(VTProgramPaths::configHome(), homeDir + "/.config");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(VTProgramPaths::configHome(), homeDir + "/.config");
}

TEST(ProgramPathsTest, ProgramDirectoryIsThatOfTheExecutable) {
    std::string dir = VTProgramPaths::programDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(fs::exists(dir + "test_platform"));
}

// Installed, the program's files are in share/vantrel beside bin/; in the build tree (no such
// folder) they are beside the executable, and the build tree's own files win nothing from a
// share/vantrel that is not there.
TEST(ProgramPathsTest, DataDirectoryIsShareVantrelWhenInstalledElseBesideTheProgram) {
    const fs::path root = fs::temp_directory_path() / ("vantrel-prefix-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    const std::string bin = (root / "bin").string() + "/";
    EXPECT_EQ(VTProgramPaths::dataDirectoryFor(bin), bin);
    fs::create_directories(root / "share/vantrel/help");
    EXPECT_EQ(VTProgramPaths::dataDirectoryFor(bin), (root / "share/vantrel").string() + "/");
    EXPECT_EQ(VTProgramPaths::dataDirectoryFor(""), "");
    fs::remove_all(root);
    // This test program lives in the build tree.
    EXPECT_EQ(VTProgramPaths::dataDirectory(), VTProgramPaths::programDirectory());
}
