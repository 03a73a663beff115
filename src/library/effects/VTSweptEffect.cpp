// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/effects/VTSweptEffect.h"

#include "library/common/VTDither.h"

// Builds the one-inlet, one-outlet base with the subclass's rate and feedback defaults, then sets
// up its dither.
VTSweptEffect::VTSweptEffect(double rateDefault, double feedbackDefault)
    : SGSignalProcessor(1, 1), rate(rateDefault), feedback(feedbackDefault) {
    vtSetUpDither(dither_);
}
