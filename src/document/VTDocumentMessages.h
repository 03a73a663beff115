// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The messages of reading and writing a document, word for word, with their captions.
namespace VTDocumentMessages {

inline constexpr const char* kOpenFailed = "An error occurred while opening the document.\n";
inline constexpr const char* kSaveFailed = "An error occurred while saving the document.\n";
inline constexpr const char* kNotADocument = "The specified file is not an Vantrel document.";
inline constexpr const char* kNewerVersion =
    "The specified document was created by a newer version of Vantrel and cannot be opened.";

// Followed by one line for each entry left out: its name, its kind and why.
inline constexpr const char* kLeftOut =
    "Some contraptions of this document could not be made; they and their connections were "
    "left out:";
// The longest list the message shows; the rest are counted.
inline constexpr int kLeftOutShown = 40;

// Why an entry was left out.
inline constexpr const char* kKindNotInstalled =
    "no built-in kind or installed VST plug-in has this name";
inline constexpr const char* kPluginNotInstalled = "this LV2 plug-in is not installed";
inline constexpr const char* kKindTooLong = "the kind's name is longer than 199 characters";
inline constexpr const char* kNoName =
    "its instance name is missing or longer than 199 characters";
inline constexpr const char* kOnlyOne = "a patch holds only one";
inline constexpr const char* kNotStarted = "it could not be loaded or started";

inline constexpr const char* kCaption = "Vantrel";
inline constexpr const char* kReadErrorCaption = "Error Reading Document";

}  // namespace VTDocumentMessages
