// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave/VTSharedSoundFilePaths.h"

// Built on the first call, which C++ makes thread-safe; every later call returns the same object.
VTSoundFilePaths& sharedSoundFilePaths() {
    static VTSoundFilePaths paths;
    return paths;
}

std::string resolveSharedSoundFileName(const char* name) {
    if (name == nullptr || *name == '\0') return {};
    return sharedSoundFilePaths().resolveSoundFileName(name);
}
