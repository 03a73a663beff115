// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "document/VTGraphEditCommand.h"

// A contraption given another instance name. Its wires, controllers and editor belong to the
// contraption and follow it; the step only moves the name back and forth.
class VTRenameStep : public VTGraphStep {
public:
    VTRenameStep(std::string from, std::string to) : from_(std::move(from)), to_(std::move(to)) {}

    void undo(VTDocument& document) override { rename(document, to_, from_); }
    void redo(VTDocument& document) override { rename(document, from_, to_); }
    std::size_t memoryBytes() const override {
        return sizeof(*this) + from_.size() + to_.size();
    }

private:
    static void rename(VTDocument& document, const std::string& from, const std::string& to);

    std::string from_, to_;
};
