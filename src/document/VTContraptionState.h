// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class VTContraption;

// The values of one contraption that an editor, a preset action or a controller dialog can
// change, as text: each parameter, each preset slot, the current preset and the controller
// table. Two snapshots give the change between them; a change is put back property by
// property, so only what it touched is written (and only those changed bits are set).
struct VTContraptionState {
    std::vector<std::string> properties;
    std::vector<std::string> presets;
    std::int32_t currentPreset = -1;
    std::string controllers;

    static VTContraptionState capture(const VTContraption& contraption);
};

// What changed in one contraption between two snapshots.
struct VTContraptionChange {
    template <typename T>
    struct Item {
        int index;
        T before;
        T after;
    };

    std::string name;
    std::vector<Item<std::string>> properties;
    std::vector<Item<std::string>> presets;
    std::optional<Item<std::int32_t>> currentPreset;
    std::optional<Item<std::string>> controllers;

    static VTContraptionChange between(const std::string& name, const VTContraptionState& before,
                                       const VTContraptionState& after);
    bool isEmpty() const;
    // Applies the after (or before) side to the contraption of that name, if it exists.
    void apply(bool after) const;
    // Takes a later change of the same contraption: this keeps its befores, takes the later
    // afters, and drops what ends where it began.
    void absorb(const VTContraptionChange& later);
    std::size_t memoryBytes() const;
    // The changed parameter indices, as text ("3,7"); the merge key of editor changes.
    std::string propertyKey() const;
};
