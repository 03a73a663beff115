// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// A file's new contents, written beside it under a name of their own and put in its place only
// when complete. Until commit() the file the name stands for is untouched; a replacement that is
// given up (abandon(), or destruction without a commit) or whose commit fails removes its
// temporary file, so the old file stays exactly as it was and nothing is left beside it.
//
// The temporary file lies in the target's folder (".NAME.save-PID-N-R"), so the rename that
// replaces the target never crosses a file system. A symbolic link keeps pointing at the file it
// names, and a file that existed keeps its permissions; a file the user may not write, and a
// name that stands for no plain file (a folder, a device, a pipe), are not replaced. Every failure
// keeps the system's reason (an errno value) for the message.
//
// User-interface or command thread; the one exception is removePendingFromSignalHandler.
class KDFileReplacement {
public:
    explicit KDFileReplacement(const std::string& path);
    ~KDFileReplacement();
    KDFileReplacement(const KDFileReplacement&) = delete;
    KDFileReplacement& operator=(const KDFileReplacement&) = delete;

    // Whether the temporary file exists and is open for writing.
    bool isReady() const { return fd_ >= 0; }
    // Where the new contents go; empty when not ready.
    const std::string& temporaryPath() const { return temporaryPath_; }
    // A descriptor open for writing on the temporary file, -1 when not ready.
    int fd() const { return fd_; }

    // Flushes the new contents to the disk and renames them over the target. False when that
    // fails (the disk is full, the folder cannot be written): the target is as it was and the
    // temporary file is gone.
    bool commit();
    // Removes the temporary file; the target is not touched.
    void abandon();

    // Why the last step failed: an errno value, 0 when nothing failed.
    int error() const { return error_; }
    // The system's words for error(), such as "No space left on device".
    std::string reason() const;

    // Async-signal-safe, for a handler that ends the program at once: removes the temporary
    // file of the replacement under way (the first of the program's replacements alive now).
    static void removePendingFromSignalHandler();

private:
    void fail(int error);
    void registerPending();
    void unregisterPending();

    std::string target_;
    std::string temporaryPath_;
    int fd_ = -1;
    int error_ = 0;
    bool registered_ = false;
};
