// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/VTDocument.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTContraptionMaker.h"
#include "contraptions/VTNameToken.h"
#include "contraptions/VTPropertyControllerFactory.h"
#include "control/VTMidiControllerFactory.h"
#include "document/KDMessageDocumentDialogs.h"
#include "document/KDTemporaryFile.h"
#include "document/VTDocumentHeader.h"
#include "document/VTDocumentLines.h"
#include "document/VTDocumentMessages.h"
#include "document/VTDocumentReadProgress.h"
#include "document/VTVersion05Converter.h"
#include "params/SGTextIO.h"
#include "platform/KDAtomicFile.h"
#include "platform/VTMessageBox.h"
#include "wave/VTSharedSoundFilePaths.h"
#include "wave/VTSoundFileCheck.h"

namespace {

VTDocument*& instanceSlot() {
    static VTDocument* document = nullptr;
    return document;
}

VTContraptionFactory& factory() { return VTContraptionFactory::instance(); }

// A maker name that is a URI (a scheme, ':' and more) names an LV2 plug-in; no other kind's
// name holds a ':'.
bool isPluginUri(const std::string& name) {
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos || colon < 2 || colon + 1 == name.size()) return false;
    if (!std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

void showMessage(const char* text, const char* caption) {
    VTMessageBox::show(text, caption, VTMessageButtons::Ok, VTMessageIcon::None);
}

// Text streams of documents never follow the user's locale: "." and no digit grouping.
template <typename Stream>
Stream& classic(Stream& stream) {
    stream.imbue(std::locale::classic());
    return stream;
}

// A stream over one entry's text.
class EntryStream : public std::istringstream {
public:
    explicit EntryStream(const std::string& text) : std::istringstream(text) { classic(*this); }
};

bool readIndex(std::istream& in, int& index) {
    long long v = 0;
    if (!SGTextIO::readInteger(in, v) || v < 0 || v > INT_MAX) return false;
    index = static_cast<int>(v);
    return true;
}

}  // namespace

std::unique_ptr<VTDocument> VTDocument::Create(std::unique_ptr<VTDocAppData> appData,
                                               std::unique_ptr<KDDocumentDialogs> dialogs) {
    if (instanceSlot()) return nullptr;
    if (!appData) appData = std::make_unique<VTDocAppData>();
    if (!dialogs) dialogs = std::make_unique<KDMessageDocumentDialogs>();
    // Without a controller factory the controller tables of a document could not be read, and
    // saving it again would drop them.
    if (!VTPropertyControllerFactory::current()) VTMidiControllerFactory::install();
    return std::unique_ptr<VTDocument>(new VTDocument(std::move(appData), std::move(dialogs)));
}

VTDocument* VTDocument::Instance() { return instanceSlot(); }

VTDocument::VTDocument(std::unique_ptr<VTDocAppData> appData,
                       std::unique_ptr<KDDocumentDialogs> dialogs)
    : KDDocument(std::move(dialogs)), appData_(std::move(appData)) {
    instanceSlot() = this;
    transport_.resetForNewDocument();
    factory().setModifiedListener([this] { SetModified(); });
    // Untitled: no folder of its own until it is read or written.
    PathChanged();
}

VTDocument::~VTDocument() {
    factory().setModifiedListener(nullptr);
    DestroyAllContraptions();
    instanceSlot() = nullptr;
    // The context, then the application data go with the members. The device I/O pool and the
    // contraption factory are the program's and last to its end.
}

// ---------------------------------------------------------------------------------------------
// Emptying

void VTDocument::DestroyAllContraptions() {
    // Each leaves the running schedule at once, so it may be freed; the update list is built
    // once, for what is left.
    SGDynSigContext::Batch batch(context_);
    while (factory().contraptionCount() > 0)
        DestroyContraption(&factory().contraption(factory().contraptionCount() - 1));
}

// Building and destroying a contraption can take long (a plug-in is loaded or unloaded, a file
// written, a message shown), so neither happens under the context's lock: the lock is held
// only while a ready processor joins the graph or leaves it, one contraption at a time, so the
// audio thread is never kept waiting long.

void VTDocument::Link(VTContraption& contraption) {
    SGDynSigContext::Locked hold(context_);
    contraption.processor().setContext(&context_);
}

void VTDocument::DestroyContraption(VTContraption* contraption) {
    {
        SGDynSigContext::Locked hold(context_);
        contraption->unlink();
    }
    delete contraption;
}

void VTDocument::Reset() {
    edits_.Clear();
    DestroyAllContraptions();
    transport_.resetForNewDocument();
}

// ---------------------------------------------------------------------------------------------
// Edit operations

VTContraption* VTDocument::AddContraption(int makerIndex) {
    if (makerIndex < 0 || makerIndex >= factory().makerCount()) return nullptr;
    std::unique_ptr<VTContraption> contraption = factory().maker(makerIndex).create({});
    if (!contraption) return nullptr;
    Link(*contraption);
    SetModified();
    return contraption.release();
}

VTContraption* VTDocument::CreateFromEntry(std::string_view makerName,
                                           std::string_view requestedName, std::istream& entry,
                                           bool keepEditorPlace) {
    std::unique_ptr<VTContraption> contraption =
        factory().createContraption(makerName, requestedName);
    if (!contraption) return nullptr;
    // Read before the processor joins the graph: the entry's files are opened and its editor
    // window shown without holding up the audio thread, and the graph never runs a processor
    // whose properties are half read.
    contraption->readEntry(entry, keepEditorPlace);
    Link(*contraption);
    return contraption.release();
}

void VTDocument::DeleteContraption(VTContraption* contraption) {
    if (!contraption) return;
    DestroyContraption(contraption);
    SetModified();
}

std::string VTDocument::RenameContraption(VTContraption& contraption, std::string_view name) {
    if (name == contraption.name()) return {};
    std::string why = contraption.renameRefusal(name);
    if (!why.empty()) return why;
    contraption.rename(name);
    SetModified();
    return {};
}

bool VTDocument::Connect(VTContraption* source, int outlet, VTContraption* destination, int inlet) {
    if (!source || !destination) return false;
    bool made = false;
    {
        SGDynSigContext::Locked hold(context_);
        made =
            context_.connect(hold, &source->processor(), outlet, &destination->processor(), inlet);
    }
    if (made) SetModified();
    return made;
}

bool VTDocument::Disconnect(VTContraption* source, int outlet, VTContraption* destination,
                            int inlet) {
    if (!source || !destination) return false;
    bool removed = false;
    {
        SGDynSigContext::Locked hold(context_);
        removed = context_.disconnect(hold, &source->processor(), outlet, &destination->processor(),
                                      inlet);
    }
    if (removed) SetModified();
    return removed;
}

bool VTDocument::ConnectNotes(VTContraption* source, int noteOutlet, VTContraption* destination,
                              int noteInlet) {
    if (!source || !destination) return false;
    bool made = false;
    {
        SGDynSigContext::Locked hold(context_);
        made = context_.connectNotes(hold, &source->processor(), noteOutlet,
                                     &destination->processor(), noteInlet);
    }
    if (made) SetModified();
    return made;
}

bool VTDocument::DisconnectNotes(VTContraption* source, int noteOutlet,
                                 VTContraption* destination, int noteInlet) {
    if (!source || !destination) return false;
    bool removed = false;
    {
        SGDynSigContext::Locked hold(context_);
        removed = context_.disconnectNotes(hold, &source->processor(), noteOutlet,
                                           &destination->processor(), noteInlet);
    }
    if (removed) SetModified();
    return removed;
}

int VTDocument::MakerCount() const { return factory().makerCount(); }

std::optional<VTDocument::MakerInfo> VTDocument::GetMakerInfo(int index) const {
    if (index < 0 || index >= factory().makerCount()) return std::nullopt;
    const VTContraptionMaker& maker = factory().maker(index);
    return MakerInfo{maker.name(), maker.category()};
}

bool VTDocument::CanCreate(int index) const {
    return index >= 0 && index < factory().makerCount() && factory().maker(index).isAvailable();
}

int VTDocument::ContraptionCount() const { return factory().contraptionCount(); }

VTContraption* VTDocument::ContraptionAt(int index) const {
    if (index < 0 || index >= factory().contraptionCount()) return nullptr;
    return &factory().contraption(index);
}

VTContraption* VTDocument::FindContraption(std::string_view instanceName) const {
    return factory().findContraption(instanceName);
}

bool VTDocument::SetTempo(double bpm) {
    if (!transport_.setTempo(bpm)) return false;
    SetModified();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Writing

std::string VTDocument::WriteText() {
    std::ostringstream out;
    classic(out);
    WriteTo(out);
    return out.str();
}

void VTDocument::WriteTo(std::ostream& out) {
    // Lines end in "\n" alone: the text mode of the other platform is what put "\r\n" there.
    out << ".vtx 0.6\n";
    out << "tempo:\n\t" << SGTextIO::formatGeneral(Tempo()) << '\n';
    appData_->WriteSections(out);
    out << "contraptions:\n";
    for (int i = 0; i < factory().contraptionCount(); ++i) {
        out << '\t';
        factory().contraption(i).writeEntry(out);
        out << '\n';
    }
    out << "connections:\n";
    WriteConnections(out);
    out << "controllers:\n";
    WriteControllers(out);
    out << "end\n";
}

void VTDocument::WriteConnections(std::ostream& out) const {
    // Grouped by destination, inlets in index order, each inlet's connections in the order made:
    // reading them back in this order restores every inlet's order, and so its summing order.
    for (int i = 0; i < factory().contraptionCount(); ++i) {
        const VTContraption& destination = factory().contraption(i);
        for (int k = 0; k < destination.connectionCount(); ++k) {
            const VTContraption::Connection c = destination.connection(k);
            if (!c.source) continue;
            out << '\t' << c.source->name() << '\t' << std::to_string(c.outlet) << '\t'
                << destination.name() << '\t' << std::to_string(c.inlet) << '\n';
        }
        // Its note connections after them, in the same order; a patch without any writes
        // nothing here.
        for (int k = 0; k < destination.noteConnectionCount(); ++k) {
            const VTContraption::Connection c = destination.noteConnection(k);
            if (!c.source) continue;
            out << '\t' << c.source->name() << '\t' << kNotePortMark << std::to_string(c.outlet)
                << '\t' << destination.name() << '\t' << kNotePortMark
                << std::to_string(c.inlet) << '\n';
        }
    }
}

void VTDocument::WriteControllers(std::ostream& out) const {
    for (int i = 0; i < factory().contraptionCount(); ++i) {
        const VTContraption& contraption = factory().contraption(i);
        if (!contraption.controllers().hasContent()) continue;
        out << '\t' << contraption.name() << '\t';
        contraption.controllers().write(out);
        out << '\n';
    }
}

std::string VTDocument::FolderOf(const std::string& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) absolute = path;
    return absolute.lexically_normal().parent_path().string();
}

void VTDocument::PathChanged() {
    sharedSoundFilePaths().setDocumentFolder(GetPath() ? FolderOf(*GetPath()) : std::string());
}

VTDocument::RenamedSoundFiles VTDocument::RebaseSoundFiles(const std::string& folder) {
    VTSoundFilePaths& paths = sharedSoundFilePaths();
    RenamedSoundFiles renamed;
    for (int i = 0; i < factory().contraptionCount(); ++i) {
        VTContraption& c = factory().contraption(i);
        std::map<std::string, std::string> names;
        c.rewriteSoundFileNames([&](const std::string& name) {
            std::string rebased = paths.rebasedSoundFileName(name, folder);
            if (rebased != name) names[rebased] = name;
            return rebased;
        });
        if (!names.empty()) renamed.emplace_back(&c, std::move(names));
    }
    return renamed;
}

void VTDocument::RestoreSoundFiles(const RenamedSoundFiles& renamed) {
    for (const auto& [c, names] : renamed)
        c->rewriteSoundFileNames([&names = names](const std::string& name) {
            auto it = names.find(name);
            return it == names.end() ? name : it->second;
        });
}

bool VTDocument::WriteFile(const std::string& path) {
    // Saved into another folder, the sounds found now must still be found from there.
    const std::string folder = FolderOf(path);
    const RenamedSoundFiles renamed = RebaseSoundFiles(folder);
    if (!KDAtomicFile::write(path, WriteText())) {
        RestoreSoundFiles(renamed);
        showMessage(VTDocumentMessages::kSaveFailed, VTDocumentMessages::kCaption);
        return false;
    }
    sharedSoundFilePaths().setDocumentFolder(folder);
    // The new names are no edit of the user's: the next recorded change starts from them.
    for (const auto& [c, names] : renamed) edits_.TakeBaseline(*c);
    edits_.History().markClean();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// Rewrites the rest of a version 0.5 file into the temporary file and opens that for reading;
// the document file is closed either way. False when the temporary file cannot be made.
bool rewriteVersion05(std::ifstream& file, const KDTemporaryFile& temp, std::ifstream& converted) {
    bool written = false;
    if (temp.created()) {
        std::ofstream out(temp.path(), std::ios::binary | std::ios::trunc);
        classic(out);
        VTVersion05Converter::convert(file, out);
        out.flush();
        written = out.good();
    }
    file.close();
    if (written) converted.open(temp.path(), std::ios::binary);
    classic(converted);
    return converted.is_open();
}

// Shows why a header is refused; false for a header that is accepted.
bool refuseHeader(VTDocumentHeader::Kind kind) {
    if (kind == VTDocumentHeader::Kind::NotDocument) {
        showMessage(VTDocumentMessages::kNotADocument, VTDocumentMessages::kReadErrorCaption);
        return true;
    }
    if (kind == VTDocumentHeader::Kind::Newer) {
        showMessage(VTDocumentMessages::kNewerVersion, VTDocumentMessages::kReadErrorCaption);
        return true;
    }
    return false;
}

}  // namespace

bool VTDocument::ReadFile(const std::string& path, bool& changed) {
    changed = false;
    readCancelled_ = false;
    std::error_code ec;
    std::ifstream file;
    if (!std::filesystem::is_directory(path, ec)) file.open(path, std::ios::binary);
    if (!file.is_open()) {
        showMessage(VTDocumentMessages::kOpenFailed, VTDocumentMessages::kCaption);
        return false;
    }
    classic(file);

    VTDocumentHeader::Kind kind = VTDocumentHeader::read(file);
    // Declared here so the rewritten text is removed on every way out of the read.
    std::unique_ptr<KDTemporaryFile> temp;
    std::ifstream converted;
    std::istream* in = &file;
    if (kind == VTDocumentHeader::Kind::Version05) {
        temp = std::make_unique<KDTemporaryFile>();
        if (!rewriteVersion05(file, *temp, converted)) {
            showMessage(VTDocumentMessages::kOpenFailed, VTDocumentMessages::kCaption);
            return false;
        }
        in = &converted;
        kind = VTDocumentHeader::read(converted);
    }
    if (refuseHeader(kind)) return false;

    // A read that may be stopped keeps what it replaces, to put it back.
    std::string before;
    const std::string folderBefore = sharedSoundFilePaths().documentFolder();
    const bool modifiedBefore = IsModified();
    std::vector<LeftOutEntry> leftOutBefore;
    if (progress_) {
        before = WriteText();
        leftOutBefore = leftOut_;
        readTotal_ = std::filesystem::file_size(temp ? temp->path() : path, ec);
        if (ec) readTotal_ = 0;
    }
    cancelled_ = false;
    entriesSinceProgress_ = 0;
    changed = true;
    // Before the contraptions are read: their sound files load from the document's folder.
    sharedSoundFilePaths().setDocumentFolder(FolderOf(path));
    const bool whole = ReadBody(*in);
    if (progress_ && readTotal_ != 0) progress_->Done();
    readTotal_ = 0;
    if (cancelled_) {
        sharedSoundFilePaths().setDocumentFolder(folderBefore);
        PutBack(before, std::move(leftOutBefore), modifiedBefore);
        readCancelled_ = true;
        changed = false;
        return false;
    }
    if (whole) {
        ShowLeftOut();
        return true;
    }
    // What was read stays; the user learns the file is damaged, and in the same message what
    // of it could not be made.
    std::string message = VTDocumentMessages::kOpenFailed;
    if (!leftOut_.empty()) {
        message += '\n';
        message += LeftOutText();
    }
    showMessage(message.c_str(), VTDocumentMessages::kCaption);
    return false;
}

bool VTDocument::KeepReading(std::istream& in) {
    // Often enough for a bar that moves and a Cancel that answers at once, seldom enough that
    // asking where the file is costs nothing.
    constexpr int kEntriesPerStep = 64;
    if (cancelled_) return false;
    if (!progress_ || readTotal_ == 0 || ++entriesSinceProgress_ < kEntriesPerStep) return true;
    entriesSinceProgress_ = 0;
    const std::streamoff at = in.tellg();
    const std::uint64_t done = at < 0 ? 0 : static_cast<std::uint64_t>(at);
    if (!progress_->Continue(std::min(done, readTotal_), readTotal_)) cancelled_ = true;
    return !cancelled_;
}

void VTDocument::PutBack(const std::string& before, std::vector<LeftOutEntry> leftOut,
                         bool modified) {
    std::istringstream text(before);
    classic(text);
    VTDocumentHeader::read(text);
    VTDocumentReadProgress* progress = std::exchange(progress_, nullptr);
    cancelled_ = false;
    ReadBody(text);
    progress_ = progress;
    leftOut_ = std::move(leftOut);
    // Reading sets the tempo, which marks the document.
    if (!modified) ClearModified();
}

bool VTDocument::ReadBody(std::istream& in) {
    // The old patch goes and the new one comes in with one build of the update list, however
    // many contraptions and connections it has.
    SGDynSigContext::Batch batch(context_);
    Reset();
    std::string section;
    std::string text;
    leftOut_.clear();
    while (true) {
        // A handler that failed on its own section must not end the reading of the rest.
        if (in.fail() && !in.eof() && !in.bad()) in.clear();
        if (!VTDocumentLines::readLine(in, section, VTDocumentLines::kMaxSectionLine)) break;
        if (section == "end") return true;
        if (cancelled_) return false;
        if (section == "tempo:") {
            if (VTDocumentLines::readEntry(in, text)) {
                EntryStream entry(text);
                double bpm = 0.0;
                if (SGTextIO::readReal(entry, bpm)) SetTempo(bpm);
            }
        } else if (appData_->ReadSection(section, in)) {
            continue;
        } else if (section == "contraptions:") {
            ReadContraptions(in);
        } else if (section == "connections:") {
            ReadConnections(in);
        } else if (section == "controllers:") {
            ReadControllers(in);
        }
        if (cancelled_) return false;
        // Whatever a section holds beyond what was read is passed over, as is every section
        // nothing here knows.
        VTDocumentLines::skipEntries(in);
    }
    return false;
}

void VTDocument::ReadContraptions(std::istream& in) {
    namespace M = VTDocumentMessages;
    std::string text;
    while (KeepReading(in) && VTDocumentLines::readEntry(in, text)) {
        EntryStream entry(text);
        std::string maker, name;
        if (!VTNameToken::read(entry, maker)) {
            // A line of nothing but whitespace holds no entry; anything else is one whose kind
            // no program could have written.
            const std::size_t start = text.find_first_not_of(" \t\r\v\f");
            if (start == std::string::npos) continue;
            const std::size_t end = text.find_first_of(" \t\r\v\f", start);
            std::string kind = text.substr(start, std::min<std::size_t>(end - start, 60)) + "...";
            entry.clear();
            VTNameToken::read(entry, name);
            leftOut_.push_back({std::move(kind), name, M::kKindTooLong});
            continue;
        }
        if (!VTNameToken::read(entry, name)) {
            leftOut_.push_back({maker, "", M::kNoName});
            continue;
        }
        VTContraptionMaker* found = factory().findMaker(maker);
        if (!found) {
            leftOut_.push_back(
                {maker, name, isPluginUri(maker) ? M::kPluginNotInstalled : M::kKindNotInstalled});
            continue;
        }
        // A kind of which a patch holds only one says so before it is asked.
        const bool single = found->unnumbered() && !found->isAvailable();
        if (!CreateFromEntry(maker, name, entry))
            leftOut_.push_back({maker, name, single ? M::kOnlyOne : M::kNotStarted});
    }
}

std::string VTDocument::LeftOutEntry::line() const {
    return (name.empty() ? std::string("(no name)") : name) + ": cannot make '" + kind + "': " + why;
}

std::string VTDocument::LeftOutText() const {
    if (leftOut_.empty()) return {};
    std::string text = VTDocumentMessages::kLeftOut;
    const std::size_t shown =
        std::min<std::size_t>(leftOut_.size(), VTDocumentMessages::kLeftOutShown);
    // Appended piece by piece: GCC 12 misreads `"\n" + string` as an overlapping copy.
    for (std::size_t i = 0; i < shown; ++i) {
        text += '\n';
        text += leftOut_[i].line();
    }
    if (leftOut_.size() > shown) {
        text += "\n... and ";
        text += std::to_string(leftOut_.size() - shown);
        text += " more.";
    }
    return text;
}

void VTDocument::ShowLeftOut() const {
    if (leftOut_.empty()) return;
    VTMessageBox::show(LeftOutText(), VTDocumentMessages::kCaption, VTMessageButtons::Ok,
                       VTMessageIcon::Warning);
}

std::vector<std::string> VTDocument::SoundFileProblems() const {
    std::vector<std::string> lines;
    for (int i = 0; i < factory().contraptionCount(); ++i) {
        const VTContraption& c = factory().contraption(i);
        for (const std::string& name : c.soundFileNames()) {
            const std::string why = soundFileProblem(name);
            if (!why.empty()) lines.push_back(c.name() + ": cannot read '" + name + "': " + why);
        }
    }
    return lines;
}

void VTDocument::ReadConnections(std::istream& in) {
    std::string text;
    while (KeepReading(in) && VTDocumentLines::readEntry(in, text)) {
        EntryStream entry(text);
        std::string sourceName, destinationName;
        int outlet = 0, inlet = 0;
        if (!VTNameToken::read(entry, sourceName)) continue;
        if ((entry >> std::ws).peek() == kNotePortMark) {
            ReadNoteConnection(FindContraption(sourceName), entry);
            continue;
        }
        if (!readIndex(entry, outlet) ||
            !VTNameToken::read(entry, destinationName) || !readIndex(entry, inlet))
            continue;
        VTContraption* source = FindContraption(sourceName);
        VTContraption* destination = FindContraption(destinationName);
        if (!source || !destination) continue;
        SGDynSigContext::Locked hold(context_);
        context_.connect(hold, &source->processor(), outlet, &destination->processor(), inlet);
    }
}

void VTDocument::ReadNoteConnection(VTContraption* source, std::istream& entry) {
    auto readNotePort = [&entry](int& port) {
        entry >> std::ws;
        return entry.get() == kNotePortMark && readIndex(entry, port);
    };
    std::string destinationName;
    int outlet = 0, inlet = 0;
    if (!readNotePort(outlet) || !VTNameToken::read(entry, destinationName) ||
        !readNotePort(inlet))
        return;
    VTContraption* destination = FindContraption(destinationName);
    if (!source || !destination) return;
    SGDynSigContext::Locked hold(context_);
    context_.connectNotes(hold, &source->processor(), outlet, &destination->processor(), inlet);
}

void VTDocument::ReadControllers(std::istream& in) {
    std::string text;
    while (VTDocumentLines::readEntry(in, text)) {
        EntryStream entry(text);
        std::string name;
        if (!VTNameToken::read(entry, name)) continue;
        VTContraption* contraption = FindContraption(name);
        if (contraption) contraption->controllers().read(entry);
    }
}
