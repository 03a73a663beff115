// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/VTContraptionState.h"
#include "document/VTUndoHistory.h"
#include "signal/SGDynSigContext.h"

class VTContraption;
class VTDocument;
class VTGraphEditCommand;
class VTGraphStep;

// The user's edits of the patch, each done through the document and recorded in its history so
// it can be undone and redone. Whatever the window offers (the New menu, the patcher's wiring,
// moving and deleting, cut and paste, editor controls, preset actions, the controller dialogs,
// the tempo field) goes through here; reading a document does not.
//
// Graph edits made between BeginStep and EndStep are one step (a cut removes nodes and wires
// together); outside such a bracket each is a step of its own.
//
// Value edits are recorded by comparison: a baseline of the contraption's values is taken before
// the user acts (a press in its editor, opening a dialog), and after each change the difference
// to it becomes a step and the baseline moves on. Changes of the same parameters of the same
// contraption merge as the history's rule says.
class VTPatchEdits {
public:
    explicit VTPatchEdits(VTDocument& document);
    ~VTPatchEdits();
    VTPatchEdits(const VTPatchEdits&) = delete;
    VTPatchEdits& operator=(const VTPatchEdits&) = delete;

    VTUndoHistory& History() { return history_; }
    const VTUndoHistory& History() const { return history_; }

    // ---- the graph
    VTContraption* AddContraption(int makerIndex);
    VTContraption* CreateFromEntry(std::string_view makerName, std::string_view requestedName,
                                   std::istream& entry, bool keepEditorPlace = true);
    void DeleteContraption(VTContraption* contraption);
    bool Connect(VTContraption* source, int outlet, VTContraption* destination, int inlet);
    bool Disconnect(VTContraption* source, int outlet, VTContraption* destination, int inlet);
    // The same for note ports.
    bool ConnectNotes(VTContraption* source, int noteOutlet, VTContraption* destination,
                      int noteInlet);
    bool DisconnectNotes(VTContraption* source, int noteOutlet, VTContraption* destination,
                         int noteInlet);
    // Renames a contraption as a step of its own; a refused name records nothing and gives back
    // why (empty when renamed or unchanged).
    std::string RenameContraption(VTContraption& contraption, std::string_view name);
    // Moves a node; nothing is recorded when it stays where it was.
    void MoveContraption(VTContraption& contraption, int x, int y);
    // A node the patcher has moved already, from where it was before.
    void MoveContraption(VTContraption& contraption, int fromX, int fromY, int x, int y);

    // Brackets graph edits into one step with that label (nested brackets join the outer one);
    // a bracket that recorded nothing leaves no step.
    void BeginStep(std::string label);
    void EndStep();
    class Step {
    public:
        Step(VTPatchEdits& edits, std::string label) : edits_(edits) {
            edits_.BeginStep(std::move(label));
        }
        ~Step() { edits_.EndStep(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        VTPatchEdits& edits_;
    };

    // ---- values
    bool SetTempo(double bpm);
    // The contraption's values as they are now are what its next recorded change starts from.
    void TakeBaseline(const VTContraption& contraption);
    // Every contraption's.
    void TakeBaselines();
    // Records how the contraption differs from its baseline as a step (merging with the newest
    // step when it changed the same parameters), and moves the baseline on. Without a baseline
    // only the baseline is taken. An empty label names the step after the parameter changed.
    void RecordValues(const VTContraption& contraption, const std::string& label = {});
    // The control the user is working (any stable identity, none for 0): changes merge only
    // while they come from the same one.
    void SetControl(const void* control) { control_ = control; }
    // Records the changes of every contraption with a baseline as one step, merged with the
    // newest step of the same key as the history's rule says (an empty key never merges).
    // With `controllersOnly`, only controller tables are compared (the mapping dialogs, while
    // MIDI may be moving the parameters themselves).
    void RecordAllValues(const std::string& label, const std::string& mergeKey = {},
                         bool controllersOnly = false);
    // Runs an action on a contraption's values as one step of its own (preset actions).
    template <typename Action>
    void EditValues(VTContraption& contraption, const std::string& label, Action action) {
        TakeBaseline(contraption);
        action();
        RecordChanges(contraption, label, false);
    }

    // ---- the history
    const VTUndoCommand* Undo();
    const VTUndoCommand* Redo();
    // Forgets the history and every baseline (New, Open, Revert).
    void Clear();
    // Told after every change of the history (a step recorded, undone, redone, or all of them
    // forgotten): the window's Undo and Redo commands follow it.
    void SetObserver(std::function<void()> observer) { observer_ = std::move(observer); }

private:
    void Record(std::unique_ptr<VTGraphStep> step, std::string label);
    bool Recording() const { return !history_.isApplying(); }
    void RecordChanges(const VTContraption& contraption, const std::string& label, bool mergeable);
    void RefreshBaselines();

    VTDocument& document_;
    VTUndoHistory history_;
    std::map<std::string, VTContraptionState, std::less<>> baselines_;
    std::unique_ptr<VTGraphEditCommand> open_;
    int depth_ = 0;
    std::optional<SGDynSigContext::Batch> batch_;
    std::function<void()> observer_;
    const void* control_ = nullptr;
};
