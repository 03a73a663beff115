// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "params/SGPropertyTable.h"
#include "signal/SGDynSigPipe.h"

// The base of every DSP unit: a pipe that also exposes typed, named parameters through its
// property table. Processors are built with no context; the document moves them into its
// signal context afterwards.
class SGSignalProcessor : public SGDynSigPipe {
public:
    SGSignalProcessor(int inletCount, int outletCount, int noteInletCount = 0,
                      int noteOutletCount = 0)
        : SGDynSigPipe(nullptr, inletCount, outletCount, noteInletCount, noteOutletCount) {}

    // One block, on the audio thread or one of the signal context's workers, under the
    // context's lock: allocates nothing, frees nothing, takes no lock and does no file I/O.
    // What needs a file read or a plug-in loaded is prepared on another thread and swapped in.
    void process() override = 0;

    // The processor's table; by default a shared table without properties.
    virtual SGPropertyTable& propertyTable();
    virtual void readProperties(std::istream& in) { propertyTable().read(in); }
    virtual void writeProperties(std::ostream& out) { propertyTable().write(out); }
    // State of its own beyond the properties (a hosted plug-in's saved state), kept in the
    // entry's extra block as one token: no whitespace, no braces. Empty for most processors,
    // whose extra block stays empty. User-interface thread.
    virtual std::string stateText() { return {}; }
    // Restores a token stateText gave; called once the properties have been read.
    virtual void restoreStateText(const std::string&) {}
};
