// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "document/VTGraphEditCommand.h"

class VTContraption;

// A contraption made or deleted. Removing one first keeps everything needed to bring it back
// as it was: its entry text (parameters, presets, editor state, place), its controller table,
// its place in the creation order and every connection list it appears in. Bringing it back
// builds and loads the contraption outside the context's lock and takes the lock only to link
// it into the graph with its wires, each at its old place in its inlet's list, so what sounds
// elsewhere goes on undisturbed and every sum is formed in the same order as before.
class VTPresenceStep : public VTGraphStep {
public:
    // A contraption just made (`made`), or about to be deleted, which is recorded now.
    VTPresenceStep(bool made, const VTContraption& contraption);

    void undo(VTDocument& document) override { made_ ? remove(document) : restore(document); }
    void redo(VTDocument& document) override { made_ ? restore(document) : remove(document); }
    std::size_t memoryBytes() const override;

    // Records the contraption, then deletes it through the document.
    void remove(VTDocument& document);
    void restore(VTDocument& document);

private:
    // The connections of one inlet, in order, as (source name, outlet); of a note inlet, with
    // note outlets, when `notes`.
    struct InletList {
        std::string destination;
        int inlet;
        std::vector<std::pair<std::string, int>> sources;
        bool notes = false;
    };

    void record(const VTContraption& contraption);

    bool made_;
    std::string name_;
    std::string maker_;
    std::string entry_;
    std::string controllers_;
    int order_ = -1;
    std::vector<InletList> links_;
};
