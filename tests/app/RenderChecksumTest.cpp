// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

#include "FourSecondRender.h"
#include "signal/SGNoise.h"
#include "support/RecordingMessageBox.h"

// Every example patch renders, through the command line's render, to the very samples it
// rendered when the checksums in data/example-renders.txt were made. Optimisations of the
// processors and of the way the graph is run must leave every sample as it was.
//
// To remake the checksums after a change that is meant to change the sound:
//   VANTREL_WRITE_RENDER_CHECKSUMS=1 build/release/tests/app/test_app --gtest_filter='RenderChecksums*'
//
// The file's name puts it after the examples test in the same program: the render registers
// the plug-in kinds in the factory, which that test must not see.
namespace {

namespace fs = std::filesystem;

const char* const kChecksumFile = VANTREL_TEST_DATA_DIR "/example-renders.txt";

// The noise generators seed themselves from the time of day; here they always get this one.
std::time_t fixedClock() { return 1700000000; }

std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}


std::map<std::string, std::string> readChecksums() {
    std::map<std::string, std::string> sums;
    std::ifstream in(kChecksumFile);
    std::string name, sum;
    while (in >> name >> sum) sums[name] = sum;
    return sums;
}

std::string renderChecksum(const fs::path& patch, const fs::path& out) {
    const std::string bytes = vantrel::test::renderFourSeconds(patch, out);
    if (bytes == "failed") return bytes;
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fnv1a(bytes)));
    return text;
}

TEST(RenderChecksums, EverySampleAsBefore) {
    vantrel::test::RecordingMessageBox messages;
    SGNoise::wallClock = fixedClock;
    const fs::path out = fs::temp_directory_path() / ("vantrel-example-" +
                                                      std::to_string(::getpid()) + ".wav");
    std::map<std::string, std::string> made;
    for (const auto& entry : fs::directory_iterator(VANTREL_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".vtx") continue;
        made[entry.path().filename().string()] = renderChecksum(entry.path(), out);
    }
    fs::remove(out);
    SGNoise::wallClock = [] { return std::time(nullptr); };
    ASSERT_FALSE(made.empty());

    if (std::getenv("VANTREL_WRITE_RENDER_CHECKSUMS")) {
        std::ofstream file(kChecksumFile);
        for (const auto& [name, sum] : made) file << name << ' ' << sum << '\n';
        GTEST_SKIP() << "checksums written to " << kChecksumFile;
    }
#if defined(__SANITIZE_ADDRESS__)
    // The sums are those of the optimised build. The instrumented build compiles some float
    // arithmetic to other instructions, and loops.vtx differs there in the last bits, as it did
    // before the sums were taken; it still renders every example through the whole path above.
    GTEST_SKIP() << "the reference sums are the optimised build's";
#endif
    const std::map<std::string, std::string> expected = readChecksums();
    ASSERT_FALSE(expected.empty()) << kChecksumFile;
    for (const auto& [name, sum] : expected) {
        ASSERT_TRUE(made.count(name)) << name << " is gone from the examples";
        EXPECT_EQ(made[name], sum) << name << " renders differently";
    }
    EXPECT_EQ(made.size(), expected.size()) << "an example has no stored checksum";
}

}  // namespace
