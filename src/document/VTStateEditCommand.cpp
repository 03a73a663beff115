// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/VTStateEditCommand.h"

#include <algorithm>

// Any VTStateEditCommand is accepted, so this gives true whenever the cast succeeds. Each later
// change is matched by contraption name: a name not yet here is appended whole, with the later
// command's before, and a name already here absorbs the later change.
void VTStateEditCommand::apply(bool after) {
    // Undone in reverse, so a contraption named twice ends in its first before.
    if (after) {
        for (const VTContraptionChange& change : changes_) change.apply(true);
    } else {
        for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) it->apply(false);
    }
}

std::size_t VTStateEditCommand::memoryBytes() const {
    std::size_t bytes = sizeof(*this) + label().size();
    for (const VTContraptionChange& change : changes_) bytes += change.memoryBytes();
    return bytes;
}

bool VTStateEditCommand::absorb(VTUndoCommand& later) {
    auto* other = dynamic_cast<VTStateEditCommand*>(&later);
    if (!other) return false;
    for (const VTContraptionChange& change : other->changes_) {
        auto it = std::find_if(changes_.begin(), changes_.end(),
                               [&](const VTContraptionChange& c) { return c.name == change.name; });
        if (it == changes_.end())
            changes_.push_back(change);
        else
            it->absorb(change);
    }
    return true;
}

// Empty only when every change is empty; a command with no changes counts as empty too, since
// std::all_of gives true on an empty range.
bool VTStateEditCommand::isEmpty() const {
    return std::all_of(changes_.begin(), changes_.end(),
                       [](const VTContraptionChange& c) { return c.isEmpty(); });
}
