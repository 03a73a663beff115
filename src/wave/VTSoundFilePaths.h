// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mutex>
#include <string>
#include <vector>

class VTSettingsStore;

// The user's sound-file search directories, and the short names documents keep for sound files.
// A short name is looked up in the open document's folder, then along the search directories,
// then in the program's own directory, and last taken as it is (so from the working folder).
// The window and the headless commands resolve through this one order, so a document finds its
// sounds wherever the program was started. A chosen path below one of those folders is stored
// as the rest of the path after it.
//
// Names are written with "/". Names kept by older documents may hold "\"; it is read as a
// separator. Directories always end in "/": one given without it gets it.
//
// The list is changed on the user-interface thread only; names are also resolved on the sound
// loader's thread, so a change and a resolution exclude each other.
class VTSoundFilePaths {
public:
    // The program directory is the running program's folder of its own files (beside the
    // executable, or share/vantrel/ when installed) unless one is given (tests).
    VTSoundFilePaths();
    explicit VTSoundFilePaths(std::string programDirectory);

    // Reads the list from the "SFPaths" group; an absent group leaves the list empty.
    void loadSearchPaths(const VTSettingsStore& store);
    // Writes "Path_0", "Path_1", ... and deletes the values a longer list left behind.
    void saveSearchPaths(VTSettingsStore& store) const;

    const std::vector<std::string>& searchPaths() const { return searchPaths_; }
    void setSearchPaths(const std::vector<std::string>& directories);
    const std::string& programDirectory() const { return programDirectory_; }

    // The folder of the open document (searched first); empty while the document is untitled.
    void setDocumentFolder(const std::string& folder);
    std::string documentFolder() const;

    std::string resolveSoundFileName(const std::string& name) const;
    std::string makeRelativeSoundFileName(const std::string& path) const;
    bool soundFileExists(const std::string& name) const;
    // The name a document saved into `newFolder` keeps for a stored name: a file found now is
    // kept relative to the new folder where it lies below it, otherwise by its full path; a name
    // that finds no file stays as it is.
    std::string rebasedSoundFileName(const std::string& name, const std::string& newFolder) const;

    // The directories the file choosers open in; they live only while the program runs.
    void rememberSoundFileDirectory(const std::string& path);
    std::string soundFileDialogDirectory() const;
    void rememberOutputDirectory(const std::string& path);
    std::string outputDialogDirectory() const;

    static std::string withForwardSlashes(std::string name);

private:
    // Along the folders, with `documentFolder` first; the caller holds the list lock.
    std::string resolveFrom(const std::string& documentFolder, const std::string& name) const;
    static std::string asDirectory(const std::string& directory);
    static std::string directoryOf(const std::string& path);
    std::string programDirectoryWithoutSlash() const;
    void replaceSearchPaths(std::vector<std::string> directories);

    mutable std::mutex listLock_;
    std::vector<std::string> searchPaths_;
    std::string documentFolder_;
    std::string programDirectory_;
    std::string soundFileDirectory_;
    std::string outputDirectory_;
};
