// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave/VTSoundFilePaths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/VTProgramPaths.h"
#include "platform/VTSettingsKeys.h"
#include "platform/VTSettingsStore.h"

namespace fs = std::filesystem;

namespace {

// The value names in the settings group: index 3 gives "Path_3".
std::string pathValueName(std::size_t index) { return "Path_" + std::to_string(index); }

bool isFile(const std::string& name) {
    // Any file-system error, such as a missing or unreadable path, goes into ec and reads as false
    // instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(fs::path(name), ec);
}

bool startsWithIgnoringCase(const std::string& s, const std::string& prefix) {
    if (prefix.size() > s.size()) return false;
    // Each byte is folded on its own, passed through unsigned char as std::tolower requires.
    return std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

// The rest of `path` after `directory`, when the directory is strictly shorter and a prefix.
// Letter case is ignored only where the file system agrees: the short name must find the
// chosen file again through this directory.
bool shortenBelow(const std::string& directory, const std::string& path, std::string& rest) {
    // A directory as long as the path is refused, so a path is never shortened to an empty name.
    if (directory.empty() || directory.size() >= path.size()) return false;
    if (!startsWithIgnoringCase(path, directory)) return false;
    std::string candidate = path.substr(directory.size());
    // The prefix matched only with case ignored, so the short name is kept only when the directory
    // joined to it names the same file as the path: "/Snd/" before "/snd/a.wav" passes where the
    // file system ignores case and fails where it does not or where the file is missing.
    if (path.compare(0, directory.size(), directory) != 0) {
        std::error_code ec;
        if (!fs::equivalent(fs::path(directory + candidate), fs::path(path), ec) || ec)
            return false;
    }
    rest = candidate;
    return true;
}

}  // namespace

VTSoundFilePaths::VTSoundFilePaths() : VTSoundFilePaths(VTProgramPaths::dataDirectory()) {}

// An empty directory stays empty, and resolveFrom and shortenBelow then skip it.
VTSoundFilePaths::VTSoundFilePaths(std::string programDirectory)
    : programDirectory_(programDirectory.empty() ? std::string() : asDirectory(programDirectory)) {}

std::string VTSoundFilePaths::withForwardSlashes(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string VTSoundFilePaths::asDirectory(const std::string& directory) {
    // For example "C:\snd" becomes "C:/snd/"; an empty string stays empty.
    std::string d = withForwardSlashes(directory);
    if (!d.empty() && d.back() != '/') d += '/';
    return d;
}

void VTSoundFilePaths::replaceSearchPaths(std::vector<std::string> directories) {
    // The new list is built before the lock is taken, so the lock is held only for the swap.
    std::lock_guard<std::mutex> hold(listLock_);
    searchPaths_.swap(directories);
}

void VTSoundFilePaths::setSearchPaths(const std::vector<std::string>& directories) {
    std::vector<std::string> list;
    // Empty entries are dropped; the others get their trailing "/".
    for (const std::string& d : directories)
        if (!d.empty()) list.push_back(asDirectory(d));
    replaceSearchPaths(std::move(list));
}

void VTSoundFilePaths::loadSearchPaths(const VTSettingsStore& store) {
    std::vector<std::string> list;
    if (store.keyExists(VTSettingsKeys::SFPaths)) {
        // A value that is missing or cannot be read as text ends the list.
        for (std::size_t i = 0;; ++i) {
            auto value = store.readString(VTSettingsKeys::SFPaths, pathValueName(i));
            // readString gives an empty optional for a missing or unreadable value, which ends the
            // loop.
            if (!value) break;
            // An empty value is skipped but does not end the list, so later indices are still
            // read.
            if (!value->empty()) list.push_back(asDirectory(*value));
        }
    }
    replaceSearchPaths(std::move(list));
}

void VTSoundFilePaths::saveSearchPaths(VTSettingsStore& store) const {
    store.createKey(VTSettingsKeys::SFPaths);
    for (std::size_t i = 0; i < searchPaths_.size(); ++i)
        store.writeString(VTSettingsKeys::SFPaths, pathValueName(i), searchPaths_[i]);
    // Deletes upward from the list's length until the first index with no value: saving 2 paths
    // over 4 stored ones removes Path_2 and Path_3.
    for (std::size_t i = searchPaths_.size();
         store.valueExists(VTSettingsKeys::SFPaths, pathValueName(i)); ++i)
        store.deleteValue(VTSettingsKeys::SFPaths, pathValueName(i));
}

void VTSoundFilePaths::setDocumentFolder(const std::string& folder) {
    // The folder is normalised before the lock is taken.
    std::string d = folder.empty() ? std::string() : asDirectory(folder);
    std::lock_guard<std::mutex> hold(listLock_);
    documentFolder_.swap(d);
}

std::string VTSoundFilePaths::documentFolder() const {
    std::lock_guard<std::mutex> hold(listLock_);
    return documentFolder_;
}

std::string VTSoundFilePaths::resolveSoundFileName(const std::string& name) const {
    std::lock_guard<std::mutex> hold(listLock_);
    // The lock is held through resolveFrom's file checks, so a change of the list or folder waits
    // until this lookup ends.
    return resolveFrom(documentFolder_, name);
}

std::string VTSoundFilePaths::resolveFrom(const std::string& documentFolder,
                                        const std::string& name) const {
    if (name.empty()) return {};
    // Backslashes from older documents become separators before any lookup.
    std::string n = withForwardSlashes(name);
    // A full path is taken as it is; joining it to a directory could only find a stranger.
    if (n.front() != '/') {
        if (!documentFolder.empty() && isFile(documentFolder + n)) return documentFolder + n;
        for (const std::string& d : searchPaths_)
            if (isFile(d + n)) return d + n;
        if (!programDirectory_.empty() && isFile(programDirectory_ + n))
            return programDirectory_ + n;
    }
    // Nothing found, or a full path: the name comes back as written with forward slashes, so a
    // later open looks it up from the working folder, and a full path is returned even if it is
    // absent.
    return n;
}

std::string VTSoundFilePaths::makeRelativeSoundFileName(const std::string& path) const {
    if (path.empty()) return {};
    std::string p = withForwardSlashes(path);
    std::string rest;
    {
        std::lock_guard<std::mutex> hold(listLock_);
        if (shortenBelow(documentFolder_, p, rest)) return rest;
        for (const std::string& d : searchPaths_)
            if (shortenBelow(d, p, rest)) return rest;
    }
    // The program directory is set only by the constructor, so it is read outside the lock.
    if (shortenBelow(programDirectory_, p, rest)) return rest;
    // No folder is a prefix: the full path is stored, with forward slashes.
    return p;
}

bool VTSoundFilePaths::soundFileExists(const std::string& name) const {
    // Resolution gives the name itself back when no folder holds it, so the isFile check then
    // tests it from the working folder.
    std::string resolved = resolveSoundFileName(name);
    return !resolved.empty() && isFile(resolved);
}

std::string VTSoundFilePaths::rebasedSoundFileName(const std::string& name,
                                                 const std::string& newFolder) const {
    const std::string folder = newFolder.empty() ? std::string() : asDirectory(newFolder);
    std::lock_guard<std::mutex> hold(listLock_);
    const std::string resolved = resolveFrom(documentFolder_, name);
    // A name that finds no file is kept unchanged, so saving elsewhere never loses what the user
    // entered.
    if (resolved.empty() || !isFile(resolved)) return name;
    // Found from the working folder, the full path no longer depends on where the program runs.
    std::error_code ec;
    // A relative result was found from the working folder; fs::absolute makes it full, giving an
    // empty path on error.
    const fs::path absolute = resolved.front() == '/' ? fs::path(resolved)
                                                      : fs::absolute(fs::path(resolved), ec);
    // lexically_normal drops "." and ".." without touching the disk: "/a/b/../c.wav" becomes
    // "/a/c.wav".
    const std::string full = withForwardSlashes(absolute.lexically_normal().string());
    std::string rest;
    // Below the new folder the rest is kept: new folder "/songs/" and "/songs/drums/k.wav" give
    // "drums/k.wav".
    if (shortenBelow(folder, full, rest)) return rest;
    // A name that finds the same file from the new folder (along a search directory, say) is
    // kept as the user chose it.
    const std::string there = resolveFrom(folder, name);
    // Only an absolute result counts, since a relative one was found from the working folder; it
    // must exist and be the same file as the one found now.
    if (there.front() == '/' && isFile(there) && fs::equivalent(fs::path(there), absolute, ec) &&
        !ec)
        return name;
    return full;
}

std::string VTSoundFilePaths::directoryOf(const std::string& path) {
    std::string p = withForwardSlashes(path);
    // "/a/b/c.wav" gives "/a/b"; "c.wav" and "/c.wav" both give an empty string.
    std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

std::string VTSoundFilePaths::programDirectoryWithoutSlash() const {
    std::string d = programDirectory_;
    if (!d.empty() && d.back() == '/') d.pop_back();
    return d;
}

void VTSoundFilePaths::rememberSoundFileDirectory(const std::string& path) {
    soundFileDirectory_ = directoryOf(path);
}

std::string VTSoundFilePaths::soundFileDialogDirectory() const {
    if (!soundFileDirectory_.empty()) return soundFileDirectory_;
    // Before any choice, beside the document: where its own sounds usually are.
    std::string d = documentFolder();
    // The size test keeps a root "/" from becoming empty.
    if (d.size() > 1 && d.back() == '/') d.pop_back();
    // An empty document folder (an untitled document) falls back to the program directory.
    return d.empty() ? programDirectoryWithoutSlash() : d;
}

void VTSoundFilePaths::rememberOutputDirectory(const std::string& path) {
    outputDirectory_ = directoryOf(path);
}

std::string VTSoundFilePaths::outputDialogDirectory() const {
    return outputDirectory_.empty() ? programDirectoryWithoutSlash() : outputDirectory_;
}
