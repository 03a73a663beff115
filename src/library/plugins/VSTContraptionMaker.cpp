// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/VSTContraptionMaker.h"

namespace {

// Tests the six characters that std::isspace accepts in the C locale, directly, so the result
// depends neither on the current locale nor on whether char is signed.
bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string VSTContraptionMaker::makerNameFor(std::string_view fileName) {
    constexpr std::string_view suffix = ".so";
    // Strips ".so" only when it closes the name, so "My Synth.so" becomes "My_Synth", while
    // "reverb.so.1" keeps its whole text.
    if (fileName.size() >= suffix.size() &&
        fileName.substr(fileName.size() - suffix.size()) == suffix)
        fileName.remove_suffix(suffix.size());
    std::string name(fileName);
    for (char& c : name)
        if (isWhitespace(c)) c = '_';
    return name;
}

VSTContraptionMaker::VSTContraptionMaker(std::string name, std::string path)
    : PluginContraptionMaker(std::make_unique<VSTPluginType>(name, path), kCategory,
                             std::string("VST plug-in ") + path, name),
      vst_(static_cast<VSTPluginType&>(type())) {}
