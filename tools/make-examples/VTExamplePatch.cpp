// SPDX-License-Identifier: GPL-3.0-or-later
#include "VTExamplePatch.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "contraptions/VTContraption.h"
#include "document/VTDocument.h"
#include "params/SGCStringProperty.h"
#include "params/SGPropertyTable.h"
#include "params/SGSignalProcessor.h"

namespace {

// Reports the reason on stderr and exits with status 1. Being noreturn lets `add` end without a
// return after its final stop.
[[noreturn]] void stop(const std::string& why) {
    std::fprintf(stderr, "make-examples: %s\n", why.c_str());
    std::exit(1);
}

}  // namespace

VTExamplePatch::VTExamplePatch(VTDocument& document, double tempo) : document_(document) {
    // Reset comes before SetTempo so that the tempo applies to the fresh, empty patch.
    document_.Reset();
    document_.SetTempo(tempo);
}

VTContraption* VTExamplePatch::add(const std::string& maker, int x, int y) {
    // The first maker whose name matches is used. A contraption the document refuses to create
    // ends the program, as does a name that matches no maker.
    for (int i = 0; i < document_.MakerCount(); ++i) {
        if (document_.GetMakerInfo(i)->name != maker) continue;
        VTContraption* c = document_.AddContraption(i);
        if (!c) stop("cannot create another " + maker);
        c->setNodePosition(x, y);
        return c;
    }
    stop("no contraption kind " + maker);
}

VTExamplePatch& VTExamplePatch::set(VTContraption* c, const std::string& property,
                                    const std::string& text) {
    SGPropertyTable& table = c->processor().propertyTable();
    // The name is checked with indexOf before findProperty is called with it.
    if (table.indexOf(property) < 0) stop(c->makerName() + " has no parameter " + property);
    SGProperty& p = table.findProperty(property);
    // String properties take the text as it stands, spaces included, as in a path. Every other
    // property parses it from a stream, and a failed parse ends the program.
    if (auto* s = dynamic_cast<SGCStringProperty*>(&p)) {
        s->setValue(text.c_str());
    } else {
        std::istringstream in(text);
        p.read(in);
        if (in.fail()) stop("bad value " + text + " for " + property);
    }
    return *this;
}

void VTExamplePatch::wire(VTContraption* from, int outlet, VTContraption* to, int inlet) {
    if (!document_.Connect(from, outlet, to, inlet))
        stop("cannot wire " + from->name() + " to " + to->name());
}

void VTExamplePatch::wireStereo(VTContraption* from, VTContraption* to, int firstInlet) {
    // Outlets 0 and 1 go to `firstInlet` and the inlet after it.
    wire(from, 0, to, firstInlet);
    wire(from, 1, to, firstInlet + 1);
}

void VTExamplePatch::save(const std::string& path) {
    if (!document_.WriteFile(path)) stop("cannot write " + path);
    std::printf("wrote %s\n", path.c_str());
}
