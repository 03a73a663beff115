// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/VTIOContraption.h"

// Gives the borrowed slot back: the pool unlinks it if that has not happened yet and restores the
// processor's defaults.
VTIOContraption::~VTIOContraption() {
    if (side_ == Side::Input)
        pool_->releaseInput(slot_);
    else
        pool_->releaseOutput(slot_);
}

void VTIOContraption::unlink() {
    if (side_ == Side::Input)
        pool_->unlinkInput(slot_);
    else
        pool_->unlinkOutput(slot_);
}
