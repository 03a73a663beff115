// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app/cli/VTRenderCommand.h"

namespace vantrel::test {

// Renders `patch` to `out` as `vantrel --render PATCH OUT --mode timed --length 4 [--threads N]`
// does: one whole export chunk and a part of the next, so the last-chunk path is covered too.
// Gives the written file's bytes, or "failed".
inline std::string renderFourSeconds(const std::filesystem::path& patch,
                                     const std::filesystem::path& out,
                                     std::optional<int> threads = {}) {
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
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace vantrel::test
