// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/VTSettingsStore.h"

// The user's settings as another store holds them, read but never changed: every write is
// dropped. For runs that take the user's choices without storing any of their own (`--play`,
// whose devices named on the command line are for that run only).
class VTReadOnlySettingsStore : public VTSettingsStore {
public:
    explicit VTReadOnlySettingsStore(const VTSettingsStore& source) : source_(source) {}

    bool keyExists(const std::string& key) const override { return source_.keyExists(key); }
    void createKey(const std::string&) override {}
    void deleteKey(const std::string&) override {}

    bool valueExists(const std::string& key, const std::string& name) const override {
        return source_.valueExists(key, name);
    }
    std::vector<std::string> valueNames(const std::string& key) const override {
        return source_.valueNames(key);
    }
    void deleteValue(const std::string&, const std::string&) override {}

    std::optional<std::string> readString(const std::string& key,
                                          const std::string& name) const override {
        return source_.readString(key, name);
    }
    std::optional<std::int32_t> readInteger(const std::string& key,
                                            const std::string& name) const override {
        return source_.readInteger(key, name);
    }
    std::optional<std::vector<std::uint8_t>> readBinary(const std::string& key,
                                                        const std::string& name) const override {
        return source_.readBinary(key, name);
    }

    void writeString(const std::string&, const std::string&, const std::string&) override {}
    void writeInteger(const std::string&, const std::string&, std::int32_t) override {}
    void writeBinary(const std::string&, const std::string&,
                     const std::vector<std::uint8_t>&) override {}

private:
    const VTSettingsStore& source_;
};
