// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "wave/VTSoundFilePaths.h"

// The program's one list of sound-file search directories. The main window loads it at start
// and saves it at the end, the settings dialog replaces it, and the contraptions that play
// files resolve their stored names through it.
//
// Those contraptions resolve names when they load a file: in their processing call when
// rendering off-line, on the sound loader's thread while playing live. The list guards itself
// against a replacement meanwhile.
VTSoundFilePaths& sharedSoundFilePaths();

// A stored short name (or none) as a path along the shared list; empty for no name.
std::string resolveSharedSoundFileName(const char* name);
