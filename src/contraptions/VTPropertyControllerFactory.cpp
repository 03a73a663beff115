// SPDX-License-Identifier: GPL-3.0-or-later
#include "contraptions/VTPropertyControllerFactory.h"

namespace {
// One process-wide pointer, not owned; it stays null until install, and install(nullptr) removes
// it.
VTPropertyControllerFactory* installed = nullptr;
}

void VTPropertyControllerFactory::install(VTPropertyControllerFactory* factory) {
    installed = factory;
}

VTPropertyControllerFactory* VTPropertyControllerFactory::current() { return installed; }
