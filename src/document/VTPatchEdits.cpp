// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/VTPatchEdits.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "document/VTDocument.h"
#include "document/VTGraphEditCommand.h"
#include "document/VTLinkStep.h"
#include "document/VTMoveStep.h"
#include "document/VTPresenceStep.h"
#include "document/VTRenameStep.h"
#include "document/VTStateEditCommand.h"
#include "document/VTTempoCommand.h"
#include "params/SGPropertyTable.h"

VTPatchEdits::VTPatchEdits(VTDocument& document) : document_(document) {
    // The modified marker follows the history: back at the saved step the document is clean.
    history_.setListener([this](bool clean) {
        if (clean)
            document_.ClearModified();
        else
            document_.SetModified();
        // The observer runs after the modified marker is already set or cleared, so it can read
        // both the history and the marker in step.
        if (observer_) observer_();
    });
}

VTPatchEdits::~VTPatchEdits() = default;

// ---------------------------------------------------------------------------------------------
// The graph

void VTPatchEdits::Record(std::unique_ptr<VTGraphStep> step, std::string label) {
    // Nothing is recorded while the history is applying a command, so edits made during an undo or
    // redo never become steps of their own.
    if (!Recording()) return;
    if (open_) {
        // Inside a bracket, the bracket's own label wins when it was given; otherwise the first
        // recorded edit names the whole step.
        if (open_->label().empty()) open_->setLabel(std::move(label));
        open_->add(std::move(step));
        return;
    }
    // Outside a bracket, each edit is wrapped in a one-step command and pushed at once.
    auto command = std::make_unique<VTGraphEditCommand>(std::move(label));
    command->add(std::move(step));
    history_.push(std::move(command));
}

void VTPatchEdits::BeginStep(std::string label) {
    // Only the outermost BeginStep opens a command; for example Begin, Begin, End, End takes depth
    // through 1, 2, 1, 0, with one command pushed at the final End.
    if (depth_++ > 0) return;
    open_ = std::make_unique<VTGraphEditCommand>(std::move(label));
    // A paste or a deleted selection builds the update list once, at its end.
    batch_.emplace(document_.Context());
}

void VTPatchEdits::EndStep() {
    // An EndStep at depth 0 does nothing, and inner EndSteps only count down.
    if (depth_ == 0 || --depth_ > 0) return;
    // Dropping the batch here is the end of the bracket the batch waits for, after all its edits
    // are done.
    batch_.reset();
    std::unique_ptr<VTGraphEditCommand> command = std::move(open_);
    // An empty bracket, or one closed while the history is applying, leaves no step; open_ has
    // been moved out, so the command is discarded either way.
    if (command && command->hasSteps() && Recording()) history_.push(std::move(command));
}

VTContraption* VTPatchEdits::AddContraption(int makerIndex) {
    VTContraption* contraption = document_.AddContraption(makerIndex);
    // The baseline is taken at creation, so a later value edit of the new contraption is compared
    // with its first values instead of only taking a baseline.
    if (contraption) TakeBaseline(*contraption);
    if (contraption)
        Record(std::make_unique<VTPresenceStep>(true, *contraption),
               "New " + contraption->name());
    return contraption;
}

VTContraption* VTPatchEdits::CreateFromEntry(std::string_view makerName,
                                             std::string_view requestedName, std::istream& entry,
                                             bool keepEditorPlace) {
    VTContraption* contraption =
        document_.CreateFromEntry(makerName, requestedName, entry, keepEditorPlace);
    // This is the same as AddContraption: a baseline first, then a presence step labelled with the
    // name the document gave.
    if (contraption) TakeBaseline(*contraption);
    if (contraption)
        Record(std::make_unique<VTPresenceStep>(true, *contraption),
               "New " + contraption->name());
    return contraption;
}

void VTPatchEdits::DeleteContraption(VTContraption* contraption) {
    if (!contraption) return;
    // Its baseline goes with it, so a later contraption under the same name starts without one.
    baselines_.erase(contraption->name());
    // When not recording, the delete skips building the step, which would capture the entry and
    // every wire for nothing.
    if (!Recording()) {
        document_.DeleteContraption(contraption);
        return;
    }
    const std::string label = "Delete " + contraption->name();
    // The step must be built before the delete, because with made false it records entry,
    // controllers, order and wires from the live contraption; the label is likewise read while the
    // contraption still exists.
    auto step = std::make_unique<VTPresenceStep>(false, *contraption);
    document_.DeleteContraption(contraption);
    Record(std::move(step), label);
}

bool VTPatchEdits::Connect(VTContraption* source, int outlet, VTContraption* destination,
                           int inlet) {
    // The wire is recorded only once the document has accepted it, since the link step reads the
    // wire's place among its inlet's connections from the graph.
    if (!document_.Connect(source, outlet, destination, inlet)) return false;
    Record(std::make_unique<VTLinkStep>(true, *source, outlet, *destination, inlet), "Connect");
    return true;
}

bool VTPatchEdits::Disconnect(VTContraption* source, int outlet, VTContraption* destination,
                              int inlet) {
    if (!source || !destination) return false;
    // A wire that is not in the graph is refused before any step is built.
    if (VTLinkStep::positionOf(*source, outlet, *destination, inlet) < 0) return false;
    // The step is built before disconnecting so it keeps the wire's index in the inlet list, and
    // undo puts the wire back at that index.
    auto step = std::make_unique<VTLinkStep>(false, *source, outlet, *destination, inlet);
    // If the document refuses, the step is dropped unrecorded.
    if (!document_.Disconnect(source, outlet, destination, inlet)) return false;
    Record(std::move(step), "Disconnect");
    return true;
}

bool VTPatchEdits::ConnectNotes(VTContraption* source, int outlet, VTContraption* destination,
                                int inlet) {
    // This follows the same order as Connect, with the notes flag set on the step.
    if (!document_.ConnectNotes(source, outlet, destination, inlet)) return false;
    Record(std::make_unique<VTLinkStep>(true, *source, outlet, *destination, inlet, true),
           "Connect");
    return true;
}

bool VTPatchEdits::DisconnectNotes(VTContraption* source, int outlet, VTContraption* destination,
                                   int inlet) {
    if (!source || !destination) return false;
    // This follows the same order as Disconnect: check presence, capture the position, then
    // disconnect.
    if (VTLinkStep::positionOf(*source, outlet, *destination, inlet, true) < 0) return false;
    auto step = std::make_unique<VTLinkStep>(false, *source, outlet, *destination, inlet, true);
    if (!document_.DisconnectNotes(source, outlet, destination, inlet)) return false;
    Record(std::move(step), "Disconnect");
    return true;
}

std::string VTPatchEdits::RenameContraption(VTContraption& contraption, std::string_view name) {
    const std::string from = contraption.name();
    // Renaming to the same name gives back empty, as a success would, and records nothing.
    if (name == from) return {};
    std::string why = document_.RenameContraption(contraption, name);
    if (!why.empty()) return why;
    // The baseline of the contraption's values goes with it to its new name.
    if (auto baseline = baselines_.extract(from); !baseline.empty()) {
        baseline.key() = contraption.name();
        baselines_.insert(std::move(baseline));
    }
    // The new name is read back from the contraption rather than taken from `name`.
    Record(std::make_unique<VTRenameStep>(from, contraption.name()), "Rename " + from);
    return {};
}

void VTPatchEdits::MoveContraption(VTContraption& contraption, int x, int y) {
    // This starts from the node's current position and leaves the work to the five-argument form.
    const auto [fromX, fromY] = contraption.nodePosition();
    MoveContraption(contraption, fromX, fromY, x, y);
}

void VTPatchEdits::MoveContraption(VTContraption& contraption, int fromX, int fromY, int x,
                                   int y) {
    // An unchanged position records nothing, so a click without a drag leaves no step.
    if (fromX == x && fromY == y) return;
    // The position is set even when the patcher already moved the node; the step keeps both ends.
    contraption.setNodePosition(x, y);
    Record(std::make_unique<VTMoveStep>(contraption.name(), fromX, fromY, x, y), "Move");
}

// ---------------------------------------------------------------------------------------------
// Values

bool VTPatchEdits::SetTempo(double bpm) {
    const double before = document_.Tempo();
    if (!document_.SetTempo(bpm)) return false;
    // Comparing the tempo read back after the set with the one before means an accepted but
    // unchanged tempo pushes no step; the "tempo" key lets tempo edits merge as the history's rule
    // says.
    if (Recording() && document_.Tempo() != before)
        history_.push(std::make_unique<VTTempoCommand>(before, document_.Tempo()), "tempo");
    return true;
}

void VTPatchEdits::TakeBaseline(const VTContraption& contraption) {
    // An older baseline under the same name is replaced.
    baselines_.insert_or_assign(contraption.name(), VTContraptionState::capture(contraption));
}

void VTPatchEdits::TakeBaselines() {
    VTContraptionFactory& factory = VTContraptionFactory::instance();
    for (int i = 0; i < factory.contraptionCount(); ++i) TakeBaseline(factory.contraption(i));
}

void VTPatchEdits::RecordValues(const VTContraption& contraption, const std::string& label) {
    RecordChanges(contraption, label, true);
}

void VTPatchEdits::RecordChanges(const VTContraption& contraption, const std::string& label,
                                 bool mergeable) {
    auto baseline = baselines_.find(contraption.name());
    VTContraptionState now = VTContraptionState::capture(contraption);
    // With no baseline yet, or while the history is applying, the current state simply becomes the
    // baseline and no step is made.
    if (baseline == baselines_.end() || !Recording()) {
        baselines_.insert_or_assign(contraption.name(), std::move(now));
        return;
    }
    VTContraptionChange change =
        VTContraptionChange::between(contraption.name(), baseline->second, now);
    // The baseline moves on even when no step follows, so the next change is measured from here.
    baseline->second = std::move(now);
    // Forgetting the current preset alone changes neither the sound nor the file (a click that
    // left every value as it was): no step of its own.
    if (change.properties.empty() && change.presets.empty() && !change.controllers) return;
    std::string name = label;
    // When exactly one property changed, the step is named after it ("Change " plus its name);
    // otherwise it is "Edit " plus the contraption's name.
    if (name.empty()) {
        SGPropertyTable& table = contraption.processor().propertyTable();
        name = change.properties.size() == 1
                   ? "Change " + table.info(change.properties.front().index).name
                   : "Edit " + contraption.name();
    }
    // The merge key joins the contraption, the set of changed properties and the control's address
    // used only as a number, so edits merge only for the same parameters from the same control; an
    // empty key never merges.
    const std::string key = mergeable ? "values " + contraption.name() + " " +
                                            change.propertyKey() + " @" +
                                            std::to_string(reinterpret_cast<std::uintptr_t>(control_))
                                      : std::string();
    std::vector<VTContraptionChange> changes;
    changes.push_back(std::move(change));
    history_.push(std::make_unique<VTStateEditCommand>(std::move(name), std::move(changes)), key);
}

void VTPatchEdits::RecordAllValues(const std::string& label, const std::string& mergeKey,
                                   bool controllersOnly) {
    std::vector<VTContraptionChange> changes;
    VTContraptionFactory& factory = VTContraptionFactory::instance();
    for (int i = 0; i < factory.contraptionCount(); ++i) {
        const VTContraption& contraption = factory.contraption(i);
        auto baseline = baselines_.find(contraption.name());
        VTContraptionState now = VTContraptionState::capture(contraption);
        // A contraption without a baseline gets one and adds nothing to this step.
        if (baseline == baselines_.end()) {
            baselines_.emplace(contraption.name(), std::move(now));
            continue;
        }
        VTContraptionChange change =
            VTContraptionChange::between(contraption.name(), baseline->second, now);
        baseline->second = std::move(now);
        // Every baseline has already moved on, so parameter moves absorbed here while only
        // controllers are compared never show up in a later step.
        if (controllersOnly) {
            change.properties.clear();
            change.presets.clear();
            change.currentPreset.reset();
        }
        if (!change.isEmpty()) changes.push_back(std::move(change));
    }
    // When not recording, or when nothing changed, the baselines have still moved but no step is
    // pushed.
    if (changes.empty() || !Recording()) return;
    history_.push(std::make_unique<VTStateEditCommand>(label, std::move(changes)), mergeKey);
}

void VTPatchEdits::RefreshBaselines() {
    // Contraptions may have come back or gone; each starts again from what it now holds.
    baselines_.clear();
    TakeBaselines();
}

// ---------------------------------------------------------------------------------------------
// The history

const VTUndoCommand* VTPatchEdits::Undo() {
    const VTUndoCommand* command = history_.undo(document_);
    // A command applied by undo or redo changes values behind every baseline; taking them all
    // again keeps the next recorded change from including that difference.
    if (command) RefreshBaselines();
    return command;
}

const VTUndoCommand* VTPatchEdits::Redo() {
    const VTUndoCommand* command = history_.redo(document_);
    if (command) RefreshBaselines();
    return command;
}

void VTPatchEdits::Clear() {
    history_.clear();
    baselines_.clear();
    // An open bracket is dropped with its steps and the count returns to zero, so a later EndStep
    // does nothing.
    open_.reset();
    depth_ = 0;
    if (observer_) observer_();
}
