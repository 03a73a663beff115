// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

class VTDocument;

// One step of the document's history. A command holds only text and names, never pointers to
// contraptions: a contraption a step refers to may have been deleted and brought back since,
// as a new object under the same name.
//
// The history guarantees that a command is undone only in the state its redo (or the original
// edit) left, and redone only in the state its undo left; commands rely on that.
class VTUndoCommand {
public:
    explicit VTUndoCommand(std::string label) : label_(std::move(label)) {}
    virtual ~VTUndoCommand() = default;
    VTUndoCommand(const VTUndoCommand&) = delete;
    VTUndoCommand& operator=(const VTUndoCommand&) = delete;

    // What the Edit menu names: "Undo " + label.
    const std::string& label() const { return label_; }

    virtual void undo(VTDocument& document) = 0;
    virtual void redo(VTDocument& document) = 0;
    // Roughly what the command keeps in memory, for the history's bound.
    virtual std::size_t memoryBytes() const = 0;
    // Whether undoing or redoing changes contraptions, wires or node positions (the patcher has
    // to be rebuilt), rather than values alone.
    virtual bool changesGraph() const { return false; }
    // Takes a later command of the same merge key into this one, so both undo as one step;
    // false when the later one is of another kind.
    virtual bool absorb(VTUndoCommand& /*later*/) { return false; }
    // True when the command no longer changes anything (a knob dragged back where it was).
    virtual bool isEmpty() const { return false; }

protected:
    void setLabel(std::string label) { label_ = std::move(label); }

private:
    std::string label_;
};
