// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/VSTPluginScan.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

#include "library/plugins/VSTContraptionMaker.h"
#include "platform/VTProgramPaths.h"

namespace fs = std::filesystem;

namespace VSTPluginScan {

namespace {

// Shared by every folder of one scan, across all roots: canonical paths of folders and libraries
// already met, maker names already listed, and the caller's predicate.
struct ScanState {
    std::set<fs::path> seenFolders;
    std::set<fs::path> seenLibraries;
    std::set<std::string> seenNames;
    // Points at the predicate held by scan's caller, which outlives this state.
    const std::function<bool(const std::string&)>* isNameTaken;
};

// Needs at least one character before ".so": "libx.so" counts, ".so" alone and "libx.so.1" do not.
bool isLibraryName(const std::string& fileName) {
    return fileName.size() > 3 && std::string_view(fileName).substr(fileName.size() - 3) == ".so";
}

// The real location, so that links and repeated roots lead to one entry; empty when the entry
// cannot be resolved (a dangling link).
fs::path resolved(const fs::path& p) {
    std::error_code ec;
    fs::path real = fs::canonical(p, ec);
    // The error_code overload turns a missing or dangling path into an empty result instead of an
    // exception.
    return ec ? fs::path() : real;
}

void scanFolder(const fs::path& folder, PluginFolder& into, ScanState& state) {
    fs::path real = resolved(folder);
    // Seen before: a link back up the tree would otherwise be followed for ever.
    if (real.empty() || !state.seenFolders.insert(real).second) return;

    std::vector<std::pair<std::string, fs::path>> folders;
    std::vector<std::pair<std::string, fs::path>> libraries;
    // With the error_code form an unreadable folder simply ends the loop, and folders without
    // permission are skipped rather than failing the scan.
    std::error_code ec;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        std::string fileName = p.filename().string();
        std::error_code statusError;
        // status follows symbolic links, so a link to a folder or library is taken as what it
        // points to; a dangling link fails and is skipped.
        fs::file_status status = fs::status(p, statusError);
        if (statusError) continue;
        if (fs::is_directory(status))
            folders.emplace_back(fileName, p);
        else if (fs::is_regular_file(status) && isLibraryName(fileName))
            libraries.emplace_back(VSTContraptionMaker::makerNameFor(fileName), p);
    }
    auto byCaption = [](const auto& a, const auto& b) {
        return PluginFolder::captionLess(a.first, b.first);
    };
    // Sorting before recursing makes "first met" mean first by caption: if two sibling folders
    // both hold "Reverb.so", the one with the lesser caption keeps it.
    std::sort(folders.begin(), folders.end(), byCaption);
    std::sort(libraries.begin(), libraries.end(), byCaption);

    for (auto& [name, p] : folders) {
        PluginFolder sub{name, {}, {}};
        scanFolder(p, sub, state);
        // A folder with nothing listed is dropped, though it stays in seenFolders.
        if (!sub.empty()) into.folders.push_back(std::move(sub));
    }
    for (auto& [name, p] : libraries) {
        fs::path library = resolved(p);
        // The library's real path is checked first, so a link to an already listed library is
        // skipped even under another file name.
        if (library.empty() || !state.seenLibraries.insert(library).second) continue;
        if (state.seenNames.count(name) != 0) continue;
        // An empty std::function converts to false, so the default predicate takes no names.
        if (*state.isNameTaken && (*state.isNameTaken)(name)) continue;
        // The name is recorded only once the library is listed, so a skipped library blocks
        // nothing.
        state.seenNames.insert(name);
        // Keeps the path as found, not the resolved one; makerIndex stays -1 until the registry
        // adopts a maker.
        into.plugins.push_back({name, p.string(), -1});
    }
}

}  // namespace

std::vector<std::string> foldersFrom(const std::string& programDirectory, const char* vstPath,
                                     const char* home) {
    std::vector<std::string> roots;
    // Relies on the trailing "/": "/opt/app/" gives "/opt/app/VSTplugins".
    if (!programDirectory.empty()) roots.push_back(programDirectory + "VSTplugins");
    std::string_view paths = vstPath != nullptr ? vstPath : "";
    bool anyPath = false;
    while (!paths.empty()) {
        // Splits on colons and drops empty parts: "a::b:" yields "a" and "b".
        std::size_t colon = paths.find(':');
        std::string_view part = paths.substr(0, colon);
        if (!part.empty()) {
            roots.emplace_back(part);
            anyPath = true;
        }
        paths = colon == std::string_view::npos ? std::string_view() : paths.substr(colon + 1);
    }
    // Any non-empty VST_PATH part replaces every fallback folder; the program's own folder stays
    // first either way.
    if (anyPath) return roots;
    // An unset or empty HOME leaves out ~/.vst but keeps the system folders.
    if (home != nullptr && home[0] != '\0') roots.push_back(std::string(home) + "/.vst");
    for (const char* folder : {"/usr/local/lib/vst", "/usr/lib/vst", "/usr/lib/lxvst"})
        roots.emplace_back(folder);
    return roots;
}

std::vector<std::string> defaultFolders() {
    return foldersFrom(VTProgramPaths::dataDirectory(), std::getenv("VST_PATH"),
                       std::getenv("HOME"));
}

PluginFolder scan(const std::vector<std::string>& roots,
                  const std::function<bool(const std::string&)>& isNameTaken) {
    PluginFolder top;
    // One state for all roots, so a folder, library or name met under an earlier root wins over a
    // later one.
    ScanState state{{}, {}, {}, &isNameTaken};
    for (const std::string& root : roots) scanFolder(root, top, state);
    // Each root's groups come sorted; the roots together are sorted once more.
    top.sortByCaption();
    return top;
}

}  // namespace VSTPluginScan
