// SPDX-License-Identifier: GPL-3.0-or-later
#include "VTFuzzHarness.h"

#include <stdlib.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <system_error>

#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTContraptionMaker.h"
#include "control/VTMidiControllerFactory.h"
#include "document/KDMessageDocumentDialogs.h"
#include "document/VTDocument.h"
#include "document/VTPaneLayoutDocAppData.h"
#include "makers/VTMakerTable.h"
#include "params/SGProperty.h"
#include "params/SGPropertyTable.h"
#include "params/SGSignalProcessor.h"
#include "platform/VTMessageBox.h"
#include "wave/VTSharedSoundFilePaths.h"

namespace VTFuzzHarness {
namespace {

namespace fs = std::filesystem;

// Drops every message; questions get the command line's answers, so nothing is overwritten.
class SilentMessageBox : public VTMessageBox {
public:
    VTMessageAnswer ask(const std::string&, const std::string&, VTMessageButtons buttons,
                        VTMessageIcon) override {
        switch (buttons) {
            case VTMessageButtons::Ok: return VTMessageAnswer::Ok;
            case VTMessageButtons::YesNo: return VTMessageAnswer::No;
            default: return VTMessageAnswer::Cancel;
        }
    }
};

// Nothing is ever removed before exit: the destructor runs when statics are destroyed at a normal
// exit, while fail() calls std::abort, which skips it and leaves the folder in place.
class ScratchFolder {
public:
    // In memory where the system offers it: every input goes through a file, and a disk
    // would make the file system the slowest part of a run.
    ScratchFolder() {
        std::error_code ignored;
        // The error_code overload returns false instead of throwing, so a missing or unreadable
        // /dev/shm falls back to the system temporary folder.
        const fs::path base =
            fs::is_directory("/dev/shm", ignored) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "vantrel-fuzz-XXXXXX").string();
        // mkdtemp replaces the trailing six X's in place, which is why the pattern is a mutable
        // string passed by data().
        if (!mkdtemp(pattern.data())) fail("no scratch folder");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

ScratchFolder& scratch() {
    // Function-local static: the folder is made on the first call and shared by every later one.
    static ScratchFolder folder;
    return folder;
}

// A case-sensitive text search: "-inf" and "nan" fail, while "1e+308" passes because neither
// substring appears in it.
bool isFinite(std::string_view text) {
    return text.find("nan") == std::string_view::npos && text.find("inf") == std::string_view::npos;
}

}  // namespace

void prepareProgram() {
    // The lambda runs once, on the first call; later calls only read the stored flag.
    static const bool prepared = [] {
        // Numbers are then written and parsed with "." as the decimal point, whatever the run's
        // locale is.
        std::setlocale(LC_NUMERIC, "C");
        // Static, so the pointer handed to setCurrent stays valid for the whole run.
        static SilentMessageBox box;
        VTMessageBox::setCurrent(&box);
        registerAllMakers();
        VTMidiControllerFactory::install();
        sharedSoundFilePaths().setSearchPaths({VANTREL_FUZZ_DIR});
        // A document may name a file for the main output to record into, which reading it
        // creates: relative names land in the scratch folder, not where the run started.
        std::error_code ignored;
        // This must follow scratch(), which creates the folder; if the change fails, the working
        // directory stays where it was.
        fs::current_path(scratch().path(), ignored);
        return true;
    }();
    (void)prepared;
}

VTDocument& document() {
    prepareProgram();
    // Created once, after prepareProgram; later calls reuse the same document.
    static std::unique_ptr<VTDocument> doc = VTDocument::Create(
        std::make_unique<VTPaneLayoutDocAppData>(), std::make_unique<KDMessageDocumentDialogs>());
    if (!doc) fail("no document");
    return *doc;
}

std::string scratchFile(const std::string& name) { return (scratch().path() / name).string(); }

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The stream's state covers both a failed open and a failed write.
    if (!out) fail("cannot write " + path);
}

bool readDocument(const std::uint8_t* data, std::size_t size) {
    // Every input reuses one path, and the truncating write replaces the previous input.
    static const std::string path = scratchFile("in.vtx");
    writeFile(path, data, size);
    bool changed = false;
    // The changed flag is discarded; only the reader's result is returned.
    return document().ReadFile(path, changed);
}

std::pair<std::string_view, std::string_view> splitHead(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t tab = all.find('\t');
    // Example: "a\tb\tc" gives head "a" and rest "b\tc". Both views point into data and live only
    // as long as it does.
    if (tab == std::string_view::npos) return {{}, all};
    return {all.substr(0, tab), all.substr(tab + 1)};
}

VTContraption* addContraption(std::string_view makerName) {
    VTDocument& doc = document();
    VTContraptionFactory& factory = VTContraptionFactory::instance();
    VTContraptionMaker* maker = factory.findMaker(makerName);
    // The hash of an unknown name, taken modulo the number of makers, picks an existing index.
    const int index = maker ? maker->index()
                            : int(std::hash<std::string_view>{}(makerName) %
                                  std::size_t(factory.makerCount()));
    return doc.AddContraption(index);
}

std::string nonFiniteProperty(SGPropertyTable& table) {
    for (int i = 0; i < table.count(); ++i) {
        SGProperty& p = table.property(i);
        if (p.typeCode() != SGProperty::DoubleType && p.typeCode() != SGProperty::RangeType)
            continue;
        std::ostringstream text;
        // The value is judged by the text its own writer produces, so the check follows what a
        // saved document would contain.
        p.write(text);
        // Gives, for example, "name = nan" for the first failing parameter.
        if (!isFinite(text.str())) return table.info(i).name + " = " + text.str();
    }
    return {};
}

int nonFiniteOutlet(const SGSignalProcessor& processor) {
    for (int j = 0; j < processor.outletCount(); ++j) {
        const SGSignal& block = processor.outletSignal(j);
        // Every sample of the block is checked, and the index of the first outlet with a
        // non-finite sample is returned.
        for (int k = 0; k < SGBlockSize; ++k)
            if (!std::isfinite(block[k])) return j;
    }
    return -1;
}

void fail(const std::string& what) {
    // std::abort does not flush stdio streams, so the message is flushed before the process ends
    // on SIGABRT.
    std::fprintf(stderr, "vantrel fuzz finding: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace VTFuzzHarness
