// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/SGPreset.h"

#include "params/SGBraceList.h"

// Each value is a clone, so later parameter changes never reach the snapshot.
void SGPreset::fillFromTable() {
    values_.clear();
    int n = table_->count();
    values_.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) values_.push_back(table_->property(i).clone());
    set_ = true;
}

void SGPreset::store() {
    // If the table's count differs from the snapshot's, as with a dynamic table that has grown,
    // the snapshot is taken anew rather than assigned index by index.
    if (!set_ || static_cast<int>(values_.size()) != table_->count()) {
        fillFromTable();
        return;
    }
    for (int i = 0; i < table_->count(); ++i)
        values_[static_cast<std::size_t>(i)]->assignFrom(table_->property(i));
}

void SGPreset::recall() {
    if (!set_) return;
    // Only the indices both sides have are written back: five stored values into a table of three
    // writes three.
    int n = std::min<int>(table_->count(), static_cast<int>(values_.size()));
    for (int i = 0; i < n; ++i) table_->property(i).assignFrom(*values_[static_cast<std::size_t>(i)]);
}

void SGPreset::clear() {
    values_.clear();
    set_ = false;
}

void SGPreset::write(std::ostream& out) const {
    // An unset preset writes no values at all, which gives "{  }".
    int n = set_ ? static_cast<int>(values_.size()) : 0;
    SGBraceList::write(out, n,
                       [this](int k, std::ostream& s) { values_[static_cast<std::size_t>(k)]->write(s); });
}

void SGPreset::read(std::istream& in) {
    // An empty slot is filled with the present values just before the first value is read, so
    // the list is read against the table's count either way.
    int count = set_ ? static_cast<int>(values_.size()) : table_->count();
    // For an unset preset, "{ 1, 2 }" first snapshots the whole table and then overwrites its
    // first two values. "{ }" clears the preset even if it was set.
    SGBraceList::read(
        in, count, [this](int k, std::istream& s) { values_[static_cast<std::size_t>(k)]->read(s); },
        [this] { clear(); },
        [this] {
            // A preset that is already set keeps its stored values at the indices the text does
            // not reach.
            if (!set_) fillFromTable();
        });
}
