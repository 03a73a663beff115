// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <vector>

#include "library/plugins/PluginDescription.h"
#include "library/plugins/PluginParameterUnits.h"
#include "params/SGDynamicPropertyTable.h"

// The property description every contraption of one plug-in shares: a property per parameter,
// in the description's order, with its range and units. Built once, from the first complete
// description it is asked for. User-interface thread; read by the processors on any thread.
class PluginProperties {
public:
    const SGDynamicPropertyTable::ClassInfo& classInfo() const { return classInfo_; }
    // The class description for `plugin`, built now when it is not yet.
    const SGDynamicPropertyTable::ClassInfo& of(const PluginDescription& plugin);

private:
    std::vector<std::unique_ptr<PluginParameterUnits>> units_;
    SGDynamicPropertyTable::ClassInfo classInfo_;
};
