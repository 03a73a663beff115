// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/VTMoveStep.h"

#include "contraptions/VTContraption.h"
#include "document/VTDocument.h"

void VTMoveStep::place(VTDocument& document, std::int32_t x, std::int32_t y) {
    // The node is looked up by name, not kept as a pointer, so the move reaches whatever object
    // bears the name now; when none does, nothing moves.
    if (VTContraption* contraption = document.FindContraption(name_))
        contraption->setNodePosition(x, y);
}
