// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/VTProgramPaths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace VTProgramPaths {

std::string programFile() {
    std::error_code ec;
    // /proc/self/exe is the Linux link to the running executable; with the error_code overload a
    // failure sets ec instead of throwing, and an empty string is returned.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string programDirectory() {
    const std::filesystem::path exe = programFile();
    if (exe.empty()) return {};
    std::string dir = exe.parent_path().string();
    // For "/usr/bin/vantrel" the parent is "/usr/bin", which becomes "/usr/bin/"; for "/vantrel"
    // the parent "/" already ends in a slash and gets no second one.
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

std::string dataDirectoryFor(const std::string& programDirectory) {
    if (programDirectory.empty()) return {};
    std::error_code ec;
    const std::filesystem::path installed =
        std::filesystem::path(programDirectory) / ".." / "share" / "vantrel";
    // Without a share/vantrel folder beside the executable's folder, the executable's folder is
    // returned unchanged.
    if (!std::filesystem::is_directory(installed, ec)) return programDirectory;
    // lexically_normal folds the "..": "/opt/v/bin/" gives "/opt/v/share/vantrel", and then the
    // trailing slash is added.
    std::string dir = installed.lexically_normal().string();
    if (dir.back() != '/') dir += '/';
    return dir;
}

std::string dataDirectory() { return dataDirectoryFor(programDirectory()); }

namespace {

// Following the XDG base directory rules, a relative path in the variable is ignored.
std::string xdgDirectory(const char* variable, const char* belowHome) {
    const char* xdg = std::getenv(variable);
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    // With HOME unset the result is only the suffix, such as "/.config".
    return std::string(home != nullptr ? home : "") + belowHome;
}

}  // namespace

std::string configHome() { return xdgDirectory("XDG_CONFIG_HOME", "/.config"); }

std::string dataHome() { return xdgDirectory("XDG_DATA_HOME", "/.local/share"); }

}  // namespace VTProgramPaths
