// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/VTContraptionState.h"

#include <algorithm>
#include <locale>
#include <sstream>

#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "params/SGPropertyTable.h"

namespace {

// The text is written in the classic locale, "." and no digit grouping, as apply reads it back.
// Two values therefore compare equal whenever their written text matches, whatever the user's
// locale.
template <typename Writable>
std::string textOf(const Writable& item) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    item.write(out);
    return out.str();
}

// Only the indices present in both lists are compared, and equal texts give no item. For example,
// before {"1","2"} and after {"1","3","4"} give the single item {1, "2", "3"}; index 2 is not
// recorded.
template <typename T>
void diffLists(const std::vector<std::string>& before, const std::vector<std::string>& after,
               std::vector<T>& out) {
    const std::size_t n = std::min(before.size(), after.size());
    for (std::size_t i = 0; i < n; ++i)
        if (before[i] != after[i]) out.push_back({int(i), before[i], after[i]});
}

// Later items replace the afters of earlier ones of the same index; items that end where they
// began go.
template <typename T>
void absorbList(std::vector<T>& mine, const std::vector<T>& later) {
    // Example: mine {3: a→b} absorbing later {3: b→a, 7: x→y} gives 3: a→a, which is erased, and 7
    // is appended. The result is {7: x→y}.
    for (const T& item : later) {
        auto it = std::find_if(mine.begin(), mine.end(),
                               [&](const T& m) { return m.index == item.index; });
        if (it == mine.end())
            mine.push_back(item);
        else
            it->after = item.after;
    }
    std::erase_if(mine, [](const T& m) { return m.before == m.after; });
}

template <typename T>
void absorbOne(std::optional<T>& mine, const std::optional<T>& later) {
    if (!later) return;
    // With no earlier item, the later one is taken whole, its before included.
    if (!mine)
        mine = later;
    else
        mine->after = later->after;
    if (mine->before == mine->after) mine.reset();
}

}  // namespace

// There is one property text per table index, in order, and one preset text per slot. Controllers
// stay empty when the table has no content, so a missing table and an empty one compare equal, and
// apply clears the table for empty text.
VTContraptionState VTContraptionState::capture(const VTContraption& contraption) {
    VTContraptionState state;
    SGPropertyTable& table = contraption.processor().propertyTable();
    state.properties.reserve(std::size_t(table.count()));
    for (int i = 0; i < table.count(); ++i) state.properties.push_back(textOf(table.property(i)));
    state.presets.reserve(VTContraption::kPresetCount);
    for (int k = 0; k < VTContraption::kPresetCount; ++k)
        state.presets.push_back(textOf(contraption.preset(k)));
    state.currentPreset = contraption.currentPreset();
    if (contraption.controllers().hasContent()) state.controllers = textOf(contraption.controllers());
    return state;
}

VTContraptionChange VTContraptionChange::between(const std::string& name,
                                                 const VTContraptionState& before,
                                                 const VTContraptionState& after) {
    VTContraptionChange change;
    change.name = name;
    diffLists(before.properties, after.properties, change.properties);
    diffLists(before.presets, after.presets, change.presets);
    // The single values use index 0, which apply ignores.
    if (before.currentPreset != after.currentPreset)
        change.currentPreset = Item<std::int32_t>{0, before.currentPreset, after.currentPreset};
    if (before.controllers != after.controllers)
        change.controllers = Item<std::string>{0, before.controllers, after.controllers};
    return change;
}

bool VTContraptionChange::isEmpty() const {
    return properties.empty() && presets.empty() && !currentPreset && !controllers;
}

void VTContraptionChange::apply(bool after) const {
    // A change for a contraption that no longer exists by that name does nothing.
    VTContraption* contraption = VTContraptionFactory::instance().findContraption(name);
    if (!contraption) return;
    SGPropertyTable& table = contraption->processor().propertyTable();
    for (const auto& item : properties) {
        // Indices beyond the current table are skipped rather than read.
        if (item.index >= table.count()) continue;
        std::istringstream in(after ? item.after : item.before);
        in.imbue(std::locale::classic());
        table.property(item.index).read(in);
        // The editor's refresh redraws the control as it does after a controller move.
        contraption->staleControls().mark(item.index);
    }
    for (const auto& item : presets) contraption->restorePreset(item.index, after ? item.after : item.before);
    if (controllers) {
        const std::string& text = after ? controllers->after : controllers->before;
        if (text.empty()) {
            contraption->controllers().clear();
        } else {
            std::istringstream in(text);
            in.imbue(std::locale::classic());
            contraption->controllers().read(in);
        }
    }
    // The current preset is put back last, after the properties, the preset slots and the
    // controllers.
    if (currentPreset)
        contraption->restoreCurrentPreset(after ? currentPreset->after : currentPreset->before);
}

void VTContraptionChange::absorb(const VTContraptionChange& later) {
    absorbList(properties, later.properties);
    absorbList(presets, later.presets);
    absorbOne(currentPreset, later.currentPreset);
    absorbOne(controllers, later.controllers);
}

std::size_t VTContraptionChange::memoryBytes() const {
    // The optional controllers item sits inside the object and is counted by sizeof, so only its
    // strings are added. String sizes are counted, not their capacities.
    std::size_t bytes = sizeof(*this) + name.size();
    for (const auto& item : properties) bytes += sizeof(item) + item.before.size() + item.after.size();
    for (const auto& item : presets) bytes += sizeof(item) + item.before.size() + item.after.size();
    if (controllers) bytes += controllers->before.size() + controllers->after.size();
    return bytes;
}

std::string VTContraptionChange::propertyKey() const {
    // Indices appear in the list's order: ascending after between, but items appended by absorb
    // follow them.
    std::string key;
    for (const auto& item : properties) {
        if (!key.empty()) key += ',';
        key += std::to_string(item.index);
    }
    return key;
}
