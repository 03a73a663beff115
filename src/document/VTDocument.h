// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>
#include <string_view>

#include "control/VTTransport.h"
#include "document/KDDocument.h"
#include "document/VTDocAppData.h"
#include "document/VTPatchEdits.h"
#include "signal/SGDynSigContext.h"

class VTContraption;
class VTDocumentReadProgress;

// The patch as a document: the signal graph with its transport clock, every live contraption,
// and the file that holds them.
//
// There is one document at a time (Create refuses a second), because every live contraption
// of the program belongs to it: the contraption factory lists them, and the document destroys
// them, newest first, when it is reset or destroyed. Whoever creates a contraption for the patch
// (the "New" menu, the reader, a paste) does so through the document or hands it over at once.
//
// All of it is used on the user-interface thread. Every change to the graph holds the signal
// context's lock, one change at a time, so the audio thread may run the graph meanwhile; the
// lock is held only to link or unlink a ready processor and to connect or disconnect, never
// while a contraption is built or destroyed.
//
// A headless use (the command-line render), once the makers are registered
// (registerAllMakers); Create installs the MIDI controller factory when none is installed:
//   auto doc = VTDocument::Create(std::make_unique<VTDocAppData>(),
//                                 std::make_unique<KDMessageDocumentDialogs>());
//   bool changed = false;
//   if (!doc->ReadFile(path, changed)) ...  // the message has been shown
//   doc->Context().processBlock(); ...
class VTDocument : public KDDocument {
public:
    struct MakerInfo {
        std::string name;
        std::string category;
    };
    // An entry of the "contraptions:" section that could not be made: the kind it names, the
    // instance name it stores, and why.
    struct LeftOutEntry {
        std::string kind;
        std::string name;
        std::string why;
        // "Nekobi_1: cannot make 'Nekobi': <why>", as the message lists it.
        std::string line() const;
    };

    // The document, unless one exists already: then none, and nothing is created. Without
    // application data the layout sections are skipped; without dialogs the questions go
    // through the message box (KDMessageDocumentDialogs).
    static std::unique_ptr<VTDocument> Create(std::unique_ptr<VTDocAppData> appData,
                                              std::unique_ptr<KDDocumentDialogs> dialogs);
    // The live document, or none.
    static VTDocument* Instance();

    ~VTDocument() override;

    // Destroys every contraption (newest first), stops the clock at position 0 and sets the
    // tempo to 120 beats per minute.
    void Reset() override;
    // Reads a document file (version 0.6, or 0.5 after rewriting it). A file that cannot be
    // opened, is not a document or is of a newer version shows its message and leaves the
    // document untouched (`changed` false). Once the header is accepted the patch is emptied
    // (`changed` true) and everything readable is read. Entries that cannot be made (a kind not
    // installed or misspelt, a plug-in that fails to start, a second SoundOut) are left out
    // with their connections and listed in one message (LeftOut keeps them); connections and
    // controllers naming missing contraptions and out-of-range connections are skipped without
    // a word. A file that ends before its "end" line shows the opening error and gives false,
    // keeping what was read.
    // With a read progress installed, the read tells it how far it has come between entries;
    // when it says stop, the document is put back as it was (the patch, its left-out list, its
    // modified state; the undo history is gone, as after any read), `changed` is false and
    // ReadCancelled() true; no message is shown.
    bool ReadFile(const std::string& path, bool& changed) override;
    // The window's progress for ReadFile; none reads without a word.
    void SetReadProgress(VTDocumentReadProgress* progress) { progress_ = progress; }
    // Whether the last ReadFile was stopped by its progress.
    bool ReadCancelled() const { return readCancelled_; }
    // Writes the document; the previous file stays whole until the new one is complete. Any
    // failure shows the saving error and gives false.
    bool WriteFile(const std::string& path) override;

    // The entries the last read could not make, in the order they stand in the file.
    const std::vector<LeftOutEntry>& LeftOut() const { return leftOut_; }
    // Every sound file the patch names that its players cannot play, one line each in creation
    // order: "LoopPlayer_1: cannot read 'x.flac': <why>". Reads the files' headers, so it is
    // asked on the user-interface thread (or the command line's), never the audio thread.
    std::vector<std::string> SoundFileProblems() const;

    // The document's text as WriteFile stores it.
    std::string WriteText();
    void WriteTo(std::ostream& out);
    // Reads a document text whose header line has been taken: Reset, then the sections up to
    // "end". False when the text ended first. Shows no message: ReadFile does.
    bool ReadBody(std::istream& in);

    // Edit operations. Each change to the graph marks the document modified.
    // A contraption of maker `makerIndex` with a fresh name, in the graph; none when the index
    // is out of range or the maker refuses (a device slot in use).
    VTContraption* AddContraption(int makerIndex);
    // A contraption of the named maker, offered `requestedName`, given the rest of its entry to
    // read and then put in the graph. None when the maker is not
    // registered or refuses. Does not mark the document modified (reading and pasting decide).
    // keepEditorPlace: as VTContraption::readEntry.
    VTContraption* CreateFromEntry(std::string_view makerName, std::string_view requestedName,
                                   std::istream& entry, bool keepEditorPlace = true);
    // Destroys a contraption of the patch with its connections.
    void DeleteContraption(VTContraption* contraption);
    // Gives a contraption another instance name and marks the document modified; a name the
    // naming rule refuses changes nothing and gives back why (VTContraption::renameRefusal).
    // Empty when renamed, or when the name is the one it has.
    std::string RenameContraption(VTContraption& contraption, std::string_view name);
    // Connects an outlet to an inlet; false (and nothing marked) for indices out of range.
    // User-interface thread; both take the signal context's lock themselves.
    bool Connect(VTContraption* source, int outlet, VTContraption* destination, int inlet);
    bool Disconnect(VTContraption* source, int outlet, VTContraption* destination, int inlet);
    // The same for a note outlet and a note inlet.
    bool ConnectNotes(VTContraption* source, int noteOutlet, VTContraption* destination,
                      int noteInlet);
    bool DisconnectNotes(VTContraption* source, int noteOutlet, VTContraption* destination,
                         int noteInlet);

    // How a note connection's port numbers stand in the document's connection lines: "n" and
    // the number, where a signal connection has the bare number. A reader that takes only
    // numbers there (every older version of the program) passes the line over and reads the
    // rest of the document as before.
    static constexpr char kNotePortMark = 'n';

    int MakerCount() const;
    std::optional<MakerInfo> GetMakerInfo(int index) const;
    bool CanCreate(int index) const;
    int ContraptionCount() const;
    VTContraption* ContraptionAt(int index) const;
    VTContraption* FindContraption(std::string_view instanceName) const;

    // Tempo and transport.
    double Tempo() const { return transport_.tempo(); }
    // Marks the document modified. A tempo that is not positive and finite is refused.
    bool SetTempo(double bpm);
    void Start() { transport_.play(); }
    void Stop() { transport_.stop(); }
    bool IsPlaying() const { return transport_.isPlaying(); }
    double SongPosition() const { return transport_.position(); }
    void SetSongPosition(double ticks) { transport_.setPosition(ticks); }
    // Runs the graph for one block under the context lock.
    void ProcessBlock() { context_.processBlock(); }

    SGDynSigContext& Context() { return context_; }
    VTTransport& Transport() { return transport_; }
    // The user's edits with their undo history; New, Open and Revert clear it, and a successful
    // write marks its present step as the saved one.
    VTPatchEdits& Edits() { return edits_; }

    // The absolute folder of a document file: where its short sound-file names are looked up
    // first once it has been read from there or written there.
    static std::string FolderOf(const std::string& path);

protected:
    void PathChanged() override;

private:
    VTDocument(std::unique_ptr<VTDocAppData> appData, std::unique_ptr<KDDocumentDialogs> dialogs);
    // Each contraption whose sound-file names changed, with every new name's old one.
    using RenamedSoundFiles =
        std::vector<std::pair<VTContraption*, std::map<std::string, std::string>>>;
    // Rewrites the names that would not find their files from `folder` (a write there).
    RenamedSoundFiles RebaseSoundFiles(const std::string& folder);
    static void RestoreSoundFiles(const RenamedSoundFiles& renamed);
    void DestroyAllContraptions();
    // Puts a built contraption's processor into the graph, under the context's lock.
    void Link(VTContraption& contraption);
    // Takes the contraption's processor out of the graph, then destroys it without the lock.
    void DestroyContraption(VTContraption* contraption);
    // Entries that cannot be made are added to leftOut_.
    void ReadContraptions(std::istream& in);
    // The message listing leftOut_ (at most kLeftOutShown of them, the rest counted); empty
    // when it holds none.
    std::string LeftOutText() const;
    // Shows that message, when there is one.
    void ShowLeftOut() const;
    void ReadConnections(std::istream& in);
    // The rest of a note connection's line, after its source's name.
    void ReadNoteConnection(VTContraption* source, std::istream& entry);
    void ReadControllers(std::istream& in);
    // Tells the read progress how far `in` has come, once every so many entries; false when
    // it says stop (cancelled_ then holds).
    bool KeepReading(std::istream& in);
    // After a stopped read: the patch read back from `before` (WriteText's), as it was.
    void PutBack(const std::string& before, std::vector<LeftOutEntry> leftOut, bool modified);
    void WriteConnections(std::ostream& out) const;
    void WriteControllers(std::ostream& out) const;

    // Declared first so it goes last: the contraptions leave it before it is destroyed.
    SGDynSigContext context_;
    VTTransport transport_{context_};
    std::unique_ptr<VTDocAppData> appData_;
    VTPatchEdits edits_{*this};
    std::vector<LeftOutEntry> leftOut_;
    VTDocumentReadProgress* progress_ = nullptr;
    std::uint64_t readTotal_ = 0;  // the size of the file ReadFile reads, for its progress
    int entriesSinceProgress_ = 0;
    bool cancelled_ = false;       // the read under way was told to stop
    bool readCancelled_ = false;   // the last ReadFile was stopped
};
