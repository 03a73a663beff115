// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/SGStaticPropertyTable.h"

#include "params/SGBoolProperty.h"

void SGStaticPropertyTable::ClassInfo::addProperty(const SGStaticPropertyTable& table,
                                                   const SGProperty& property, std::string name,
                                                   const SGPropertyUnits* units, double minimum,
                                                   double maximum) {
    // The property must live in the same object as the table, so that the offset is valid for
    // every instance of the class.
    auto offset = reinterpret_cast<const char*>(&property) - reinterpret_cast<const char*>(&table);
    int index = static_cast<int>(infos.size());
    byName.emplace(name, index);  // a second property of the same name keeps the first index
    // The new entry's index is its position in infos, which matches what byName holds for a
    // first-seen name.
    infos.push_back(std::make_unique<PropertyInfo>(std::move(name), units, minimum, maximum, offset));
}

SGProperty& SGStaticPropertyTable::property(int index) {
    // An unbound table, an index out of 0..count()-1, or the -1 that indexOf gives for an unknown
    // name all land on SGNullProperty.
    if (!info_ || index < 0 || index >= count()) return SGNullProperty;
    auto offset = info_->infos[static_cast<std::size_t>(index)]->offset;
    // The stored offset is added to this table's address, so the same entry finds each instance's
    // own member.
    return *reinterpret_cast<SGProperty*>(reinterpret_cast<char*>(this) + offset);
}

SGProperty& SGStaticPropertyTable::findProperty(const std::string& name) {
    return property(indexOf(name));
}

int SGStaticPropertyTable::count() const {
    return info_ ? static_cast<int>(info_->infos.size()) : 0;
}

int SGStaticPropertyTable::indexOf(const std::string& name) const {
    if (!info_) return -1;
    auto it = info_->byName.find(name);
    return it == info_->byName.end() ? -1 : it->second;
}

const SGPropertyInfo& SGStaticPropertyTable::info(int index) const {
    // Unlike property, this does no check: the table must be bound and the index must be in
    // 0..count()-1.
    return *info_->infos[static_cast<std::size_t>(index)];
}

SGStaticPropertyTable& SGStaticPropertyTable::empty() {
    static SGStaticPropertyTable table;
    static ClassInfo none;
    // With no entries added, this only marks the description built; later calls do nothing.
    none.buildOnce([](auto&) {});
    return table.bind(none);
}
