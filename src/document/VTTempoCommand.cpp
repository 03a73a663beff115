// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/VTTempoCommand.h"

#include "document/VTDocument.h"

void VTTempoCommand::undo(VTDocument& document) { document.SetTempo(before_); }

void VTTempoCommand::redo(VTDocument& document) { document.SetTempo(after_); }

bool VTTempoCommand::absorb(VTUndoCommand& later) {
    auto* other = dynamic_cast<VTTempoCommand*>(&later);
    if (!other) return false;
    // before_ stays, so one undo returns to the tempo before the first change: 120→125 merged with
    // 125→130 becomes 120→130.
    after_ = other->after_;
    return true;
}
