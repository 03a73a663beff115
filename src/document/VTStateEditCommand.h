// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "document/VTContraptionState.h"
#include "document/VTUndoCommand.h"

// A change of values (parameters, presets, controller tables) in one or more contraptions,
// put back by writing the recorded texts; the graph is left alone, so nothing else is reset.
class VTStateEditCommand : public VTUndoCommand {
public:
    VTStateEditCommand(std::string label, std::vector<VTContraptionChange> changes)
        : VTUndoCommand(std::move(label)), changes_(std::move(changes)) {}

    void undo(VTDocument&) override { apply(false); }
    void redo(VTDocument&) override { apply(true); }
    std::size_t memoryBytes() const override;
    bool absorb(VTUndoCommand& later) override;
    bool isEmpty() const override;

    const std::vector<VTContraptionChange>& changes() const { return changes_; }

private:
    void apply(bool after);

    std::vector<VTContraptionChange> changes_;
};
