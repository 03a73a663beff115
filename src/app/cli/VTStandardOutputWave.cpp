// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/VTStandardOutputWave.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

class VTStandardOutputWave::Forwarding : public VTExportProgress {
public:
    Forwarding(VTStandardOutputWave& owner, VTExportProgress& inner)
        : owner_(owner), inner_(inner) {}
    void begin(const std::string& caption) override { inner_.begin(caption); }
    void setLines(const std::string& first, const std::string& second) override {
        // The export names its file; the user named standard output.
        inner_.setLines(first, second == owner_.target() ? "standard output" : second);
    }
    void setProgress(float progress) override {
        owner_.pump();
        inner_.setProgress(progress);
    }
    float progress() const override { return inner_.progress(); }
    // A reader that went away stops the render: nothing would take the rest.
    bool cancelRequested() const override {
        return owner_.outFailed_ || inner_.cancelRequested();
    }
    void processEvents() override { inner_.processEvents(); }
    void end() override { inner_.end(); }

private:
    VTStandardOutputWave& owner_;
    VTExportProgress& inner_;
};

namespace {

void putLittleEndian(unsigned char* at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) at[k] = static_cast<unsigned char>(value >> (8 * k));
}

}  // namespace

VTStandardOutputWave::VTStandardOutputWave(std::FILE* out) : out_(out) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") +
                          "/vantrel-render.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        error_ = "cannot make a temporary folder in " + pattern.substr(0, pattern.rfind('/')) +
                 ": " + std::strerror(errno);
        return;
    }
    folder_ = pattern;
    // A reader that closes the pipe early makes a write fail rather than end the program,
    // so that the render stops, says so and leaves no temporary file.
    std::signal(SIGPIPE, SIG_IGN);
    // A regular file can be rewound to put the header right; a pipe or a socket cannot.
    struct stat st {};
    const int fd = ::fileno(out_);
    // Appended to (">>"), a write at a place lands at the end instead.
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 && !(flags & O_APPEND)) {
        std::fflush(out_);
        outStart_ = ::lseek(fd, 0, SEEK_CUR);
    }
}

VTStandardOutputWave::~VTStandardOutputWave() {
    if (written_ >= 0) ::close(written_);
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

VTExportProgress& VTStandardOutputWave::progress(VTExportProgress& inner) {
    forwarding_ = std::make_unique<Forwarding>(*this, inner);
    return *forwarding_;
}

// The export's file is whatever regular file is in the folder: the target, or a file it is
// written under before it takes the target's name. Once open, it is read through renames.
bool VTStandardOutputWave::openWritten() {
    if (written_ >= 0) return true;
    DIR* dir = ::opendir(folder_.c_str());
    if (dir == nullptr) return false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string path = folder_ + "/" + entry->d_name;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        written_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (written_ >= 0) break;
    }
    ::closedir(dir);
    return written_ >= 0;
}

void VTStandardOutputWave::pump() {
    if (outFailed_ || !openWritten()) return;
    unsigned char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::pread(written_, buffer, sizeof buffer, static_cast<off_t>(sent_));
        if (got <= 0) return;
        // The header goes out whole, so that its sizes are replaced whole.
        if (sent_ == 0 && got < static_cast<ssize_t>(kHeaderBytes)) return;
        // The header's sizes are still zero in the file: the largest there are, until known.
        if (sent_ < kHeaderBytes) {
            for (std::uint64_t at : {std::uint64_t(4), std::uint64_t(40)}) {
                if (at < sent_ || at + 4 > sent_ + std::uint64_t(got)) continue;
                const std::uint32_t size = at == 4 ? kUnknownDataSize + 36 : kUnknownDataSize;
                putLittleEndian(buffer + (at - sent_), size);
            }
        }
        if (std::fwrite(buffer, 1, static_cast<std::size_t>(got), out_) !=
            static_cast<std::size_t>(got)) {
            outFailed_ = true;
            return;
        }
        sent_ += static_cast<std::uint64_t>(got);
    }
}

bool VTStandardOutputWave::finish(bool completed) {
    if (completed) {
        pump();
        if (!outFailed_ && outStart_ >= 0 && written_ >= 0) {
            // The finished file's own header, with its true sizes, over the one sent.
            unsigned char header[kHeaderBytes];
            if (::pread(written_, header, sizeof header, 0) == kHeaderBytes &&
                std::fflush(out_) == 0 &&
                ::pwrite(::fileno(out_), header, sizeof header, static_cast<off_t>(outStart_)) !=
                    kHeaderBytes)
                outFailed_ = true;
        }
    }
    if (std::fflush(out_) != 0) outFailed_ = true;
    return !outFailed_;
}
