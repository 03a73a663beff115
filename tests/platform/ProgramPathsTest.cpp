#include <gtest/gtest.h>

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
