// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/KDFileReplacement.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder from mkdtemp, which fills in the XXXXXX of the buffer it is given.
// The destructor removes the folder.
class FileReplacement : public ::testing::Test {
protected:
    FileReplacement() {
        std::string pattern = (fs::temp_directory_path() / "vantrel-replace-XXXXXX").string();
        dir = mkdtemp(pattern.data());
    }
    ~FileReplacement() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    static void writeText(const std::string& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string readText(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The sorted file names let tests check that no temporary file is left next to the target.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Writing straight to fd() is how callers fill the replacement. ASSERT here ends only this
    // helper, not the calling test.
    static void put(const KDFileReplacement& r, const std::string& text) {
        ASSERT_EQ(::write(r.fd(), text.data(), text.size()), ssize_t(text.size()));
    }

    std::string dir;
};

// The temporary file lives in the target's own folder. The target keeps "old" until commit(), and
// afterwards only the target is left.
TEST_F(FileReplacement, TheTargetChangesOnlyAtCommit) {
    const std::string target = path("mix.wav");
    writeText(target, "old");
    {
        KDFileReplacement r(target);
        ASSERT_TRUE(r.isReady());
        EXPECT_EQ(fs::path(r.temporaryPath()).parent_path(), fs::path(dir));
        put(r, "new contents");
        EXPECT_EQ(readText(target), "old");
        ASSERT_TRUE(r.commit());
        EXPECT_EQ(r.error(), 0);
    }
    EXPECT_EQ(readText(target), "new contents");
    EXPECT_EQ(files(), std::vector<std::string>{"mix.wav"});
}

// The replacement is dropped three ways: destroyed without commit, abandoned, and cleared by the
// signal-handler call. Each must leave the target unchanged and no temporary file behind;
// abandon() also makes a later commit() fail.
TEST_F(FileReplacement, WhatIsGivenUpLeavesNothingBehind) {
    const std::string target = path("mix.wav");
    writeText(target, "old");
    {
        KDFileReplacement dropped(target);
        put(dropped, "half");
    }
    KDFileReplacement abandoned(target);
    put(abandoned, "half");
    abandoned.abandon();
    EXPECT_FALSE(abandoned.commit());
    // The handler of a second Ctrl+C removes the one under way.
    KDFileReplacement killed(target);
    ASSERT_TRUE(killed.isReady());
    // Two files means the target plus the temporary file of killed, the one still pending.
    EXPECT_EQ(files().size(), 2u);
    KDFileReplacement::removePendingFromSignalHandler();
    EXPECT_EQ(readText(target), "old");
    EXPECT_EQ(files(), std::vector<std::string>{"mix.wav"});
}

// Each impossible target fails at construction with its errno and a non-empty reason: a missing
// folder, a directory, an empty path, or a FIFO. commit() must then refuse, the FIFO must stay a
// FIFO, and no temporary file may be left behind.
TEST_F(FileReplacement, FailuresKeepTheSystemsReason) {
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    struct Case {
        std::string target;
        int error;
    } cases[] = {
        {path("no-folder/mix.wav"), ENOENT},
        {dir, EISDIR},
        {"", ENOENT},
        {path("pipe"), ENOTSUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        KDFileReplacement r(c.target);
        EXPECT_FALSE(r.isReady());
        EXPECT_EQ(r.error(), c.error);
        EXPECT_FALSE(r.reason().empty());
        EXPECT_FALSE(r.commit());
    }
    EXPECT_EQ(files(), std::vector<std::string>{"pipe"});
    EXPECT_TRUE(fs::is_fifo(path("pipe")));
}

}  // namespace
