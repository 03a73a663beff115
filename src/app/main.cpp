// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>
#include <cstdio>

#include "app/cli/VTCommandLine.h"
#include "app/cli/VTPlayCommand.h"
#include "app/cli/VTRenderCommand.h"
#include "app/shell/VTProgram.h"

namespace {

// --render, --play, --list-devices, --help and --version, and a command line that cannot be
// understood: no window, no display needed.
int runTool(const VTCommandRequest& request) {
    switch (request.action) {
        case VTCommandRequest::Action::Help:
            std::fputs(VTCommandLine::usage("vantrel").c_str(), stdout);
            return 0;
        case VTCommandRequest::Action::Version:
            std::printf("%s\n", VTCommandLine::versionText().c_str());
            return 0;
        case VTCommandRequest::Action::Error:
            // Before any window: a script or a terminal learns what is wrong and the status
            // says so.
            std::fprintf(stderr, "vantrel: %s\nTry 'vantrel --help'.\n", request.error.c_str());
            return VTRenderCommand::kBadArguments;
        case VTCommandRequest::Action::Render: {
            // With the sound on standard output, the summary goes to standard error.
            const bool piped = request.output == VTCommandLine::kStandardOutput;
            if (piped && isatty(STDOUT_FILENO) == 1) {
                std::fputs("vantrel: the sound is not written to a terminal; send standard "
                           "output to a file or a program\n",
                           stderr);
                return VTRenderCommand::kFailed;
            }
            return VTRenderCommand(request,
                                   {piped ? stderr : stdout, stderr, isatty(STDERR_FILENO) == 1})
                .run();
        }
        case VTCommandRequest::Action::Play:
            return VTPlayCommand(request, {stdout, stderr}).run();
        case VTCommandRequest::Action::ListDevices:
            return VTPlayCommand::listDevices({stdout, stderr});
        case VTCommandRequest::Action::Window:
            break;
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const VTCommandRequest request = VTCommandLine::parse(argc, argv);
    if (request.action != VTCommandRequest::Action::Window) return runTool(request);
    return VTProgram::run(argc, argv);
}
