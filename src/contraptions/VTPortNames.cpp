// SPDX-License-Identifier: GPL-3.0-or-later
#include "contraptions/VTPortNames.h"

VTPortNames::Rule VTPortNames::list(std::initializer_list<const char*> names) {
    return list(std::vector<std::string>(names.begin(), names.end()));
}

VTPortNames::Rule VTPortNames::list(std::vector<std::string> names) {
    // The rule owns its copy of the names; an index past the end gives an empty name, so
    // list({"In"}) at index 1 gives "".
    return [all = std::move(names)](int index, int) {
        return index < int(all.size()) ? all[std::size_t(index)] : std::string();
    };
}

VTPortNames::Rule VTPortNames::leftRight(const std::string& what) {
    return list(std::vector<std::string>{"Left " + what, "Right " + what});
}

VTPortNames::Rule VTPortNames::numbered(std::string prefix) {
    return [prefix = std::move(prefix)](int index, int) {
        // Indices count from zero and names from one: numbered("Out") at index 0 gives "Out 1".
        return prefix + ' ' + std::to_string(index + 1);
    };
}

VTPortNames::Rule VTPortNames::stereoChannels() {
    return [](int index, int) {
        // Each pair shares a channel number: index 5 gives 5 / 2 + 1 = 3 and, being odd, "Ch 3
        // Right".
        return "Ch " + std::to_string(index / 2 + 1) + (index % 2 == 0 ? " Left" : " Right");
    };
}

VTPortNames::Rule VTPortNames::byCount(std::string what) {
    return [what = std::move(what)](int index, int count) {
        // With count 3, index 2 gives "<what> 3"; with count 2, index 1 gives "Right <what>".
        if (count == 1) return what;
        if (count == 2) return (index == 0 ? "Left " : "Right ") + what;
        return what + ' ' + std::to_string(index + 1);
    };
}
