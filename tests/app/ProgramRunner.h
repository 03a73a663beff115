// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Runs the built program as a separate process, the way a user's shell does, with standard
// output and standard error caught, in a scratch folder that also serves as its home and
// configuration folder.
namespace ProgramRunner {

struct Outcome {
    int status = -1;  // the exit status; 128 + n for a process ended by signal n
    std::string out;
    std::string err;
};

class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    const std::string& dir() const { return dir_; }
    // The folder given as XDG_CONFIG_HOME and HOME's .config: must stay empty.
    std::string configDir() const { return dir_ + "/config"; }

    // Runs the program with these arguments, without a display.
    Outcome run(const std::vector<std::string>& args) const;
    // Runs the program and, while it runs, `meanwhile` with its process id (to signal it, or to
    // take a sound server away from it); then waits for it to end.
    Outcome runWhile(const std::vector<std::string>& args,
                     const std::function<void(int pid)>& meanwhile) const;
    // Runs the program unable to make a file longer than `bytes`, as on a nearly full disk: the
    // kernel refuses the write that would pass the limit (SIGXFSZ is ignored, so the program
    // sees the error).
    Outcome runWithFileSizeLimit(const std::vector<std::string>& args, std::uint64_t bytes) const;

private:
    Outcome spawn(const std::vector<std::string>& args,
                  const std::function<void(int pid)>& meanwhile,
                  std::uint64_t fileSizeLimit = 0) const;
    std::string dir_;
};

std::string readText(const std::string& file);

}  // namespace ProgramRunner
