// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTContraptionMaker.h"
#include "document/KDDocumentDialogs.h"
#include "document/VTDocument.h"
#include "document/VTPaneLayoutDocAppData.h"
#include "makers/VTMakerTable.h"
#include "support/RecordingMessageBox.h"

namespace vantrel::test {

// Answers the document's questions from a script and records what it was asked.
class ScriptedDialogs : public KDDocumentDialogs {
public:
    enum class Save { Yes, No, Cancel };

    // Counts each question asked; it lives outside the dialogs object so tests can read it after
    // the document takes ownership of that object.
    struct Log {
        int askSave = 0;
        int confirmRevert = 0;
        int openPath = 0;
        int savePath = 0;
        std::optional<std::string> savePathOffered;
    };

    // Only a reference is kept, so the Log must outlive these dialogs; DocumentTest destroys doc
    // before log.
    explicit ScriptedDialogs(Log& log) : log_(log) {}

    // Takes the next answer from the front of saveAnswers, or Cancel once the queue is empty, and
    // returns true only for Yes; Cancel sets cancelled but nothing here clears it, so the caller
    // must start it false. With saveAnswers {No, Yes}, three calls return false, true, then false
    // with cancelled set.
    bool AskSaveChanges(bool& cancelled) override {
        ++log_.askSave;
        const Save answer = saveAnswers.empty() ? Save::Cancel : saveAnswers.front();
        if (!saveAnswers.empty()) saveAnswers.pop_front();
        if (answer == Save::Cancel) cancelled = true;
        return answer == Save::Yes;
    }
    bool ConfirmRevert() override {
        ++log_.confirmRevert;
        return revertAnswer;
    }
    std::optional<std::string> GetOpenPath() override {
        ++log_.openPath;
        return openPath;
    }
    // Remembers the path it was offered, so a test can check what the document proposed, then
    // hands back the scripted savePath, which may be empty.
    std::optional<std::string> GetSavePath(const std::optional<std::string>& current) override {
        ++log_.savePath;
        log_.savePathOffered = current;
        return savePath;
    }

    std::deque<Save> saveAnswers;
    bool revertAnswer = true;
    std::optional<std::string> openPath;
    std::optional<std::string> savePath;

private:
    Log& log_;
};

// Binary mode keeps bytes exact; a file that cannot be opened yields an empty string.
inline std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncates any earlier contents, and binary mode passes damaged bytes and line ends through
// unchanged.
inline void writeWholeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// std::getline drops each line end, and a final line without one is still kept: both "a\nb\n" and
// "a\nb" give {"a", "b"}.
inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// A document with the real makers, a pane layout, scripted dialogs, a recording message box and
// a scratch directory of its own.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The makers must be registered before any lookup by name in add or buildRichPatch.
        registerAllMakers();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantrel-doc-test-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, which is why the string's own buffer is passed.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        auto layout = std::make_unique<VTPaneLayoutDocAppData>();
        // Raw pointers are taken before ownership moves into the document, and stay valid only
        // while doc exists.
        this->layout = layout.get();
        auto scripted = std::make_unique<ScriptedDialogs>(log);
        dialogs = scripted.get();
        doc = VTDocument::Create(std::move(layout), std::move(scripted));
        ASSERT_NE(doc, nullptr);
    }

    void TearDown() override {
        // The document goes first so nothing of it still uses the scratch files when the directory
        // is removed; the error_code form keeps a failed removal from throwing.
        doc.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string file(const std::string& name) const { return (dir / name).string(); }

    VTContraption* add(const std::string& makerName) {
        VTContraptionMaker* maker = VTContraptionFactory::instance().findMaker(makerName);
        EXPECT_NE(maker, nullptr) << makerName;
        // An unknown maker name records a test failure and returns nullptr instead of adding
        // anything.
        return maker ? doc->AddContraption(maker->index()) : nullptr;
    }

    // Reads a text as a document file; the result of ReadFile.
    bool readText(const std::string& text, bool* changedOut = nullptr) {
        // Every call overwrites the same scratch file, so only the latest text is on disk.
        const std::string path = file("in.vtx");
        writeWholeFile(path, text);
        bool changed = false;
        const bool ok = doc->ReadFile(path, changed);
        if (changedOut) *changedOut = changed;
        return ok;
    }

    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (int i = 0; i < doc->ContraptionCount(); ++i)
            result.push_back(doc->ContraptionAt(i)->name());
        return result;
    }

    static std::string paramsText(const VTContraption& c) {
        std::ostringstream out;
        c.processor().writeProperties(out);
        return out.str();
    }

    std::filesystem::path dir;
    RecordingMessageBox box;
    ScriptedDialogs::Log log;
    ScriptedDialogs* dialogs = nullptr;
    VTPaneLayoutDocAppData* layout = nullptr;
    std::unique_ptr<VTDocument> doc;
};

// A document of a few kinds, with fan-in connections made out of creation order, non-default
// parameters, presets, controllers and an odd tempo.
inline void buildRichPatch(VTDocument& doc) {
    // Returns nullptr for an unknown name; all eight results are checked together below.
    auto make = [&doc](const char* name) {
        VTContraptionMaker* maker = VTContraptionFactory::instance().findMaker(name);
        return maker ? doc.AddContraption(maker->index()) : nullptr;
    };
    VTContraption* gen1 = make("TestGen");
    VTContraption* gen2 = make("TestGen");
    VTContraption* drums = make("Drums");
    VTContraption* delay = make("SDelay");
    VTContraption* phaser = make("Phaser");
    VTContraption* mixer = make("S2Mixer");
    VTContraption* out = make("SoundOut");
    VTContraption* in = make("SoundIn");
    ASSERT_TRUE(gen1 && gen2 && drums && delay && phaser && mixer && out && in);
    // Fan-in: the later-made generator reaches the phaser first.
    doc.Connect(gen2, 0, phaser, 0);
    doc.Connect(gen1, 0, phaser, 0);
    doc.Connect(drums, 0, delay, 1);
    doc.Connect(phaser, 0, delay, 0);
    // Port 1 is wired before port 0, so connection order differs from port order on both sides.
    doc.Connect(delay, 1, mixer, 2);
    doc.Connect(delay, 0, mixer, 0);
    doc.Connect(in, 1, mixer, 3);
    doc.Connect(mixer, 0, out, 0);
    doc.Connect(mixer, 1, out, 1);
    doc.Connect(in, 0, mixer, 1);
    gen1->setNodePosition(40, 60);
    gen2->setNodePosition(-5, 300);
    std::istringstream value("0.25");
    // Sets the first property from text, the way a file read would, to give a non-default value.
    gen1->processor().propertyTable().property(0).read(value);
    gen1->storePreset(3);
    delay->storePreset(19);
    ASSERT_NE(gen2->controllers().presetController(), nullptr);
    ASSERT_NE(delay->controllers().controllerFor(1), nullptr);
    // 400/3 is 133.33..., not exact in binary, so it tests how a fractional tempo survives being
    // written and read back.
    doc.SetTempo(400.0 / 3.0);
}

}  // namespace vantrel::test
