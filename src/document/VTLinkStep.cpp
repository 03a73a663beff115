// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/VTLinkStep.h"

#include <mutex>

#include "contraptions/VTContraption.h"
#include "document/VTDocument.h"

// The index of this source outlet among the refs of the destination inlet, so that restoring puts
// the wire back in the same order among the others; -1 when the inlet is out of range or no such
// ref is there.
int VTLinkStep::positionOf(const VTContraption& source, int outlet,
                           const VTContraption& destination, int inlet, bool notes) {
    if (inlet < 0 || inlet >= (notes ? destination.noteInletCount() : destination.inletCount()))
        return -1;
    const auto& refs = notes ? destination.processor().noteInlet(inlet).refs
                             : destination.processor().inlet(inlet).refs;
    for (std::size_t k = 0; k < refs.size(); ++k)
        if (refs[k].pipe == &source.processor() && refs[k].outlet == outlet) return int(k);
    return -1;
}

// Names rather than pointers are kept, so the step still finds its contraptions after other steps
// have destroyed and made them again.
VTLinkStep::VTLinkStep(bool made, const VTContraption& source, int outlet,
                       const VTContraption& destination, int inlet, bool notes)
    : made_(made),
      source_(source.name()),
      outlet_(outlet),
      destination_(destination.name()),
      inlet_(inlet),
      notes_(notes),
      position_(positionOf(source, outlet, destination, inlet, notes)) {}

void VTLinkStep::remove(VTDocument& document) {
    VTContraption* source = document.FindContraption(source_);
    VTContraption* destination = document.FindContraption(destination_);
    // A contraption no longer in the patch leaves nothing to do.
    if (!source || !destination) return;
    if (notes_)
        document.DisconnectNotes(source, outlet_, destination, inlet_);
    else
        document.Disconnect(source, outlet_, destination, inlet_);
}

void VTLinkStep::restore(VTDocument& document) {
    VTContraption* source = document.FindContraption(source_);
    VTContraption* destination = document.FindContraption(destination_);
    if (!source || !destination) return;
    SGDynSigContext& context = document.Context();
    // The context is called directly, since connectAt takes the recorded position; the lock is
    // held for that one call.
    SGDynSigContext::Locked hold(context);
    if (notes_)
        context.connectNotesAt(hold, &source->processor(), outlet_, &destination->processor(),
                               inlet_, position_);
    else
        context.connectAt(hold, &source->processor(), outlet_, &destination->processor(), inlet_,
                          position_);
}
