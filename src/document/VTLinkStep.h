// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "document/VTGraphEditCommand.h"

class VTContraption;

// A wire made or removed, by the names of its ends: a signal connection, or with `notes` a note
// connection between note ports. The wire's place among the connections of its inlet is kept,
// so putting it back restores the inlet's summing (or merging) order.
class VTLinkStep : public VTGraphStep {
public:
    // Records a wire that is in the graph now (just made, or about to be removed).
    VTLinkStep(bool made, const VTContraption& source, int outlet,
               const VTContraption& destination, int inlet, bool notes = false);

    void undo(VTDocument& document) override { made_ ? remove(document) : restore(document); }
    void redo(VTDocument& document) override { made_ ? restore(document) : remove(document); }
    std::size_t memoryBytes() const override {
        return sizeof(*this) + source_.size() + destination_.size();
    }

    // Where a wire stands among its inlet's connections; -1 when it is not there.
    static int positionOf(const VTContraption& source, int outlet,
                          const VTContraption& destination, int inlet, bool notes = false);

private:
    void remove(VTDocument& document);
    void restore(VTDocument& document);

    bool made_;
    std::string source_;
    int outlet_;
    std::string destination_;
    int inlet_;
    bool notes_;
    int position_;
};
