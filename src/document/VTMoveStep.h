// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "document/VTGraphEditCommand.h"

// A node moved on the patcher, from one place to another.
class VTMoveStep : public VTGraphStep {
public:
    // Both positions are captured when the step is made; the step never reads the node's position
    // itself.
    VTMoveStep(std::string name, std::int32_t fromX, std::int32_t fromY, std::int32_t toX,
               std::int32_t toY)
        : name_(std::move(name)), fromX_(fromX), fromY_(fromY), toX_(toX), toY_(toY) {}

    // Undo and redo each set an absolute position, so applying either one twice leaves the same
    // result.
    void undo(VTDocument& document) override { place(document, fromX_, fromY_); }
    void redo(VTDocument& document) override { place(document, toX_, toY_); }
    std::size_t memoryBytes() const override { return sizeof(*this) + name_.size(); }

private:
    void place(VTDocument& document, std::int32_t x, std::int32_t y);

    // This is the node's name when the move was recorded, and it is what place() searches the
    // document for.
    std::string name_;
    // These are the patcher coordinates passed in by VTPatchEdits as int.
    std::int32_t fromX_, fromY_, toX_, toY_;
};
