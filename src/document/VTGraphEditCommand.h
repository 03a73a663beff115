// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <vector>

#include "document/VTUndoCommand.h"

// One change of the graph within a step: a contraption made or removed, a wire made or removed,
// a node moved.
class VTGraphStep {
public:
    virtual ~VTGraphStep() = default;
    virtual void undo(VTDocument& document) = 0;
    virtual void redo(VTDocument& document) = 0;
    virtual std::size_t memoryBytes() const = 0;
};

// A step of the history made of graph changes done together (a cut deletes several nodes with
// their wires, a paste makes several with theirs): undone newest change first.
class VTGraphEditCommand : public VTUndoCommand {
public:
    explicit VTGraphEditCommand(std::string label) : VTUndoCommand(std::move(label)) {}

    void add(std::unique_ptr<VTGraphStep> step) { steps_.push_back(std::move(step)); }
    bool hasSteps() const { return !steps_.empty(); }
    using VTUndoCommand::setLabel;

    void undo(VTDocument& document) override;
    void redo(VTDocument& document) override;
    std::size_t memoryBytes() const override;
    bool changesGraph() const override { return true; }
    bool isEmpty() const override { return steps_.empty(); }

private:
    std::vector<std::unique_ptr<VTGraphStep>> steps_;
};
