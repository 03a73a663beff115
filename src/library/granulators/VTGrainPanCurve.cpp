// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/granulators/VTGrainPanCurve.h"

#include "dsp/SGFunctionTable.h"

namespace {

// Builds the 1024-entry table and fills it with the pan curve; it is returned by value into the
// static below.
SGFunctionTable makePanTable() {
    SGFunctionTable table(1024);
    table.fillPanCurve();
    return table;
}

}  // namespace

const SGTableFunction& VTGrainPanCurve() {
    // Both statics are set up on the first call; the curve reads the table declared just before
    // it, so that order must stay.
    static const SGFunctionTable table = makePanTable();
    static const SGTableFunction curve(table, 0.0, 1.0);
    return curve;
}
