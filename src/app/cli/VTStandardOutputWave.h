// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "export/VTExportProgress.h"

// `--render PATCH.vtx -`: the wave file goes to standard output as the render goes. The export
// writes an ordinary file, in a private folder of its own; between its chunks (through the
// progress it reports) the bytes written so far are passed on. The header's sizes are not known
// until the end: on a pipe they are sent as the largest a wave file is given when its length is
// unknown (as sox does), and on a seekable output (a file) they are put right once the render
// completed. A reader that goes away stops the render. Made and used on the render's thread.
class VTStandardOutputWave {
public:
    // The sizes sent on an output that cannot be rewound: the RIFF chunk's and the data's.
    static constexpr std::uint32_t kUnknownDataSize = 0x7ffff000u;
    static constexpr std::uint32_t kHeaderBytes = 44;

    explicit VTStandardOutputWave(std::FILE* out);
    ~VTStandardOutputWave();
    VTStandardOutputWave(const VTStandardOutputWave&) = delete;
    VTStandardOutputWave& operator=(const VTStandardOutputWave&) = delete;

    // False when no private folder could be made (the message is in error()).
    bool ready() const { return !folder_.empty(); }
    const std::string& error() const { return error_; }
    // The file the export is to write.
    std::string target() const { return folder_ + "/render.wav"; }
    // The export's progress, which passes the new bytes on before telling `inner`.
    VTExportProgress& progress(VTExportProgress& inner);
    // After the export: the rest of the bytes, and on a seekable output the true header. False
    // when standard output refused them.
    bool finish(bool completed);

private:
    class Forwarding;
    void pump();
    bool openWritten();

    std::FILE* out_;
    std::string folder_;
    std::string error_;
    int written_ = -1;  // the export's file, read as it grows
    std::uint64_t sent_ = 0;
    long long outStart_ = -1;  // where the file begins on a seekable output; -1 on a pipe
    bool outFailed_ = false;
    std::unique_ptr<Forwarding> forwarding_;
};
