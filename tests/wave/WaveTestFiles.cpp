// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaveTestFiles.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace WaveTestFiles {

bool soxAvailable() {
    // The result is computed once per process. Both sox and soxi must be found on the shell's
    // path.
    static const bool available =
        std::system("command -v sox >/dev/null 2>&1 && command -v soxi >/dev/null 2>&1") == 0;
    return available;
}

std::string runTool(const std::string& tool, const std::string& args) {
    // Standard error is redirected into the same pipe, so the returned text holds any messages as
    // well as the normal output.
    std::string command = tool + " " + args + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    std::string out;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    int status = pclose(pipe);
    // A non-zero exit status adds a non-fatal failure, but the collected output is still returned.
    if (status != 0) ADD_FAILURE() << command << " failed:\n" << out;
    return out;
}

void soxSine(const std::string& format, const std::string& file, int frames) {
    // Keeps the options up to the space after the channel count: for "-r 44100 -c 2 -b 8" that is
    // "-r 44100 -c 2". It goes before -n, the null input, so the generated signal already has the
    // output's rate and channel count. The trailing "s" makes the length a count of samples.
    std::size_t afterChannels = format.find(' ', format.find("-c ") + 3);
    std::string input = format.substr(0, afterChannels);
    runTool("sox", input + " -n " + format + " " + file + " synth " + std::to_string(frames) +
                       "s sine 300 sine 1234 vol 0.7");
}

ScratchDir::ScratchDir() {
    std::string tmpl = (fs::temp_directory_path() / "vantrel-wave-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the template in place with a unique name and creates the
    // folder.
    dir_ = mkdtemp(tmpl.data());
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when the folder cannot be
    // removed.
    fs::remove_all(dir_, ec);
}

Bytes readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty byte vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The put, get and append helpers are little-endian and do no bounds checks. `at` plus the width
// must lie within `b`.
void putU16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

void putU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

std::uint16_t getU16(const Bytes& b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

std::uint32_t getU32(const Bytes& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

void appendU16(Bytes& b, std::uint16_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

void appendU32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// The stated size is the body's own length, without the pad byte: a 3-byte body gives size 3 and
// 12 bytes in all.
Bytes chunk(const std::string& id, const Bytes& body, bool pad) {
    Bytes b(id.begin(), id.end());
    appendU32(b, std::uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (pad && body.size() % 2 == 1) b.push_back(0);
    return b;
}

// The byte rate and block alignment follow from the other fields. For 2 channels at 44100 Hz and
// 16 bits they are 176400 and 4. `extraBytes` zero bytes are added after the 16-byte body.
Bytes fmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
              std::size_t extraBytes) {
    Bytes b;
    appendU16(b, tag);
    appendU16(b, channels);
    appendU32(b, rate);
    appendU32(b, rate * channels * (bits / 8));
    appendU16(b, std::uint16_t(channels * (bits / 8)));
    appendU16(b, bits);
    b.resize(b.size() + extraBytes, 0);
    return b;
}

Bytes riffWave(const std::vector<Bytes>& chunks, std::int64_t riffSize) {
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
    // A negative `riffSize` means the correct size, computed after the chunks are appended as the
    // total length minus 8.
    putU32(b, 4, riffSize < 0 ? std::uint32_t(b.size() - 8) : std::uint32_t(riffSize));
    return b;
}

Bytes samples16(const std::vector<std::int16_t>& s) {
    Bytes b;
    for (std::int16_t v : s) appendU16(b, std::uint16_t(v));
    return b;
}

std::vector<std::int16_t> samplesAt(const std::string& file, std::size_t offset,
                                    std::size_t count) {
    Bytes b = readFile(file);
    std::vector<std::int16_t> s;
    // The loop stops early when the file runs out, so fewer than `count` samples may come back,
    // and a trailing odd byte is ignored.
    for (std::size_t k = 0; k < count && offset + 2 * k + 1 < b.size(); ++k)
        s.push_back(std::int16_t(getU16(b, offset + 2 * k)));
    return s;
}

}  // namespace WaveTestFiles
