// SPDX-License-Identifier: GPL-3.0-or-later
#include "PipeWireAlsaPlugin.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vantrel::test {

namespace fs = std::filesystem;

namespace {

// Only the PCM module has to be found; alsaConfiguration writes the control module's lines only
// when its path is non-empty.
constexpr const char* kPcmModule = "libasound_module_pcm_pipewire.so";
constexpr const char* kCtlModule = "libasound_module_ctl_pipewire.so";

// The first line a shell command prints, empty when it fails.
std::string firstLine(const std::string& command) {
    std::string line;
    // A command that exits non-zero gives an empty line even if it printed something, and at most
    // 255 characters of the first line are kept, so callers take an empty result as failure.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char text[256];
        if (std::fgets(text, sizeof text, pipe)) line = text;
        if (pclose(pipe) != 0) line.clear();
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

// The whole file as text; a file that cannot be opened gives an empty string.
std::string readAll(const std::string& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The first file called `name` anywhere below `root`, or empty when root is not a folder or the
// walk hits an error; the error_code overloads keep it from throwing.
std::string PipeWireAlsaPlugin::FindModule(const std::string& root, const std::string& name) {
    std::error_code error;
    if (!fs::is_directory(root, error)) return {};
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename() == name) return it->path().string();
    }
    return {};
}

bool PipeWireAlsaPlugin::Find(const std::string& folder, std::string& why) {
    // Installed: ALSA's modules sit in the multiarch folder of the system's libraries.
    std::error_code error;
    // The first folder of /usr/lib that holds an alsa-lib folder with the PCM module wins; if
    // /usr/lib is missing the loop is empty and the search falls through to the unpacked copy.
    for (const auto& entry : fs::directory_iterator("/usr/lib", error)) {
        const fs::path dir = entry.path() / "alsa-lib";
        if (fs::exists(dir / kPcmModule, error)) {
            pcm_ = (dir / kPcmModule).string();
            ctl_ = (dir / kCtlModule).string();
            return true;
        }
    }
    // The plug-in must be the installed PipeWire's own version: it links its library.
    const std::string version =
        firstLine("dpkg-query -W -f='${Version}' libpipewire-0.3-0 2>/dev/null");
    if (version.empty()) {
        why = "PipeWire's library (Debian package libpipewire-0.3-0) is not installed";
        return false;
    }
    const std::string unpacked = folder + "/" + version;
    pcm_ = FindModule(unpacked, kPcmModule);
    // The package is fetched only when the version's folder holds no PCM module yet, so later runs
    // reuse what an earlier run unpacked; the search repeats afterwards because Unpack only moves
    // the files into place.
    if (pcm_.empty() && !Unpack(folder, version, why)) return false;
    pcm_ = FindModule(unpacked, kPcmModule);
    ctl_ = FindModule(unpacked, kCtlModule);
    if (pcm_.empty()) {
        why = "the pipewire-alsa package unpacked into ";
        why += unpacked;
        why += " holds no ";
        why += kPcmModule;
        return false;
    }
    return true;
}

// mkdtemp rewrites the six X's of `pattern` in place, so `work` is the unique folder it made.
bool PipeWireAlsaPlugin::Unpack(const std::string& folder, const std::string& version,
                                std::string& why) {
    std::error_code error;
    fs::create_directories(folder, error);
    std::string pattern = folder + "/.fetch-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        why = "cannot make a folder in ";
        why += folder;
        return false;
    }
    const std::string work = pattern;
    const std::string log = work + "/log";
    // Fetched into a folder of its own and renamed into place whole, so that test programs
    // running at once never load a half-unpacked module.
    std::string command = "cd '";
    command += work;
    command += "' && timeout 120 apt-get download -q 'pipewire-alsa=";
    command += version;
    command += "' >log 2>&1 && dpkg -x pipewire-alsa_*.deb root >>log 2>&1";
    const bool fetched = std::system(command.c_str()) == 0;
    // The work folder, with the downloaded package and its log, is removed whether or not the
    // rename succeeds, and the result reflects only whether the fetch command succeeded.
    if (fetched) fs::rename(work + "/root", folder + "/" + version, error);
    if (!fetched) {
        why = "pipewire-alsa ";
        why += version;
        why += " could not be fetched with apt-get download: ";
        why += readAll(log);
    }
    fs::remove_all(work, error);
    return fetched;
}

// The type definitions come before the default entries that use them; the control lines appear
// only when a control module was found.
std::string PipeWireAlsaPlugin::alsaConfiguration() const {
    std::string text = "pcm_type.pipewire { lib \"";
    text += pcm_;
    text += "\" }\n";
    if (!ctl_.empty()) {
        text += "ctl_type.pipewire { lib \"";
        text += ctl_;
        text += "\" }\n";
    }
    text += "pcm.!default { type pipewire }\n";
    if (!ctl_.empty()) text += "ctl.!default { type pipewire }\n";
    return text;
}

}  // namespace vantrel::test
