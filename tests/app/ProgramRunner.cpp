// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

// The process's inherited environment, a null-terminated array that sandboxEnvironment walks to
// build the child's.
extern char** environ;

namespace ProgramRunner {

namespace fs = std::filesystem;

Sandbox::Sandbox() {
    // mkdtemp rewrites the trailing XXXXXX in place and creates the folder with owner-only
    // permissions, so the template must be a writable buffer, hence a non-const string and data().
    std::string tmpl = (fs::temp_directory_path() / "vantrel-app-XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
    // Both configuration folders are made empty before any run, so tests can check afterwards that
    // the program wrote nothing into either.
    fs::create_directories(configDir());
    fs::create_directories(dir_ + "/home/.config");
}

Sandbox::~Sandbox() {
    std::error_code ec;
    // The error_code overload reports a failed removal in ec instead of throwing, so the
    // destructor never throws.
    fs::remove_all(dir_, ec);
}

std::string readText(const std::string& file) {
    // Binary mode returns the bytes unchanged; a file that cannot be opened reads as an empty
    // string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

// The parent's environment without a display, with the sandbox as home and configuration.
std::vector<std::string> sandboxEnvironment(const Sandbox& box) {
    std::vector<std::string> env;
    // Each inherited variable starting with one of these names is dropped; rfind(drop, 0) matches
    // only at position 0, so it tests for a prefix, and "HOME=" does not match "XDG_CONFIG_HOME=".
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        for (const char* drop :
             {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "XDG_CONFIG_HOME=", "HOME="})
            if (v.rfind(drop, 0) == 0) v.clear();
        if (!v.empty()) env.push_back(v);
    }
    // Appended after the filter, the sandbox's own values replace the dropped ones.
    env.push_back("XDG_CONFIG_HOME=" + box.configDir());
    env.push_back("HOME=" + box.dir() + "/home");
    return env;
}

// The pointers point into the strings' buffers, so `strings` must outlive the result and stay
// unchanged while it is used; the trailing null ends the array as exec expects.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

}  // namespace

Outcome Sandbox::run(const std::vector<std::string>& args) const {
    return spawn(args, {});
}

Outcome Sandbox::runWhile(const std::vector<std::string>& args,
                          const std::function<void(int pid)>& meanwhile) const {
    return spawn(args, meanwhile);
}

Outcome Sandbox::runWithFileSizeLimit(const std::vector<std::string>& args,
                                      std::uint64_t bytes) const {
    return spawn(args, {}, bytes);
}

Outcome Sandbox::spawn(const std::vector<std::string>& args,
                       const std::function<void(int pid)>& meanwhile,
                       std::uint64_t fileSizeLimit) const {
    // VANTREL_PROGRAM is argv[0] and also the path given to posix_spawn, which does not search
    // PATH.
    std::vector<std::string> argv = {VANTREL_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = sandboxEnvironment(*this);
    const std::string outFile = path(".stdout"), errFile = path(".stderr");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child before exec: standard output and error go to truncated files,
    // and standard input comes from /dev/null so the program never waits for input.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    auto a = pointers(argv);
    auto e = pointers(env);
    Outcome o;
    // The child inherits the limit and the ignored signal; this process has them back at once.
    rlimit oldLimit{};
    struct sigaction oldXfsz {};
    // Zero means no limit; only the soft limit is lowered, and the hard limit is kept.
    if (fileSizeLimit != 0) {
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &oldXfsz);
        rlimit limited = oldLimit;
        limited.rlim_cur = fileSizeLimit;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // posix_spawn returns an error number instead of setting errno; zero means the child started.
    const int started = posix_spawn(&pid, a[0], &actions, nullptr, a.data(), e.data());
    if (fileSizeLimit != 0) {
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        sigaction(SIGXFSZ, &oldXfsz, nullptr);
    }
    posix_spawn_file_actions_destroy(&actions);
    // When the child never started, the Outcome keeps status -1 and empty output.
    if (started != 0) return o;
    int status = 0;
    // `meanwhile` runs on this thread before the wait, so it may find the child already ended;
    // waitpid still collects its status afterwards.
    if (meanwhile) meanwhile(pid);
    // A signal that interrupts the wait with EINTR makes it wait again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by SIGINT (2) gives 128 + 2 = 130, as a shell reports it.
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The files are read only after the child has ended, so they hold all it wrote.
    o.out = readText(outFile);
    o.err = readText(errFile);
    std::error_code ec;
    fs::remove(outFile, ec);
    fs::remove(errFile, ec);
    return o;
}

}  // namespace ProgramRunner
