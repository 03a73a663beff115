// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KDAtomicFile.h"

#include <unistd.h>

#include <cerrno>

#include "platform/KDFileReplacement.h"

namespace KDAtomicFile {

namespace {

bool writeAll(int fd, std::string_view contents) {
    const char* p = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        // A write may take fewer bytes than asked, so the loop carries on from where it stopped.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // The call was interrupted by a signal before writing anything, so it is retried.
            if (errno == EINTR) continue;
            return false;
        }
        // Zero bytes written is treated as a failure, so the loop cannot spin forever.
        if (n == 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool write(const std::string& path, std::string_view contents) {
    KDFileReplacement replacement(path);
    // Nothing was created, so the old file is untouched.
    if (!replacement.isReady()) return false;
    // Given up with the replacement when a write fails.
    return writeAll(replacement.fd(), contents) && replacement.commit();
}

}  // namespace KDAtomicFile
