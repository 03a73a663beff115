// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/VTPatchFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "audio/VTSoundIn.h"
#include "audio/VTSoundOut.h"
#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "params/SGPropertyTable.h"
#include "params/SGSoundFileProperty.h"
#include "wave/VTSharedSoundFilePaths.h"

namespace {

void addNamed(std::vector<VTPatchFiles::Use>& uses, const VTContraption& c, const char* file,
              bool recorded) {
    // A null or empty file name is no use and is skipped.
    if (file && *file) uses.push_back({c.name(), file, recorded});
}

// Every sound-file parameter of a player, as the player resolves it when it loads the file.
void addSoundFiles(std::vector<VTPatchFiles::Use>& uses, const VTContraption& c) {
    SGPropertyTable& table = c.processor().propertyTable();
    for (int i = 0; i < table.count(); ++i) {
        // Only properties of the sound-file type count; any other property fails the cast and is
        // passed over.
        const auto* name = dynamic_cast<const SGSoundFileProperty*>(&table.property(i));
        if (!name || !name->text() || !*name->text()) continue;
        // The stored name is resolved along the sound-file folders, so the path compared is the
        // one the player opens.
        uses.push_back({c.name(), resolveSharedSoundFileName(name->text()), false});
    }
}

std::string absoluteName(const std::string& name) {
    std::error_code ec;
    // When absolute() fails, the name as given is used.
    std::filesystem::path path = std::filesystem::absolute(name, ec);
    if (ec) path = name;
    // weakly_canonical resolves the existing leading part of the path, and lexically_normal takes
    // out the rest; for example a/./b/../c becomes a/c.
    return std::filesystem::weakly_canonical(path, ec).lexically_normal().string();
}

}  // namespace

std::vector<VTPatchFiles::Use> VTPatchFiles::inUse() {
    std::vector<Use> uses;
    const VTContraptionFactory& factory = VTContraptionFactory::instance();
    for (int i = 0; i < factory.contraptionCount(); ++i) {
        // The sound input and output are checked first; any other contraption contributes its
        // sound-file parameters.
        const VTContraption& c = factory.contraption(i);
        // Both keep full paths, opened as they are.
        if (const auto* in = dynamic_cast<const VTSoundIn*>(&c.processor()))
            addNamed(uses, c, in->inputFile.text(), false);
        else if (const auto* out = dynamic_cast<const VTSoundOut*>(&c.processor()))
            addNamed(uses, c, out->outputFile.text(), true);
        else
            addSoundFiles(uses, c);
    }
    return uses;
}

bool VTPatchFiles::sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    // When both names exist, device and inode identity also catches two different paths to one
    // file, such as a hard link.
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // If either name does not exist, for example an export not written yet, the comparison falls
    // back to absolute names.
    return absoluteName(a) == absoluteName(b);
}

std::string VTPatchFiles::refusalFor(const std::string& output) {
    for (const Use& use : inUse()) {
        // The first use that matches gives the refusal; inUse() is gathered again on each call.
        if (!sameFile(output, use.file)) continue;
        const char* role = use.recorded ? "records into" : "plays";
        return "the output file \"" + output + "\" is a file of the patch: " + use.contraption +
               " " + role + " \"" + use.file + "\"";
    }
    return {};
}
