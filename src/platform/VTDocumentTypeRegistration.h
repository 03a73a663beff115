// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Tells the desktop that *.vtx files are Vantrel documents and that this program opens them:
// a shared-mime-info package, the document's and the program's icons and a desktop entry below
// the user's data directory, the same files an installation puts in place for the system. Written
// at every start of a program that is not installed for the system, so that a moved program is
// found again; the mime database is rebuilt only when the package changed. Every failure is
// silent: the program works the same without the registration.
namespace VTDocumentTypeRegistration {

inline constexpr const char* kMimeType = "application/x-vantrel-document";

// Returns whether every file is in place (for tests; the program ignores it).
bool registerDocumentType(const std::string& programFile, const std::string& dataHome);

// True when the program runs from an installation whose share/ folder holds the desktop entry
// and the document type, and the desktop reads that folder (it is among `xdgDataDirs`, the
// value of XDG_DATA_DIRS; null or empty means /usr/local/share:/usr/share). Then the user's
// copies are not needed.
bool installedSystemWide(const std::string& programFile, const char* xdgDataDirs);

// The desktop entry's Exec value: the program path quoted as desktop entries require.
std::string execLine(const std::string& programFile);

}  // namespace VTDocumentTypeRegistration
