// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/VTMemorySettingsStore.h"

bool VTMemorySettingsStore::keyExists(const std::string& key) const {
    return groups_.count(key) != 0;
}

// operator[] inserts an empty group when the key is absent and leaves an existing group and its
// values unchanged, so calling createKey on an existing key does nothing.
void VTMemorySettingsStore::createKey(const std::string& key) { groups_[key]; }

// Erasing drops the group together with all its values; an absent key is ignored.
void VTMemorySettingsStore::deleteKey(const std::string& key) { groups_.erase(key); }

// Looks up the group first, then the name within it, and returns null when either is missing; the
// pointer leads into groups_ and stays valid until that value or its group is erased.
const VTMemorySettingsStore::Value* VTMemorySettingsStore::find(const std::string& key,
                                                                const std::string& name) const {
    auto g = groups_.find(key);
    if (g == groups_.end()) return nullptr;
    auto v = g->second.find(name);
    return v == g->second.end() ? nullptr : &v->second;
}

bool VTMemorySettingsStore::valueExists(const std::string& key, const std::string& name) const {
    return find(key, name) != nullptr;
}

// Names come out in the map's sorted order, not in the order they were written; an absent group
// gives an empty list.
std::vector<std::string> VTMemorySettingsStore::valueNames(const std::string& key) const {
    std::vector<std::string> names;
    auto g = groups_.find(key);
    if (g != groups_.end())
        for (const auto& [name, value] : g->second) names.push_back(name);
    return names;
}

// Only an existing group is searched, so deleting from an absent key does not create that key.
void VTMemorySettingsStore::deleteValue(const std::string& key, const std::string& name) {
    auto g = groups_.find(key);
    if (g != groups_.end()) g->second.erase(name);
}

std::optional<std::string> VTMemorySettingsStore::readString(const std::string& key,
                                                             const std::string& name) const {
    const Value* v = find(key, name);
    // A value written as another kind, such as by writeInteger, reads as nothing here rather than
    // being converted.
    if (v == nullptr || !std::holds_alternative<std::string>(*v)) return std::nullopt;
    return std::get<std::string>(*v);
}

std::optional<std::int32_t> VTMemorySettingsStore::readInteger(const std::string& key,
                                                               const std::string& name) const {
    const Value* v = find(key, name);
    if (v == nullptr || !std::holds_alternative<std::int32_t>(*v)) return std::nullopt;
    return std::get<std::int32_t>(*v);
}

std::optional<std::vector<std::uint8_t>> VTMemorySettingsStore::readBinary(
    const std::string& key, const std::string& name) const {
    const Value* v = find(key, name);
    if (v == nullptr || !std::holds_alternative<std::vector<std::uint8_t>>(*v)) return std::nullopt;
    return std::get<std::vector<std::uint8_t>>(*v);
}

void VTMemorySettingsStore::writeString(const std::string& key, const std::string& name,
                                        const std::string& value) {
    // groups_[key] creates the group when needed, and assigning to the variant replaces any
    // earlier value of that name, even one of another kind: after writeString with "1",
    // readInteger of the same name gives nothing.
    groups_[key][name] = value;
}

void VTMemorySettingsStore::writeInteger(const std::string& key, const std::string& name,
                                         std::int32_t value) {
    groups_[key][name] = value;
}

void VTMemorySettingsStore::writeBinary(const std::string& key, const std::string& name,
                                        const std::vector<std::uint8_t>& value) {
    groups_[key][name] = value;
}
