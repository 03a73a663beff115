#pragma once

class VTContraptionFactory;

// Gives every kind of the maker table its one-line description and the names of its ports, as
// the patcher's hints and the Add Contraption search show them. Called once, right after the
// table's makers registered.
void applyKindHints(VTContraptionFactory& factory);
