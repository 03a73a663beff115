// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/VTDocumentTypeRegistration.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/VTDesktopFiles.h"

extern char** environ;

namespace fs = std::filesystem;

namespace VTDocumentTypeRegistration {
namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the file unless it already holds exactly this text; true when it holds it afterwards.
// `changed` tells whether it had to be written.
bool writeIfDifferent(const fs::path& path, const std::string& text, bool& changed) {
    changed = false;
    std::error_code ec;
    if (fs::exists(path, ec) && readAll(path) == text) return true;
    fs::create_directories(path.parent_path(), ec);
    const fs::path temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!(out << text) || !out.flush()) return false;
    }
    fs::rename(temporary, path, ec);
    if (ec) fs::remove(temporary, ec);
    changed = !ec;
    return !ec;
}

// Runs the tool quietly and waits for it; a tool that is not installed is no failure of ours.
void runQuietly(const char* tool, const std::string& argument) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string name = tool;
    std::string arg = argument;
    char* argv[] = {name.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, tool, &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

// The installed entry with the Exec line naming this program by its path, since a program run
// from where it was built is not on the search path.
std::string desktopEntry(const std::string& programFile) {
    std::string entry = VTDesktopFiles::kDesktopEntry;
    const std::string installedExec = "Exec=vantrel %f\n";
    const std::size_t at = entry.find(installedExec);
    if (at != std::string::npos)
        entry.replace(at, installedExec.size(), "Exec=" + execLine(programFile) + " %f\n");
    return entry;
}

// The entry older versions wrote under the program's short name: two entries for one program
// would both be offered, so the old one goes once the new one is written.
void removeOldEntry(const fs::path& applications) {
    const fs::path old = applications / "vantrel.desktop";
    std::error_code ec;
    if (!fs::is_regular_file(old, ec)) return;
    if (readAll(old).find("MimeType=application/x-vantrel-document;") != std::string::npos)
        fs::remove(old, ec);
}

std::string normalDirectory(const fs::path& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(path, ec);
    if (ec) p = path.lexically_normal();
    std::string text = p.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

std::string execLine(const std::string& programFile) {
    // Inside double quotes a desktop entry escapes " ` $ and \ with a backslash; the value
    // itself then escapes every backslash once more.
    std::string quoted = "\"";
    for (char c : programFile) {
        if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
        if (c == '\\') quoted += "\\\\\\";
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

bool registerDocumentType(const std::string& programFile, const std::string& dataHome) {
    if (programFile.empty() || dataHome.empty()) return false;
    const fs::path data(dataHome);
    bool packageChanged = false;
    bool changed = false;
    bool entryChanged = false;
    bool ok = writeIfDifferent(data / "mime/packages/vantrel.xml", VTDesktopFiles::kMimePackage, packageChanged);
    ok = writeIfDifferent(
             data / "icons/hicolor/scalable/mimetypes/application-x-vantrel-document.svg",
             VTDesktopFiles::kDocumentIcon, changed) &&
         ok;
    ok = writeIfDifferent(data / "icons/hicolor/scalable/apps/vantrel.svg",
                          VTDesktopFiles::kAppIcon, changed) &&
         ok;
    const fs::path applications = data / "applications";
    ok = writeIfDifferent(applications / (std::string(VTDesktopFiles::kAppId) + ".desktop"),
                          desktopEntry(programFile), entryChanged) &&
         ok;
    if (ok) removeOldEntry(applications);
    // The desktop's caches learn of the type and of the program that opens it; a desktop
    // without the tools reads the files themselves.
    if (packageChanged) runQuietly("update-mime-database", (data / "mime").string());
    if (entryChanged) runQuietly("update-desktop-database", (data / "applications").string());
    return ok;
}

bool installedSystemWide(const std::string& programFile, const char* xdgDataDirs) {
    if (programFile.empty()) return false;
    // bin/vantrel beside share/: the installation's data folder.
    const fs::path share = fs::path(programFile).parent_path().parent_path() / "share";
    std::error_code ec;
    if (!fs::is_regular_file(share / "applications" / (std::string(VTDesktopFiles::kAppId) +
                                                        ".desktop"),
                             ec) ||
        !fs::is_regular_file(share / "mime/packages/vantrel.xml", ec))
        return false;
    // The desktop reads them only from the folders of XDG_DATA_DIRS.
    std::string dirs = xdgDataDirs != nullptr && xdgDataDirs[0] != '\0'
                           ? xdgDataDirs
                           : "/usr/local/share/:/usr/share/";
    const std::string wanted = normalDirectory(share);
    std::size_t from = 0;
    while (from <= dirs.size()) {
        std::size_t colon = dirs.find(':', from);
        if (colon == std::string::npos) colon = dirs.size();
        const std::string dir = dirs.substr(from, colon - from);
        if (!dir.empty() && dir[0] == '/' && normalDirectory(dir) == wanted) return true;
        from = colon + 1;
    }
    return false;
}

}  // namespace VTDocumentTypeRegistration
