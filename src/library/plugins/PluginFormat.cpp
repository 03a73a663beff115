// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/PluginFormat.h"

#include "contraptions/VTContraptionFactory.h"

PluginContraptionMaker* PluginFormat::findMaker(const std::string& id) const {
    for (const auto& m : makers_)
        if (m->name() == id) return m.get();
    return nullptr;
}

int PluginFormat::adopt(std::unique_ptr<PluginContraptionMaker> maker) {
    // The maker is registered while *maker is still valid, before it is moved into makers_, which
    // then keeps it alive.
    const int index = VTContraptionFactory::instance().registerMaker(*maker);
    makers_.push_back(std::move(maker));
    return index;
}
