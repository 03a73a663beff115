// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/VTLinkStep.h"

#include <mutex>

#include "contraptions/VTContraption.h"
#include "document/VTDocument.h"

int VTLinkStep::positionOf(const VTContraption& source, int outlet,
                           const VTContraption& destination, int inlet) {
    if (inlet < 0 || inlet >= destination.inletCount()) return -1;
    const auto& refs = destination.processor().inlet(inlet).refs;
    for (std::size_t k = 0; k < refs.size(); ++k)
        if (refs[k].pipe == &source.processor() && refs[k].outlet == outlet) return int(k);
    return -1;
}

VTLinkStep::VTLinkStep(bool made, const VTContraption& source, int outlet,
                       const VTContraption& destination, int inlet)
    : made_(made),
      source_(source.name()),
      outlet_(outlet),
      destination_(destination.name()),
      inlet_(inlet),
      position_(positionOf(source, outlet, destination, inlet)) {}

void VTLinkStep::remove(VTDocument& document) {
    VTContraption* source = document.FindContraption(source_);
    VTContraption* destination = document.FindContraption(destination_);
    if (source && destination) document.Disconnect(source, outlet_, destination, inlet_);
}

void VTLinkStep::restore(VTDocument& document) {
    VTContraption* source = document.FindContraption(source_);
    VTContraption* destination = document.FindContraption(destination_);
    if (!source || !destination) return;
    SGDynSigContext& context = document.Context();
    SGDynSigContext::Locked hold(context);
    context.connectAt(hold, &source->processor(), outlet_, &destination->processor(), inlet_,
                      position_);
}
