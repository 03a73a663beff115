// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "document/VTUndoCommand.h"

// A change of the document's tempo.
class VTTempoCommand : public VTUndoCommand {
public:
    // The label is fixed, and absorb only extends after_, so every merged tempo edit keeps this
    // label.
    VTTempoCommand(double before, double after)
        : VTUndoCommand("Tempo Change"), before_(before), after_(after) {}

    void undo(VTDocument& document) override;
    void redo(VTDocument& document) override;
    std::size_t memoryBytes() const override { return sizeof(*this); }
    bool absorb(VTUndoCommand& later) override;
    // Exact double comparison: a merged drag 120→130→120 gives before_ == after_, and the history
    // then drops the step.
    bool isEmpty() const override { return before_ == after_; }

private:
    double before_;
    double after_;
};
