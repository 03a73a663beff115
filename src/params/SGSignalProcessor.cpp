// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/SGSignalProcessor.h"

#include "params/SGStaticPropertyTable.h"

// Processors that do not override this share one table with a count of 0.
SGPropertyTable& SGSignalProcessor::propertyTable() { return SGStaticPropertyTable::empty(); }
