#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "app/cli/VTRenderCommand.h"
#include "signal/SGNoise.h"
#include "support/RecordingMessageBox.h"

// Every example patch and every benchmark workload renders to the same file whatever the
// number of processing threads: the drums, loops, grains, mixers and plug-ins of the examples
// run on the workers beside one another, and the main output sums hundreds of connections in
// stretches on several threads at once.
//
// The file's name puts it after the examples test in the same program: the render registers
// the plug-in kinds in the factory, which that test must not see.
namespace {

namespace fs = std::filesystem;

std::string renderBytes(const fs::path& patch, const fs::path& out, int threads) {
    VTCommandRequest request;
    request.action = VTCommandRequest::Action::Render;
    request.patch = patch.string();
    request.output = out.string();
    request.threads = threads;
    request.settings.mode = VTExportMode::TimedSegment;
    request.settings.inBars = false;
    request.settings.record = 4.0;
    std::FILE* sink = std::tmpfile();
    VTRenderCommand command(request, {sink, sink, false});
    const int status = command.run();
    std::fclose(sink);
    if (status != VTRenderCommand::kSucceeded) return "failed";
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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
            const std::string serial = renderBytes(entry.path(), out, 1);
            ASSERT_NE(serial, "failed") << entry.path();
            for (int threads : {2, 3})
                EXPECT_TRUE(renderBytes(entry.path(), out, threads) == serial)
                    << entry.path().filename() << " with " << threads << " threads";
        }
    }
    fs::remove(out);
    SGNoise::wallClock = [] { return std::time(nullptr); };
    EXPECT_GE(patches, 8);
}

}  // namespace
