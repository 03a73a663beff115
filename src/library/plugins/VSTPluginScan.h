// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "library/plugins/PluginFolder.h"

// Finds plug-in libraries ("*.so") in the plug-in folders and their sub-folders. The result is
// data only; the registry turns it into makers and the main window into menu items.
namespace VSTPluginScan {

// The folders scanned, in order: "VSTplugins" in the program's folder of its own files (beside
// the executable, or share/vantrel/ when installed), then the directories of
// VST_PATH when it holds any, else ~/.vst, /usr/local/lib/vst, /usr/lib/vst and /usr/lib/lxvst.
std::vector<std::string> defaultFolders();
// The same from given parts (programDirectory with its trailing "/", or empty; vstPath and
// home may be null).
std::vector<std::string> foldersFrom(const std::string& programDirectory, const char* vstPath,
                                     const char* home);

// Scans every root into one top folder. A library or folder reached twice (through a symbolic
// link, or a root listed twice) is taken once, where it is first met; of two libraries with the
// same maker name, and of a library whose name `isNameTaken` says is in use, only the first
// (none) is listed. Missing and unreadable folders are skipped.
PluginFolder scan(const std::vector<std::string>& roots,
                  const std::function<bool(const std::string&)>& isNameTaken = {});

}  // namespace VSTPluginScan
