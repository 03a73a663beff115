// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Whether the players can play a stored sound-file name, asked where it is safe to touch a file
// (the user-interface thread, the command line's main thread): the name is resolved along the
// shared sound-file folders and its header read the way every player reads it. Gives why the
// file cannot be played, in words ("no such file or directory", "it is not a WAV file ..."),
// or empty when it can, or when no file is named.
std::string soundFileProblem(const std::string& storedName);
