// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/SGDynamicPropertyTable.h"

#include "params/SGBoolProperty.h"

// The new entry's index is the size of infos before the push, so byName and infos stay in step. A
// repeated name keeps its first index in byName, because map emplace never overwrites, but it
// still adds an info.
void SGDynamicPropertyTable::ClassInfo::addProperty(std::string name, const SGPropertyUnits* units,
                                                    double minimum, double maximum) {
    int index = static_cast<int>(infos.size());
    byName.emplace(name, index);
    infos.push_back(std::make_unique<PropertyInfo>(std::move(name), units, minimum, maximum));
}

SGProperty& SGDynamicPropertyTable::property(int index) {
    // An index out of range gives SGNullProperty instead of touching the vector. This includes the
    // -1 that indexOf returns for an unknown name, which is how findProperty falls through to it.
    if (index < 0 || index >= count()) return SGNullProperty;
    return *properties_[static_cast<std::size_t>(index)];
}

SGProperty& SGDynamicPropertyTable::findProperty(const std::string& name) {
    return property(indexOf(name));
}

int SGDynamicPropertyTable::count() const { return static_cast<int>(properties_.size()); }

int SGDynamicPropertyTable::indexOf(const std::string& name) const {
    if (!info_) return -1;
    auto it = info_->byName.find(name);
    // A name the description lists but whose property object has not been added yet (an index at
    // or above count) is treated as unknown, so it never reaches an index property() would refuse.
    return it == info_->byName.end() || it->second >= count() ? -1 : it->second;
}

const SGPropertyInfo& SGDynamicPropertyTable::info(int index) const {
    // There is no check here: the index must be valid and info_ must be set, or this dereferences
    // out of range or null.
    return *info_->infos[static_cast<std::size_t>(index)];
}
