// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KDFileReplacement.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {

// The temporary file a signal handler may have to remove: published whole before the state
// says so, so a handler on any thread reads either nothing or the complete name.
enum PendingState { kNone = 0, kWriting = 1, kPublished = 2 };
std::atomic<int> pendingState{kNone};
char pendingPath[PATH_MAX];
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

// The file the name stands for: a link is followed, so the link itself survives the rename.
fs::path resolveTarget(const std::string& path) {
    fs::path target(path);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        fs::path real = fs::weakly_canonical(target, ec);
        if (!ec) return real;
    }
    return target;
}

fs::path folderOf(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// A new, empty file beside the target, created exclusively so no other file is ever touched.
int createSibling(const fs::path& target, std::string& name) {
    static std::atomic<unsigned> counter{0};
    std::random_device seed;
    const fs::path dir = folderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string leaf(".");
        leaf += target.filename().string();
        leaf += ".save-";
        leaf += std::to_string(::getpid());
        leaf += '-';
        leaf += std::to_string(counter++);
        leaf += '-';
        leaf += std::to_string(seed() % 1000000u);
        name = (dir / leaf).string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// What a replacement cut short by a crash left beside the target: ".NAME.save-PID-..." of a
// process that no longer runs. The replacement that just succeeded supersedes it. Files of
// running programs (this one included) may be replacements in progress and are left alone.
void removeLeftovers(const fs::path& target) {
    std::string prefix = ".";
    prefix += target.filename().string();
    prefix += ".save-";
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string leaf = it->path().filename().string();
        if (leaf.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = leaf.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos) continue;
        if (rest.find_first_not_of("0123456789") != dash || dash > 9) continue;
        const long pid = std::stol(rest.substr(0, dash));
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}

void syncDirectory(const fs::path& target) {
    const int fd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

KDFileReplacement::KDFileReplacement(const std::string& path) {
    if (path.empty()) {
        fail(ENOENT);
        return;
    }
    const fs::path target = resolveTarget(path);
    target_ = target.string();
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    if (fs::is_directory(status)) {
        fail(EISDIR);
        return;
    }
    // A device or a pipe is no file to replace: the rename would put a plain file in its place.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        fail(ENOTSUP);
        return;
    }
    // A file the user may not write stays protected, although the rename could replace it.
    if (fs::exists(status) && ::access(target.c_str(), W_OK) != 0) {
        fail(errno);
        return;
    }
    fd_ = createSibling(target, temporaryPath_);
    if (fd_ < 0) {
        fail(errno ? errno : EEXIST);
        temporaryPath_.clear();
        return;
    }
    registerPending();
    // The new file keeps the permissions the old one had; a new one gets the usual ones.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) ::fchmod(fd_, old.st_mode & 07777);
}

KDFileReplacement::~KDFileReplacement() { abandon(); }

void KDFileReplacement::fail(int error) {
    if (error_ == 0) error_ = error != 0 ? error : EIO;
}

bool KDFileReplacement::commit() {
    if (!isReady()) return false;
    // A full disk may show only when the data reaches it.
    if (::fsync(fd_) != 0) fail(errno);
    if (::close(fd_) != 0) fail(errno);
    fd_ = -1;
    if (error_ == 0 && ::rename(temporaryPath_.c_str(), target_.c_str()) != 0) fail(errno);
    if (error_ != 0) {
        ::unlink(temporaryPath_.c_str());
        unregisterPending();
        temporaryPath_.clear();
        return false;
    }
    unregisterPending();
    temporaryPath_.clear();
    syncDirectory(target_);
    removeLeftovers(target_);
    return true;
}

void KDFileReplacement::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
    unregisterPending();
    temporaryPath_.clear();
}

std::string KDFileReplacement::reason() const {
    return error_ == 0 ? std::string() : std::string(std::strerror(error_));
}

void KDFileReplacement::registerPending() {
    if (temporaryPath_.size() >= sizeof pendingPath) return;
    int expected = kNone;
    if (!pendingState.compare_exchange_strong(expected, kWriting)) return;
    std::memcpy(pendingPath, temporaryPath_.c_str(), temporaryPath_.size() + 1);
    pendingState.store(kPublished, std::memory_order_release);
    registered_ = true;
}

// After the temporary name has gone (renamed or removed): a handler that still sees it removes
// nothing, since the name is unique to this replacement.
void KDFileReplacement::unregisterPending() {
    if (!registered_) return;
    registered_ = false;
    pendingState.store(kNone, std::memory_order_release);
}

void KDFileReplacement::removePendingFromSignalHandler() {
    if (pendingState.load(std::memory_order_acquire) == kPublished) ::unlink(pendingPath);
}
