// SPDX-License-Identifier: GPL-3.0-or-later
#include "contraptions/VTContraption.h"

#include <limits>
#include <locale>
#include <sstream>

#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTContraptionMaker.h"
#include "params/SGSoundFileProperty.h"
#include "params/SGTextIO.h"
#include "platform/KDTextClipboard.h"
#include "signal/SGNotesOffRequest.h"

VTContraption::VTContraption(VTContraptionMaker& maker, std::string_view requestedName,
                             std::unique_ptr<SGSignalProcessor> processor)
    : VTContraption(maker, requestedName, nullptr, std::move(processor)) {}

VTContraption::VTContraption(VTContraptionMaker& maker, std::string_view requestedName,
                             SGSignalProcessor& processor)
    : VTContraption(maker, requestedName, &processor, nullptr) {}

// Both public constructors end here; processor_ points at the owned processor when one is given,
// otherwise at the borrowed one. The preset slots, stale-control flags and property controllers
// are built from the processor's property table before the maker names the contraption.
// Registering with the factory comes last, so the factory only ever finds a fully built
// contraption.
VTContraption::VTContraption(VTContraptionMaker& maker, std::string_view requestedName,
                             SGSignalProcessor* borrowed, std::unique_ptr<SGSignalProcessor> owned)
    : maker_(&maker),
      processor_(owned ? owned.get() : borrowed),
      ownedProcessor_(std::move(owned)) {
    // connection() and noteConnection() read the owner of the processor at the far end of a pipe,
    // so each processor must point back at its contraption.
    processor_->owner = this;
    SGPropertyTable& table = processor_->propertyTable();
    presets_.reserve(kPresetCount);
    // Every slot is made from the same property table, so preset k and the live properties share
    // their indices.
    for (int k = 0; k < kPresetCount; ++k) presets_.push_back(std::make_unique<SGPreset>(table));
    staleControls_ = std::make_unique<VTStaleControls>(table.count());
    formState_ = std::make_unique<VTContraptionFormState>(*this);
    controllers_ = std::make_unique<VTPropControllerTable>(*this);
    // The maker picks the instance name from the requested one, so name_ can differ from
    // requestedName.
    name_ = maker_->makeInstanceName(*this, requestedName);
    VTContraptionFactory::instance().registerContraption(*this);
}

// The factory forgets this contraption before anything is torn down, so lookups by name never
// reach a half-destroyed one. The owned processor goes last because processor_ may point into it.
VTContraption::~VTContraption() {
    VTContraptionFactory::instance().unregisterContraption(*this);
    maker_->releaseInstanceName(*this);
    name_.clear();
    formState_.reset();
    controllers_.reset();
    presets_.clear();
    // A borrowed processor outlives us: it must not point back at a contraption that is gone.
    if (processor_->owner == this) processor_->owner = nullptr;
    ownedProcessor_.reset();
}

// An empty string means the name is accepted. The maker's objection wins over a clash. A name held
// by this same contraption is no clash. For example, a name held by another contraption gives a
// message naming that one's maker and instance name.
std::string VTContraption::renameRefusal(std::string_view name) const {
    std::string why = maker_->renameRefusal(*this, name);
    if (!why.empty()) return why;
    const VTContraption* holder = VTContraptionFactory::instance().findContraption(name);
    if (!holder || holder == this) return {};
    // Built by appending: GCC 12 misreads a chain of + on a fresh string as overlapping copies.
    why.push_back('"');
    why.append(name).append("\" cannot be a name: ").append(holder->makerName());
    why.append(" ").append(holder->name()).append(" has it already.");
    return why;
}

void VTContraption::rename(std::string_view name) {
    // An unchanged name returns at once, leaving the maps and the form untouched.
    if (name == name_) return;
    VTContraptionFactory& factory = VTContraptionFactory::instance();
    // Taken out of the name map under the old name and put back under the new one, so the
    // creation order (and with it the document's order) stays as it was.
    factory.unmapName(*this);
    maker_->takeNewInstanceName(*this, name);
    name_ = std::string(name);
    factory.mapName(*this);
    // The form hears of the change only once the factory maps the new name.
    formState_->nameChanged();
}

void VTContraption::unlink() { processor_->leaveContext(); }

const std::string& VTContraption::makerName() const { return maker_->name(); }

bool VTContraption::hasEditor() const { return maker_->hasEditor(); }

void VTContraption::showHelp() const { maker_->showHelp(); }

// The total of references over every signal inlet; a source feeding two inlets counts twice.
int VTContraption::connectionCount() const {
    int count = 0;
    for (int i = 0; i < processor_->inletCount(); ++i)
        count += static_cast<int>(processor_->inlet(i).refs.size());
    return count;
}

// k indexes all inlets' references in inlet order. With inlets holding 2 and 3 references, k = 3
// skips the first inlet (k becomes 1) and gives inlet 1's second reference. A negative or
// too-large k gives an empty Connection.
VTContraption::Connection VTContraption::connection(int k) const {
    if (k < 0) return {};
    for (int i = 0; i < processor_->inletCount(); ++i) {
        const auto& refs = processor_->inlet(i).refs;
        if (k < static_cast<int>(refs.size())) {
            const auto& ref = refs[static_cast<std::size_t>(k)];
            return {i, ref.pipe->owner, ref.outlet};
        }
        k -= static_cast<int>(refs.size());
    }
    return {};
}

// The same count as connectionCount, over note inlets.
int VTContraption::noteConnectionCount() const {
    int count = 0;
    for (int i = 0; i < processor_->noteInletCount(); ++i)
        count += static_cast<int>(processor_->noteInlet(i).refs.size());
    return count;
}

// Indexed like connection(), over note inlets.
VTContraption::Connection VTContraption::noteConnection(int k) const {
    if (k < 0) return {};
    for (int i = 0; i < processor_->noteInletCount(); ++i) {
        const auto& refs = processor_->noteInlet(i).refs;
        if (k < static_cast<int>(refs.size())) {
            const auto& ref = refs[static_cast<std::size_t>(k)];
            return {i, ref.pipe->owner, ref.outlet};
        }
        k -= static_cast<int>(refs.size());
    }
    return {};
}

bool VTContraption::isPresetSet(int k) const { return isValidSlot(k) && preset(k).isSet(); }

namespace {

// Holds the preset slots against recalls on other threads while the user-interface thread
// changes them.
class SlotChange {
public:
    // Opens the gate's change on construction and closes it on destruction, so every return path
    // ends the change.
    explicit SlotChange(VTPresetGate& gate) : gate_(gate) { gate_.beginChange(); }
    ~SlotChange() { gate_.endChange(); }
    SlotChange(const SlotChange&) = delete;
    SlotChange& operator=(const SlotChange&) = delete;

private:
    VTPresetGate& gate_;
};

}  // namespace

// The slot is written while the gate is held. The slot becomes current only after the gate is
// released.
void VTContraption::storePreset(int k) {
    if (!isValidSlot(k)) return;
    {
        SlotChange change(presetGate_);
        preset(k).store();
    }
    currentPreset_.store(k, std::memory_order_relaxed);
    VTContraptionFactory::instance().notifyModified();
}

namespace {

// A recalled preset may change what a held note sounds like, or which notes an instrument
// plays at all: an instrument that keeps notes ends them at its next block.
void endHeldNotes(SGSignalProcessor& processor) {
    // Only processors that implement SGNotesOffRequest are asked; any other processor is left
    // alone.
    if (auto* instrument = dynamic_cast<SGNotesOffRequest*>(&processor))
        instrument->requestNotesOff();
}

}  // namespace

// The recall is dropped rather than waited for when the gate cannot be entered, for example while
// the user-interface thread is changing slots. Unlike recallStoredPreset, an unset slot is
// recalled too.
void VTContraption::recallPreset(int k) {
    if (!isValidSlot(k) || k == currentPreset()) return;
    if (!presetGate_.tryEnter()) return;
    preset(k).recall();
    presetGate_.leave();
    endHeldNotes(processor());
    currentPreset_.store(k, std::memory_order_relaxed);
    VTContraptionFactory::instance().notifyModified();
}

// An unset slot changes nothing: the current preset stays, no notes end and the factory is not
// told.
void VTContraption::recallStoredPreset(int k) {
    if (!isValidSlot(k) || k == currentPreset()) return;
    if (!presetGate_.tryEnter()) return;
    const bool set = preset(k).isSet();
    if (set) preset(k).recall();
    presetGate_.leave();
    if (!set) return;
    endHeldNotes(processor());
    currentPreset_.store(k, std::memory_order_relaxed);
    VTContraptionFactory::instance().notifyModified();
}

// Only the newest request is kept. A second request before recallRequestedPreset runs replaces the
// first.
void VTContraption::requestStoredPreset(int k) {
    if (!isValidSlot(k)) return;
    requestedPreset_.store(k, std::memory_order_release);
    VTContraptionFactory::instance().notePresetRequest();
}

void VTContraption::recallRequestedPreset() {
    // Swapping in -1 means each request is served at most once, even if this runs again before the
    // next request.
    const int k = requestedPreset_.exchange(-1, std::memory_order_acq_rel);
    if (k >= 0) recallStoredPreset(k);
}

void VTContraption::clearPreset(int k) {
    if (!isValidSlot(k)) return;
    {
        SlotChange change(presetGate_);
        preset(k).clear();
    }
    // Only the slot that was current stops being current.
    int expected = k;
    // Slot k stops being current only if it was. For example, clearing slot 5 while slot 3 is
    // current leaves 3 current.
    currentPreset_.compare_exchange_strong(expected, -1, std::memory_order_relaxed);
    VTContraptionFactory::instance().notifyModified();
}

void VTContraption::forgetCurrentPreset() {
    currentPreset_.store(-1, std::memory_order_relaxed);
    VTContraptionFactory::instance().notifyModified();
}

// The classic locale makes numbers read the same whatever the user's locale. The current preset
// and the modified flag are left as they are.
void VTContraption::restorePreset(int k, const std::string& text) {
    if (!isValidSlot(k)) return;
    SlotChange change(presetGate_);
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    preset(k).read(in);
}

// "preset:" is seven characters, so index 8 skips it and the space copyPreset writes. The text
// must be longer than the maker name plus those eight. For example, for maker "Osc", "preset: Osc
// x" has 13 characters, more than 11.
bool VTContraption::isPresetText(std::string_view text, std::string_view makerName) {
    constexpr std::string_view prefix = "preset:";
    return text.size() > makerName.size() + 8 && text.substr(0, prefix.size()) == prefix &&
           text.substr(8, makerName.size()) == makerName;
}

void VTContraption::copyPreset(int k) {
    if (!isValidSlot(k)) return;
    std::ostringstream text;
    // Matches isPresetText: "preset: " then the maker name and a space before the slot's text.
    text << "preset: " << maker_->name() << ' ';
    preset(k).write(text);
    KDTextClipboard::current().setText(text.str());
}

void VTContraption::cutPreset(int k) {
    if (!isValidSlot(k)) return;
    copyPreset(k);
    clearPreset(k);
}

// Only the first kPresetTestLength characters are fetched for the test.
bool VTContraption::clipboardHasPreset() const {
    const KDTextClipboard& clipboard = KDTextClipboard::current();
    return clipboard.hasText() && isPresetText(clipboard.text(kPresetTestLength), maker_->name());
}

void VTContraption::pastePreset(int k) {
    if (!isValidSlot(k)) return;
    const KDTextClipboard& clipboard = KDTextClipboard::current();
    if (!clipboard.hasText()) return;
    const std::string text = clipboard.text();
    if (!isPresetText(text, maker_->name())) return;
    // The preset text starts after the first space past the prefix. For example, "preset: Osc 1 2"
    // gives "1 2"; with no such space it is empty.
    const std::size_t space = text.find(' ', 8);
    const std::string presetText =
        space == std::string::npos ? std::string() : text.substr(space + 1);
    // A damaged text must not leave the slot half overwritten: it is tried on a scratch preset
    // first, and only a text that reads cleanly is read into the slot.
    SGPreset scratch(processor_->propertyTable());
    std::istringstream trial(presetText);
    scratch.read(trial);
    if (!trial.fail()) {
        SlotChange change(presetGate_);
        std::istringstream in(presetText);
        preset(k).read(in);
    }
    // Whether or not the text was read into the slot, slot k stops being current.
    int expected = k;
    currentPreset_.compare_exchange_strong(expected, -1, std::memory_order_relaxed);
    VTContraptionFactory::instance().notifyModified();
}

namespace {

// Only a non-empty string property is rewritten; any other property, or an empty name, stays as it
// is.
void rewriteName(SGProperty& property,
                 const std::function<std::string(const std::string&)>& rewrite) {
    auto* name = dynamic_cast<SGCStringProperty*>(&property);
    if (!name || !name->text() || !*name->text()) return;
    name->setValue(rewrite(name->text()).c_str());
}

}  // namespace

// For each sound-file property, the live value and that index in every set preset go through the
// same rewrite. The gate is held while the presets change.
void VTContraption::rewriteSoundFileNames(
    const std::function<std::string(const std::string&)>& rewrite) {
    SGPropertyTable& table = processor_->propertyTable();
    for (int i = 0; i < table.count(); ++i) {
        if (!dynamic_cast<SGSoundFileProperty*>(&table.property(i))) continue;
        rewriteName(table.property(i), rewrite);
        SlotChange change(presetGate_);
        for (int k = 0; k < kPresetCount; ++k)
            if (preset(k).isSet()) rewriteName(preset(k).value(i), rewrite);
    }
}

// Only the live values are listed, in table order, with empty names skipped; preset values are not
// included.
std::vector<std::string> VTContraption::soundFileNames() const {
    std::vector<std::string> names;
    SGPropertyTable& table = processor_->propertyTable();
    for (int i = 0; i < table.count(); ++i) {
        const auto* name = dynamic_cast<const SGSoundFileProperty*>(&table.property(i));
        if (name && name->text() && *name->text()) names.emplace_back(name->text());
    }
    return names;
}

// One entry is the maker name, tab, instance name, tab, properties, tab. Then come the
// comma-separated preset list, the state block and the form block. The form block holds x, y, T or
// F for an open editor, then placeholder Zs around the editor's top and left.
void VTContraption::writeEntry(std::ostream& out) const {
    out << maker_->name() << '\t' << name_ << '\t';
    processor_->writeProperties(out);
    out << '\t' << "{ ";
    for (int k = 0; k < kPresetCount; ++k) {
        if (k > 0) out << ", ";
        preset(k).write(out);
    }
    out << " }";
    const std::string state = processor_->stateText();
    out << (state.empty() ? "{ }" : "{ " + state + " }");
    out << "{ " << std::to_string(formState_->nodeX) << ' ' << std::to_string(formState_->nodeY)
        << ' ' << (formState_->hasEditorWindow() ? 'T' : 'F') << " Z Z "
        << std::to_string(formState_->editorTop()) << ' '
        << std::to_string(formState_->editorLeft()) << " Z Z Z Z "
        << " }" << '\t';
}

// The steps follow writeEntry's order. A stream that ends before the state block keeps the old
// form state and the already-read properties and presets.
void VTContraption::readEntry(std::istream& in, bool keepEditorPlace) {
    processor_->readProperties(in);
    // The running state has to match the values just loaded.
    processor_->reset();
    currentPreset_.store(-1, std::memory_order_relaxed);
    {
        SlotChange change(presetGate_);
        readPresetList(in);
    }
    // The extra block is empty but for processors that keep state of their own there.
    char c = 0;
    if (!SGTextIO::readChar(in, c)) return;
    std::string state;
    if (c != '{' || !readExtraBlock(in, state)) {
        SGTextIO::fail(in);
        return;
    }
    if (!state.empty()) processor_->restoreStateText(state);
    readFormState(in, keepEditorPlace);
}

// Characters up to the closing brace are consumed. Only the first kMaxStateText are kept; the rest
// are read and dropped. The result is false when the stream ends before a '}'.
bool VTContraption::readExtraBlock(std::istream& in, std::string& state) {
    char c = 0;
    while (SGTextIO::readChar(in, c)) {
        if (c == '}') return true;
        // Blanks between tokens are dropped: a state token holds none.
        if (state.size() < kMaxStateText) state.push_back(c);
    }
    return false;
}

// "{ }" leaves every slot as it was. Otherwise up to kPresetCount comma-separated presets are read
// into slots 0, 1 and so on.
void VTContraption::readPresetList(std::istream& in) {
    char c = 0;
    if (!SGTextIO::readChar(in, c)) return;
    if (c != '{') {
        SGTextIO::fail(in);
        return;
    }
    if (!SGTextIO::readChar(in, c)) return;
    if (c == '}') return;
    // The character read to test for '}' belongs to the first preset, so it goes back to the
    // stream.
    in.unget();
    for (int k = 0; k < kPresetCount; ++k) {
        preset(k).read(in);
        if (!in.good() || !SGTextIO::readChar(in, c)) return;
        // A shorter list ends early and leaves the remaining slots as they were.
        if (c == '}') return;
        if (c != ',') {
            SGTextIO::fail(in);
            return;
        }
    }
}

namespace {

// A value outside the 32-bit range fails the stream, just like a missing number.
bool readInt32(std::istream& in, std::int32_t& value) {
    long long v = 0;
    if (!SGTextIO::readInteger(in, v) || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max()) {
        SGTextIO::fail(in);
        return false;
    }
    value = static_cast<std::int32_t>(v);
    return true;
}

}  // namespace

void VTContraption::readFormState(std::istream& in, bool keepEditorPlace) {
    char c = 0;
    if (!SGTextIO::readChar(in, c)) return;
    if (c != '{') {
        SGTextIO::fail(in);
        return;
    }
    std::int32_t x = 0, y = 0, top = 0, left = 0;
    char editorOpen = 'F';
    if (!readInt32(in, x) || !readInt32(in, y)) return;
    // The editor flag, then the two Z placeholders that writeEntry puts before top and left.
    if (!SGTextIO::readChar(in, editorOpen) || !SGTextIO::readChar(in, c) ||
        !SGTextIO::readChar(in, c)) {
        SGTextIO::fail(in);
        return;
    }
    if (!readInt32(in, top) || !readInt32(in, left)) return;
    // Skips the four trailing Zs and the closing brace writeEntry writes, stopping early if the
    // stream ends.
    for (int i = 0; i < 5 && SGTextIO::readChar(in, c); ++i) {
    }
    formState_->nodeX = x;
    formState_->nodeY = y;
    // Documents keep 0 0 for editors that were never opened; an open editor's place is kept
    // wherever it is.
    formState_->setEditorPosition(
        left, top, keepEditorPlace && (editorOpen == 'T' || left != 0 || top != 0));
    if (editorOpen == 'T') showEditor();
}
