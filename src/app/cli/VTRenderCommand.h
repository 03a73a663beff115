// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "app/cli/VTCommandLine.h"
#include "control/VTMidiSong.h"

class SGDynSigContext;
class VTDocument;

// `vantrel --render PATCH.vtx OUT.wav`: reads the patch as File Open does and exports it with
// the export of the main window, headless. Messages the window would show in a message box go
// to standard error with their own texts; progress goes there too, and one line on standard
// output sums up the result. Nothing is read from or written to the settings store, and no
// sound device is opened.
class VTRenderCommand {
public:
    // A render stopped by a signal ends with 128 + its number; kCancelled is Ctrl+C's.
    enum ExitStatus { kSucceeded = 0, kFailed = 1, kBadArguments = 2, kCancelled = 130 };

    struct Streams {
        std::FILE* out = stdout;
        std::FILE* err = stderr;
        bool drawProgressBar = false;
    };

    VTRenderCommand(const VTCommandRequest& request, Streams streams);
    int run();

    // The summary line: frames, seconds of sound, and the speed as a multiple of real time.
    static std::string summary(std::uint64_t frames, double elapsedSeconds,
                               const std::string& file);

    // What a render with --midi and no --length adds after the song's end, for the last
    // notes' release.
    static constexpr double kSongTailSeconds = 2.0;
    // The recorded length of such a render in the unit of `settings` (seconds, or whole bars
    // of `samplesPerTick`), within the range --length allows.
    static double songRecordLength(double songSeconds, const VTExportSettings& settings,
                                   double samplesPerTick);

    // What every headless run needs before a document is read.
    static void prepareProgram(const std::string& patchPath);
    // After a document is read: names on `err` every sound file of the patch that cannot be
    // played, one line each, and the entries left out that the reader's message only counted.
    // True when the patch is incomplete: an entry left out or a sound file unreadable.
    static bool reportPatchProblems(const VTDocument& document, std::FILE* err);

private:
    bool readPatch(VTDocument& document);
    bool checkPatch();
    bool readSong();
    int exportPatch(SGDynSigContext& context, const VTExportSettings& settings);
    void fail(const std::string& message) const;

    const VTCommandRequest& request_;
    Streams streams_;
    std::shared_ptr<const VTMidiSong> song_;
};
