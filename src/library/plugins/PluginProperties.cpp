// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/PluginProperties.h"

const SGDynamicPropertyTable::ClassInfo& PluginProperties::of(const PluginDescription& plugin) {
    if (classInfo_.built) return classInfo_;
    for (const PluginParameter& parameter : plugin.parameters) {
        const SGPropertyUnits* units = SGAbstractUnits::instance();
        // Normalised values keep the program's plain two decimals; the plug-in shows its own.
        if (parameter.display != PluginParameter::Display::Normalised) {
            units_.push_back(std::make_unique<PluginParameterUnits>(parameter));
            units = units_.back().get();
        }
        classInfo_.addProperty(parameter.name, units, parameter.minimum, parameter.maximum);
    }
    classInfo_.built = true;
    return classInfo_;
}
