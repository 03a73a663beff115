// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/VTIOContraptionMaker.h"

// The category is fixed and instances are unnumbered, so each contraption carries the kind's own
// name.
VTIOContraptionMaker::VTIOContraptionMaker(std::string name, std::int32_t helpContext, Side side,
                                           int slot, Editor editor, VTIOContraptionPool& pool)
    : VTContraptionMaker(std::move(name), "Input / Output", helpContext, Naming::Unnumbered,
                         editor),
      pool_(&pool),
      side_(side),
      slot_(slot) {}

// The kind is offered only while its pool slot is free, matching the pool's refusal of a slot
// already in use.
bool VTIOContraptionMaker::isAvailable() const {
    return side_ == Side::Input ? !pool_->inputInUse(slot_) : !pool_->outputInUse(slot_);
}

std::unique_ptr<VTContraption> VTIOContraptionMaker::create(std::string_view requestedName) {
    SGSignalProcessor* processor =
        side_ == Side::Input ? pool_->acquireInput(slot_) : pool_->acquireOutput(slot_);
    // The pool returns null for a slot in use or out of range; then no contraption is made.
    if (!processor) return nullptr;
    return std::make_unique<VTIOContraption>(*this, requestedName, *processor, *pool_, side_,
                                             slot_);
}
