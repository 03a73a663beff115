// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contraptions/VTContraptionFormState.h"
#include "contraptions/VTPresetGate.h"
#include "contraptions/VTPropControllerTable.h"
#include "contraptions/VTStaleControls.h"
#include "params/SGPreset.h"
#include "params/SGSignalProcessor.h"

class KDPatcherNode;
class VTContraptionMaker;

// What the user places on the patcher: one processor with its instance name, its twenty preset
// slots, its controller table and the state of its editor window. Contraptions are made by
// their maker, registered with the factory for their whole life, and used on the user-interface
// thread only; the audio thread sees nothing but their processors.
class VTContraption {
public:
    static constexpr int kPresetCount = 20;

    // One connection into an inlet: the source is the contraption whose processor feeds it
    // (none when that pipe belongs to no contraption).
    struct Connection {
        int inlet = -1;
        VTContraption* source = nullptr;
        int outlet = -1;
    };

    // A contraption that owns its processor and destroys it with itself.
    VTContraption(VTContraptionMaker& maker, std::string_view requestedName,
                  std::unique_ptr<SGSignalProcessor> processor);
    // A contraption around a processor that belongs to someone else (the device I/O pool).
    VTContraption(VTContraptionMaker& maker, std::string_view requestedName,
                  SGSignalProcessor& processor);
    // Destroying a contraption whose processor is still in a signal context needs the
    // context's lock; after unlink it needs none.
    virtual ~VTContraption();
    VTContraption(const VTContraption&) = delete;
    VTContraption& operator=(const VTContraption&) = delete;

    // Takes the processor out of the patch: every connection goes and it leaves its signal
    // context. The caller holds the context's lock; this is all of a deletion that needs it, so
    // the rest (a plug-in's unloading, a file's completion) happens after the lock is released.
    virtual void unlink();

    const std::string& name() const { return name_; }
    // Why `name` cannot be the contraption's new name (empty when it can): the kind's naming
    // rule, and no other live contraption of any kind may have it.
    std::string renameRefusal(std::string_view name) const;
    // Gives the contraption a name renameRefusal accepted: the factory finds it by the new name,
    // its kind's number pool follows and an open editor shows it in its caption. Its wires and
    // controllers belong to the contraption, not to its name, and so follow it.
    void rename(std::string_view name);
    const std::string& makerName() const;
    VTContraptionMaker& maker() const { return *maker_; }
    SGSignalProcessor& processor() const { return *processor_; }
    bool ownsProcessor() const { return ownedProcessor_ != nullptr; }
    int inletCount() const { return processor_->inletCount(); }
    int outletCount() const { return processor_->outletCount(); }
    // Note ports, numbered apart from the signal ports.
    int noteInletCount() const { return processor_->noteInletCount(); }
    int noteOutletCount() const { return processor_->noteOutletCount(); }
    VTPropControllerTable& controllers() const { return *controllers_; }
    // The parameters whose editor controls a MIDI controller has made stale; the editor's
    // refresh timer redraws them.
    VTStaleControls& staleControls() const { return *staleControls_; }
    VTContraptionFormState& formState() const { return *formState_; }

    // The connections into all inlets together: inlets in index order, each inlet's
    // connections in the order they were made. An index out of range gives an empty connection.
    int connectionCount() const;
    Connection connection(int k) const;
    // The same for the note inlets: inlet and outlet are note port numbers.
    int noteConnectionCount() const;
    Connection noteConnection(int k) const;

    bool hasEditor() const;
    void showEditor() { formState_->showEditor(); }
    void showHelp() const;

    std::pair<std::int32_t, std::int32_t> nodePosition() const {
        return {formState_->nodeX, formState_->nodeY};
    }
    void setNodePosition(std::int32_t x, std::int32_t y) {
        formState_->nodeX = x;
        formState_->nodeY = y;
    }

    // Preset slots 0 ... 19; out-of-range slots are never set and changing them does nothing.
    // The current preset is the slot last stored or recalled (-1 for none): recalling it again
    // does nothing until an edit in the editor window forgets it. Every change of a slot or of
    // the current preset marks the document modified.
    SGPreset& preset(int k) const { return *presets_[static_cast<std::size_t>(k)]; }
    bool isPresetSet(int k) const;
    void storePreset(int k);
    // A recall that meets a change of the slots is dropped rather than waiting.
    void recallPreset(int k);
    // The preset controller's recall: slot k only when it holds a preset. User-interface
    // thread (or, without a window, the thread that drives the patch).
    void recallStoredPreset(int k);
    // A program change's request for slot k, from the MIDI thread: only noted, without
    // allocating or waiting; the factory's recallRequestedPresets carries it out.
    void requestStoredPreset(int k);
    // Carries out the request last noted, if any. Same thread as recallStoredPreset.
    void recallRequestedPreset();
    void clearPreset(int k);
    std::int32_t currentPreset() const { return currentPreset_.load(std::memory_order_relaxed); }
    void forgetCurrentPreset();
    // Puts back what an undo recorded: a slot's text (its table form, "{  }" for an empty
    // slot) and the current preset, without marking the document.
    void restorePreset(int k, const std::string& text);
    void restoreCurrentPreset(std::int32_t k) { currentPreset_.store(k, std::memory_order_relaxed); }

    // One slot through the text clipboard, as "preset: " + maker name + " " + the slot's text.
    void copyPreset(int k);
    void cutPreset(int k);
    // Reads the clipboard's preset into slot k when the text is a preset of this kind; a text
    // that does not parse leaves the slot as it was. The slot stops being the current preset
    // and the document is marked modified either way, unless the clipboard holds no preset of
    // this kind, which changes nothing.
    void pastePreset(int k);
    // Whether the clipboard offers a preset of this kind, judged by its first 62 characters.
    bool clipboardHasPreset() const;
    // The clipboard test: longer than the prefix and the maker's name, beginning with
    // "preset:" and with the maker's name at offset 8 (the name only needs to begin there).
    static bool isPresetText(std::string_view text, std::string_view makerName);
    static constexpr std::size_t kPresetTestLength = 62;

    // Replaces every sound-file name the contraption keeps, in its parameters and in its preset
    // slots, by what `rewrite` makes of it (a document saved into another folder), without
    // marking the document: the names still lead to the same files.
    void rewriteSoundFileNames(const std::function<std::string(const std::string&)>& rewrite);
    // The sound-file names the contraption plays now, as stored (empty ones left out), in the
    // order of its parameters.
    std::vector<std::string> soundFileNames() const;

    // The contraption's part of a document line (without the leading tab and the line end).
    void writeEntry(std::ostream& out) const;
    // Reads what follows the maker and instance names of an entry. A malformed entry marks the
    // stream failed and leaves what follows the fault as it was. Without keepEditorPlace (a
    // copy of a contraption that is still there) the entry's editor position is not taken: its
    // editor opens at a free place rather than on top of the original's.
    void readEntry(std::istream& in, bool keepEditorPlace = true);

    // The patcher node that shows the contraption; kept for the user interface, not owned.
    KDPatcherNode* node = nullptr;

private:
    VTContraption(VTContraptionMaker& maker, std::string_view requestedName,
                  SGSignalProcessor* borrowed, std::unique_ptr<SGSignalProcessor> owned);
    static bool isValidSlot(int k) { return k >= 0 && k < kPresetCount; }
    void readPresetList(std::istream& in);
    // Everything up to the extra block's closing brace, without whitespace.
    static bool readExtraBlock(std::istream& in, std::string& state);
    static constexpr std::size_t kMaxStateText = 16u << 20;
    void readFormState(std::istream& in, bool keepEditorPlace);

    VTContraptionMaker* maker_;
    SGSignalProcessor* processor_;
    std::unique_ptr<SGSignalProcessor> ownedProcessor_;
    std::atomic<std::int32_t> currentPreset_{-1};
    std::atomic<std::int32_t> requestedPreset_{-1};
    mutable VTPresetGate presetGate_;
    std::vector<std::unique_ptr<SGPreset>> presets_;
    // Declared before the controller table so it outlives every controller that marks it.
    std::unique_ptr<VTStaleControls> staleControls_;
    std::unique_ptr<VTContraptionFormState> formState_;
    std::unique_ptr<VTPropControllerTable> controllers_;
    std::string name_;
};
