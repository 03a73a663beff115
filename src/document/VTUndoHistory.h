// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "document/VTUndoCommand.h"

// The document's undo history: the steps done, in order, with a position between those that
// can be undone and those that can be redone, and the position at which the document equals its
// file (the clean position). A new step drops every step that could be redone.
//
// Changes to the same control merge into one step: a step pushed with the merge key of the
// newest step joins it when it comes within kMergeWindow of that step's last change, or while
// the gesture that step belongs to is still going on (a knob held down). The clock is given so
// tests can step time by hand.
//
// The history is bounded: at most maxSteps steps and maxBytes of recorded text; the oldest
// steps go first (never the newest one). Used on the user-interface thread only.
class VTUndoHistory {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kMergeWindow{500};
    static constexpr std::size_t kDefaultMaxSteps = 10000;
    static constexpr std::size_t kDefaultMaxBytes = std::size_t(64) << 20;

    VTUndoHistory();
    ~VTUndoHistory();
    VTUndoHistory(const VTUndoHistory&) = delete;
    VTUndoHistory& operator=(const VTUndoHistory&) = delete;

    void setClock(Clock clock) { clock_ = std::move(clock); }
    void setLimits(std::size_t maxSteps, std::size_t maxBytes);
    // Called after every change of the position or the clean position, with whether the
    // document is now at its clean position.
    void setListener(std::function<void(bool clean)> listener) { listener_ = std::move(listener); }

    // Records a step that has been done. An empty merge key never merges.
    void push(std::unique_ptr<VTUndoCommand> command, const std::string& mergeKey = {});

    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ < steps_.size(); }
    // The label of the step Undo or Redo would take; empty when there is none.
    std::string undoLabel() const;
    std::string redoLabel() const;
    // Takes one step back or forward; the command taken, or none.
    const VTUndoCommand* undo(VTDocument& document);
    const VTUndoCommand* redo(VTDocument& document);
    // True while a command is being undone or redone: what it changes is not a new step.
    bool isApplying() const { return applying_; }

    // A press on a control starts a gesture; its release ends it.
    void beginGesture();
    void endGesture();

    // Forgets every step; the document is clean.
    void clear();
    // The document now equals its file.
    void markClean();
    bool isClean() const { return clean_ == std::ptrdiff_t(position_); }

    std::size_t stepCount() const { return steps_.size(); }
    std::size_t position() const { return position_; }
    std::size_t memoryBytes() const { return bytes_; }

private:
    struct Step {
        std::unique_ptr<VTUndoCommand> command;
        std::string mergeKey;
        std::chrono::steady_clock::time_point last;
        std::uint64_t gesture = 0;
        std::size_t bytes = 0;
    };

    bool tryMerge(std::unique_ptr<VTUndoCommand>& command, const std::string& mergeKey,
                  std::chrono::steady_clock::time_point now);
    void dropRedoSteps();
    void enforceLimits();
    void notify();

    std::deque<Step> steps_;
    std::size_t position_ = 0;
    // Where the document equals its file; -1 when no position does any more.
    std::ptrdiff_t clean_ = 0;
    std::size_t bytes_ = 0;
    std::size_t maxSteps_ = kDefaultMaxSteps;
    std::size_t maxBytes_ = kDefaultMaxBytes;
    // The newest step may take later changes only until something else happens to the history.
    bool newestOpen_ = false;
    std::uint64_t gesture_ = 0;
    bool gestureOpen_ = false;
    bool applying_ = false;
    Clock clock_;
    std::function<void(bool)> listener_;
};
