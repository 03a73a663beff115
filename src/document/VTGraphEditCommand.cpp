// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/VTGraphEditCommand.h"

#include "document/VTDocument.h"

// The steps of one command (a paste, a deleted selection) build the update list once.
void VTGraphEditCommand::undo(VTDocument& document) {
    SGDynSigContext::Batch batch(document.Context());
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) (*it)->undo(document);
}

void VTGraphEditCommand::redo(VTDocument& document) {
    SGDynSigContext::Batch batch(document.Context());
    for (auto& step : steps_) step->redo(document);
}

std::size_t VTGraphEditCommand::memoryBytes() const {
    std::size_t bytes = sizeof(*this) + label().size();
    for (const auto& step : steps_) bytes += step->memoryBytes();
    return bytes;
}
