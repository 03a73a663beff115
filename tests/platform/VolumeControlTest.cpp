// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/VTVolumeControl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Two PATH directories of stub programs.
class VolumeControl : public ::testing::Test {
protected:
    // The folder is named after the process id, so concurrent test processes get separate folders.
    // Removing it first clears what an earlier run may have left behind.
    void SetUp() override {
        root = fs::temp_directory_path() / ("vantrel-path-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "a");
        fs::create_directories(root / "b");
        // The PATH puts folder a before folder b, with an empty entry between them, so the search
        // has to get past an empty entry.
        path = (root / "a").string() + "::" + (root / "b").string();
    }
    void TearDown() override { fs::remove_all(root); }
    // Each stub is a one-line shell script. Its owner gets full rights, or only read when
    // executable is false, so the lookup can be checked to require the execute bit.
    void install(const char* dir, const char* name, bool executable = true) {
        const fs::path file = root / dir / name;
        std::ofstream(file) << "#!/bin/sh\n";
        fs::permissions(file, executable ? fs::perms::owner_all : fs::perms::owner_read);
    }
    // Gives the full path that command is expected to return for a stub.
    std::string at(const char* dir, const char* name) { return (root / dir / name).string(); }
    fs::path root;
    std::string path;
};

// pavucontrol wins even though alsamixer and a terminal are also present.
TEST_F(VolumeControl, PavucontrolComesFirst) {
    install("b", "alsamixer");
    install("b", "xterm");
    install("b", "pavucontrol");
    EXPECT_EQ(VTVolumeControl::command(path), std::vector<std::string>{at("b", "pavucontrol")});
}

// alsamixer needs a terminal. xterm is chosen over gnome-terminal even though it is in the later
// folder, and it takes "-e". Once xterm is removed, gnome-terminal is used with "--".
TEST_F(VolumeControl, AlsamixerRunsInATerminal) {
    install("a", "alsamixer");
    install("b", "xterm");
    install("a", "gnome-terminal");
    EXPECT_EQ(VTVolumeControl::command(path),
              (std::vector<std::string>{at("b", "xterm"), "-e", at("a", "alsamixer")}));
    fs::remove(root / "b" / "xterm");
    EXPECT_EQ(VTVolumeControl::command(path),
              (std::vector<std::string>{at("a", "gnome-terminal"), "--", at("a", "alsamixer")}));
}

// An empty command means nothing usable. The cases are: empty folders, alsamixer with no terminal,
// a pavucontrol without the execute bit, and an empty PATH string.
TEST_F(VolumeControl, NothingUsableDisablesTheItem) {
    EXPECT_TRUE(VTVolumeControl::command(path).empty());
    install("a", "alsamixer");  // no terminal to run it in
    EXPECT_TRUE(VTVolumeControl::command(path).empty());
    install("b", "pavucontrol", false);  // not executable
    EXPECT_TRUE(VTVolumeControl::command(path).empty());
    EXPECT_TRUE(VTVolumeControl::command("").empty());
}

}  // namespace
