// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Where the program and the user's files live.
namespace VTProgramPaths {

// The directory of the running executable, with a trailing "/"; empty when it cannot be found.
std::string programDirectory();

// The running executable's full path; empty when it cannot be found.
std::string programFile();

// The folder of the program's own files (help pages, examples and their samples, "VSTplugins"),
// with a trailing "/": "../share/vantrel/" from the executable's folder when the program is
// installed there (bin/ beside share/), else the executable's folder itself, as in the build
// tree. Empty when the executable cannot be found.
std::string dataDirectory();

// The same for a given executable folder (with its trailing "/").
std::string dataDirectoryFor(const std::string& programDirectory);

// $XDG_CONFIG_HOME when it is set to an absolute path, otherwise $HOME/.config (no trailing "/").
std::string configHome();

// $XDG_DATA_HOME when it is set to an absolute path, otherwise $HOME/.local/share.
std::string dataHome();

}  // namespace VTProgramPaths
