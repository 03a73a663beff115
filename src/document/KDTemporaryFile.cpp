// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/KDTemporaryFile.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

KDTemporaryFile::KDTemporaryFile() {
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    std::string pattern = (dir / "vantrel-XXXXXX").string();
    // mkstemp rewrites the trailing XXXXXX in place, so it needs a writable, NUL-terminated
    // buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return;
    ::close(fd);
    path_ = name.data();
}

KDTemporaryFile::~KDTemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
}
