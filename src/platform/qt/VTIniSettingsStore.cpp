// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/VTIniSettingsStore.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

#include "platform/VTProgramPaths.h"

namespace {

// An INI section only exists while it holds a value, but a group may be a bare marker. Such
// groups carry this entry, which no program value can be named (a leading dot) and which
// valueNames hides.
const QString kKeyMarker = QStringLiteral(".key");

// Converts through QString::fromStdString, which reads the bytes as UTF-8.
QString q(const std::string& s) { return QString::fromStdString(s); }

// The slash makes Qt address a value inside the group: key "Audio" and name "Rate" give
// "Audio/Rate".
QString path(const std::string& key, const std::string& name) { return q(key) + '/' + q(name); }

}  // namespace

VTIniSettingsStore::VTIniSettingsStore() : VTIniSettingsStore(defaultFileName()) {}

VTIniSettingsStore::VTIniSettingsStore(const std::string& fileName)
    : settings_(std::make_unique<QSettings>(q(fileName), QSettings::IniFormat)) {}

// Syncing here writes out any changes that have not been flushed yet.
VTIniSettingsStore::~VTIniSettingsStore() { settings_->sync(); }

std::string VTIniSettingsStore::defaultFileName() {
    return VTProgramPaths::configHome() + "/Harlowfen/Vantrel-0.8.ini";
}

std::string VTIniSettingsStore::fileName() const { return settings_->fileName().toStdString(); }

bool VTIniSettingsStore::keyExists(const std::string& key) const {
    // Only top-level groups are listed, so a key is matched against whole section names.
    return settings_->childGroups().contains(q(key));
}

void VTIniSettingsStore::createKey(const std::string& key) {
    // The marker gives the new section a value, so that it appears in the file and in childGroups.
    if (!keyExists(key)) settings_->setValue(q(key) + '/' + kKeyMarker, 1);
}

// Removing the group drops every value under it, the marker included.
void VTIniSettingsStore::deleteKey(const std::string& key) { settings_->remove(q(key)); }

bool VTIniSettingsStore::valueExists(const std::string& key, const std::string& name) const {
    // An empty name never exists, and the write methods skip it too, so it is treated as absent
    // everywhere.
    return !name.empty() && settings_->contains(path(key, name));
}

std::vector<std::string> VTIniSettingsStore::valueNames(const std::string& key) const {
    std::vector<std::string> names;
    // beginGroup and endGroup must stay paired: the group prefix is state on the shared QSettings
    // and would change every later path.
    settings_->beginGroup(q(key));
    const QStringList keys = settings_->childKeys();
    settings_->endGroup();
    for (const QString& k : keys)
        if (k != kKeyMarker) names.push_back(k.toStdString());
    return names;
}

void VTIniSettingsStore::deleteValue(const std::string& key, const std::string& name) {
    if (name.empty() || !valueExists(key, name)) return;
    // Removing the last value would make the section vanish with it; a group keeps existing
    // until it is deleted itself.
    if (!settings_->contains(q(key) + '/' + kKeyMarker))
        settings_->setValue(q(key) + '/' + kKeyMarker, 1);
    settings_->remove(path(key, name));
}

std::optional<std::string> VTIniSettingsStore::readString(const std::string& key,
                                                          const std::string& name) const {
    if (!valueExists(key, name)) return std::nullopt;
    QVariant v = settings_->value(path(key, name));
    // Byte blocks are refused as strings, so a binary value never reads as text.
    if (v.typeId() == QMetaType::QByteArray || !v.canConvert<QString>()) return std::nullopt;
    // A list arises only from a hand-edited line with commas; take it as the text it was.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(", ").toStdString();
    return v.toString().toStdString();
}

std::optional<std::int32_t> VTIniSettingsStore::readInteger(const std::string& key,
                                                            const std::string& name) const {
    if (!valueExists(key, name)) return std::nullopt;
    QVariant v = settings_->value(path(key, name));
    // A value written as an integer in this run still holds an int; one loaded from the file holds
    // its text.
    if (v.typeId() == QMetaType::Int) return v.toInt();
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    bool ok = false;
    // Surrounding spaces are ignored and only base 10 counts: " 12 " reads as 12, while "0x10",
    // "12a" or a number beyond int's range fail.
    int i = v.toString().trimmed().toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return static_cast<std::int32_t>(i);
}

std::optional<std::vector<std::uint8_t>> VTIniSettingsStore::readBinary(
    const std::string& key, const std::string& name) const {
    if (!valueExists(key, name)) return std::nullopt;
    QVariant v = settings_->value(path(key, name));
    // Only a value stored as a QByteArray, as writeBinary stores it, counts as binary.
    if (v.typeId() != QMetaType::QByteArray) return std::nullopt;
    QByteArray bytes = v.toByteArray();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void VTIniSettingsStore::writeString(const std::string& key, const std::string& name,
                                     const std::string& value) {
    // An empty name is dropped without notice, matching valueExists, which never reports one.
    if (!name.empty()) settings_->setValue(path(key, name), q(value));
}

void VTIniSettingsStore::writeInteger(const std::string& key, const std::string& name,
                                      std::int32_t value) {
    if (!name.empty()) settings_->setValue(path(key, name), static_cast<int>(value));
}

void VTIniSettingsStore::writeBinary(const std::string& key, const std::string& name,
                                     const std::vector<std::uint8_t>& value) {
    if (name.empty()) return;
    // The bytes are copied into the QByteArray, so the vector need not outlive the call.
    QByteArray bytes(reinterpret_cast<const char*>(value.data()),
                     static_cast<qsizetype>(value.size()));
    settings_->setValue(path(key, name), bytes);
}

// Writes pending changes to the file now instead of waiting for destruction.
void VTIniSettingsStore::flush() { settings_->sync(); }
