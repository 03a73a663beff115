// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/PluginFolder.h"

#include <algorithm>

namespace {

// Only ASCII A to Z are lowered; every other byte, UTF-8 included, stays as it is.
char lowered(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool PluginFolder::captionLess(const std::string& a, const std::string& b) {
    std::string la = a, lb = b;
    for (char& c : la) c = lowered(c);
    for (char& c : lb) c = lowered(c);
    // The lowered copies decide first, and the raw text decides only when they match; for example,
    // "Delay" sorts before "delay" because 'D' is below 'd'.
    return la != lb ? la < lb : a < b;
}

void PluginFolder::sortByCaption() {
    auto byName = [](const auto& a, const auto& b) { return captionLess(a.name, b.name); };
    std::stable_sort(folders.begin(), folders.end(), byName);
    std::stable_sort(plugins.begin(), plugins.end(), byName);
}
