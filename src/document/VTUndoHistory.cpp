// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/VTUndoHistory.h"

#include <algorithm>

namespace {

// Lets the flag go down however the command leaves.
class ApplyingFlag {
public:
    explicit ApplyingFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ApplyingFlag() { flag_ = false; }
    ApplyingFlag(const ApplyingFlag&) = delete;
    ApplyingFlag& operator=(const ApplyingFlag&) = delete;

private:
    bool& flag_;
};

// A step's own bookkeeping besides what its command reports.
constexpr std::size_t kStepOverhead = 64;

}  // namespace

VTUndoHistory::VTUndoHistory() : clock_([] { return std::chrono::steady_clock::now(); }) {}

VTUndoHistory::~VTUndoHistory() = default;

void VTUndoHistory::setLimits(std::size_t maxSteps, std::size_t maxBytes) {
    // At least one step is always allowed; enforceLimits also keeps the last step even when it
    // alone exceeds maxBytes.
    maxSteps_ = std::max<std::size_t>(maxSteps, 1);
    maxBytes_ = maxBytes;
    enforceLimits();
}

void VTUndoHistory::push(std::unique_ptr<VTUndoCommand> command, const std::string& mergeKey) {
    if (!command) return;
    const auto now = clock_();
    if (tryMerge(command, mergeKey, now)) {
        notify();
        return;
    }
    // The new step replaces every step that could have been redone, before it is appended at the
    // end.
    dropRedoSteps();
    Step step;
    // The byte count covers the command, its merge key and fixed bookkeeping: a command reporting
    // 100 bytes with key "gain" counts 100 + 4 + 64 = 168.
    step.bytes = command->memoryBytes() + mergeKey.size() + kStepOverhead;
    step.command = std::move(command);
    step.mergeKey = mergeKey;
    step.last = now;
    // gesture_ is raised before it is used, so the first gesture is 1; a step made outside any
    // gesture keeps 0.
    step.gesture = gestureOpen_ ? gesture_ : 0;
    bytes_ += step.bytes;
    steps_.push_back(std::move(step));
    position_ = steps_.size();
    newestOpen_ = true;
    enforceLimits();
    notify();
}

bool VTUndoHistory::tryMerge(std::unique_ptr<VTUndoCommand>& command,
                             const std::string& mergeKey,
                             std::chrono::steady_clock::time_point now) {
    // Only the newest step, never one the file was saved at: the saved state must stay a
    // position the history can reach.
    if (mergeKey.empty() || !newestOpen_ || steps_.empty() || position_ != steps_.size() ||
        isClean())
        return false;
    Step& top = steps_.back();
    if (top.mergeKey != mergeKey) return false;
    // Inside one open gesture the step merges however long the knob is held. Otherwise the time
    // since the last merged change decides: pushes at 0, 400 and 800 ms join one step, because
    // top.last moves each time, while a 600 ms pause starts a new step.
    const bool sameGesture = gestureOpen_ && top.gesture == gesture_;
    if (!sameGesture && now - top.last > kMergeWindow) return false;
    if (!top.command->absorb(*command)) return false;
    top.last = now;
    // The absorbing command may have grown, so its old share of bytes_ is replaced by a fresh
    // count.
    bytes_ -= top.bytes;
    top.bytes = top.command->memoryBytes() + top.mergeKey.size() + kStepOverhead;
    bytes_ += top.bytes;
    // When the step is popped, position_ may fall back onto clean_, and the notify that follows
    // then reports the document clean. newestOpen_ is cleared so the next push cannot merge into
    // the older step now on top.
    if (top.command->isEmpty()) {
        // Dragged back to where it started: the step is no step at all.
        bytes_ -= top.bytes;
        steps_.pop_back();
        position_ = steps_.size();
        newestOpen_ = false;
    }
    command.reset();
    return true;
}

void VTUndoHistory::dropRedoSteps() {
    // A clean position among the steps about to be dropped can never be reached again, so it
    // becomes -1.
    if (clean_ > std::ptrdiff_t(position_)) clean_ = -1;
    while (steps_.size() > position_) {
        bytes_ -= steps_.back().bytes;
        steps_.pop_back();
    }
}

void VTUndoHistory::enforceLimits() {
    // Oldest steps go first, and position_ and clean_ shift down with them. A clean_ of 0 becomes
    // -1 once step 0 goes, since the saved state is then gone.
    while (steps_.size() > 1 && (steps_.size() > maxSteps_ || bytes_ > maxBytes_)) {
        bytes_ -= steps_.front().bytes;
        steps_.pop_front();
        if (position_ > 0) --position_;
        if (clean_ >= 0) --clean_;
    }
}

std::string VTUndoHistory::undoLabel() const {
    return canUndo() ? steps_[position_ - 1].command->label() : std::string();
}

std::string VTUndoHistory::redoLabel() const {
    return canRedo() ? steps_[position_].command->label() : std::string();
}

const VTUndoCommand* VTUndoHistory::undo(VTDocument& document) {
    // A nested undo or redo, called while a command is still applying, does nothing and gives
    // null.
    if (!canUndo() || applying_) return nullptr;
    // Any undo or redo closes merging and the gesture, so the next push with the same key starts a
    // new step.
    newestOpen_ = false;
    gestureOpen_ = false;
    VTUndoCommand* command = steps_[position_ - 1].command.get();
    {
        ApplyingFlag flag(applying_);
        command->undo(document);
    }
    // The position moves only after the command has run.
    --position_;
    notify();
    return command;
}

const VTUndoCommand* VTUndoHistory::redo(VTDocument& document) {
    if (!canRedo() || applying_) return nullptr;
    newestOpen_ = false;
    gestureOpen_ = false;
    VTUndoCommand* command = steps_[position_].command.get();
    {
        ApplyingFlag flag(applying_);
        command->redo(document);
    }
    ++position_;
    notify();
    return command;
}

void VTUndoHistory::beginGesture() {
    ++gesture_;
    gestureOpen_ = true;
}

void VTUndoHistory::endGesture() { gestureOpen_ = false; }

void VTUndoHistory::clear() {
    steps_.clear();
    position_ = 0;
    clean_ = 0;
    bytes_ = 0;
    newestOpen_ = false;
    gestureOpen_ = false;
}

void VTUndoHistory::markClean() {
    clean_ = std::ptrdiff_t(position_);
    // Closing the newest step means a later change cannot merge into the state just saved.
    newestOpen_ = false;
}

void VTUndoHistory::notify() {
    if (listener_) listener_(isClean());
}
