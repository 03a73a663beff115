// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/VTRenameStep.h"

#include "contraptions/VTContraption.h"
#include "document/VTDocument.h"

void VTRenameStep::rename(VTDocument& document, const std::string& from, const std::string& to) {
    // The history undoes a step only in the state its redo left, so the contraption is there
    // under `from` and `to` is free.
    if (VTContraption* contraption = document.FindContraption(from))
        document.RenameContraption(*contraption, to);
}
