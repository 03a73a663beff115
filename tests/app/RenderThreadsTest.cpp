// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "FourSecondRender.h"
#include "signal/SGNoise.h"
#include "support/RecordingMessageBox.h"

// Every example patch and every benchmark workload renders to the same file whatever the
// number of processing threads: the drums, loops, grains, mixers and plug-ins of the examples
// run on the workers beside one another.
//
// The file's name puts it after the examples test in the same program: the render registers
// the plug-in kinds in the factory, which that test must not see.
namespace {

namespace fs = std::filesystem;

TEST(RenderThreads, EveryThreadCountRendersTheSameFile) {
    vantrel::test::RecordingMessageBox messages;
    // The noise generators seed themselves from the time of day; here they always get this one.
    SGNoise::wallClock = [] { return std::time_t(1700000000); };
    const fs::path out = fs::temp_directory_path() /
                         ("vantrel-threads-" + std::to_string(::getpid()) + ".wav");
    int patches = 0;
    for (const char* dir : {VANTREL_EXAMPLES_DIR, VANTREL_WORKLOADS_DIR}) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() != ".vtx") continue;
            ++patches;
            const std::string serial = vantrel::test::renderFourSeconds(entry.path(), out, 1);
            ASSERT_NE(serial, "failed") << entry.path();
            for (int threads : {2, 3})
                EXPECT_TRUE(vantrel::test::renderFourSeconds(entry.path(), out, threads) == serial)
                    << entry.path().filename() << " with " << threads << " threads";
        }
    }
    fs::remove(out);
    SGNoise::wallClock = [] { return std::time(nullptr); };
    EXPECT_GE(patches, 8);
}

}  // namespace
