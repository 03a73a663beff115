// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cli/VTRenderCommand.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <clocale>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "app/cli/VTStandardOutputWave.h"
#include "app/cli/VTTerminalProgress.h"
#include "audio/VTIOContraptionPool.h"
#include "control/VTMidiControllerFactory.h"
#include "control/VTMidiFileReader.h"
#include "control/VTMidiSongRoute.h"
#include "document/KDMessageDocumentDialogs.h"
#include "document/VTDocAppData.h"
#include "document/VTDocument.h"
#include "document/VTDocumentMessages.h"
#include "document/VTPatchFiles.h"
#include "export/VTWaveExport.h"
#include "makers/VTPluginMakers.h"
#include "signal/SGConstants.h"
#include "signal/SGDynSigContext.h"
#include "signal/SGNoise.h"
#include "signal/SGTempo.h"
#include "signal/SGWorkerPool.h"
#include "wave/VTSharedSoundFilePaths.h"

namespace {

// What the generators' clock tells during a render given --seed.
std::time_t& fixedClockValue() {
    static std::time_t value = 0;
    return value;
}

}  // namespace

namespace fs = std::filesystem;

VTRenderCommand::VTRenderCommand(const VTCommandRequest& request, Streams streams)
    : request_(request), streams_(streams) {}

void VTRenderCommand::prepareProgram(const std::string& /*patchPath*/) {
    // Documents always use a point, whatever the user's locale says.
    std::setlocale(LC_NUMERIC, "C");
    // The table's kinds and then one per plug-in found, so plug-in contraptions are read too;
    // an LV2 plug-in's bundle is loaded only when the document names its URI.
    registerMakersScanningLV2OnDemand();
    VTMidiControllerFactory::install();
    // Sound files are found as in the window: beside the patch first (reading it sets its
    // folder), then the program's own; no search directories, since the settings are not read.
    sharedSoundFilePaths().setSearchPaths({});
}

void VTRenderCommand::fail(const std::string& message) const {
    std::fprintf(streams_.err, "vantrel: %s\n", message.c_str());
}

int VTRenderCommand::run() {
    std::error_code error;
    if (!fs::is_regular_file(request_.patch, error)) {
        fail("cannot read the patch \"" + request_.patch + "\": no such file");
        return kFailed;
    }
    if (fs::equivalent(request_.patch, request_.output, error)) {
        // Writing the sound over the patch would destroy the patch.
        fail("the output file \"" + request_.output + "\" is the patch itself");
        return kFailed;
    }
    // A song that cannot play is told before the patch and its plug-ins take time to load.
    if (!readSong()) return kFailed;
    prepareProgram(request_.patch);
    // Before the patch is read: its generators seed themselves from the clock as they are
    // made, and with --seed the clock they read always tells the seed.
    struct ClockRestore {
        std::time_t (*saved)() = SGNoise::wallClock;
        ~ClockRestore() { SGNoise::wallClock = saved; }
    } restoreClock;
    if (request_.seed) {
        fixedClockValue() = static_cast<std::time_t>(*request_.seed);
        SGNoise::wallClock = [] { return fixedClockValue(); };
    }
    // No pane layout to keep and no one to ask: the plain application data and the message
    // box's answers, which never overwrite anything.
    std::unique_ptr<VTDocument> document = VTDocument::Create(
        std::make_unique<VTDocAppData>(), std::make_unique<KDMessageDocumentDialogs>());
    if (!document) {
        fail("a document is open already");
        return kFailed;
    }
    if (!readPatch(*document)) return kFailed;
    if (!checkPatch()) return kFailed;
    // A patch that lacks what it names still renders, so the user hears what is there, but
    // the run is no success: the sound is not the patch's.
    const bool incomplete = reportPatchProblems(*document, streams_.err);
    document->Context().setThreadCount(
        request_.threads.value_or(SGWorkerPool::defaultThreadCount()));
    VTExportSettings settings = request_.settings;
    std::unique_ptr<VTMidiSongRoute> route;
    if (song_) {
        route = std::make_unique<VTMidiSongRoute>(document->Context(), song_);
        if (route->destinations() == 0) {
            fail("the patch has no \"MIDI In\" connected to a note input and no instrument "
                 "with a free note input, so the MIDI file \"" + request_.midiFile +
                 "\" has nothing to play");
            return kFailed;
        }
        if (!request_.lengthGiven)
            settings.record = songRecordLength(song_->lengthSeconds, settings,
                                               document->Context().samplesPerTick());
    }
    const int status = exportPatch(document->Context(), settings);
    if (status != kSucceeded || !incomplete) return status;
    fail("the patch was rendered without the contraptions and sound files named above");
    return kFailed;
}

bool VTRenderCommand::reportPatchProblems(const VTDocument& document, std::FILE* err) {
    // The reader's message lists the first entries it left out and counts the rest; a script's
    // log gets them all.
    const auto& leftOut = document.LeftOut();
    for (std::size_t i = VTDocumentMessages::kLeftOutShown; i < leftOut.size(); ++i)
        std::fprintf(err, "%s\n", leftOut[i].line().c_str());
    const std::vector<std::string> unreadable = document.SoundFileProblems();
    for (const std::string& line : unreadable) std::fprintf(err, "%s\n", line.c_str());
    return !unreadable.empty() || !document.LeftOut().empty();
}

bool VTRenderCommand::readSong() {
    if (request_.midiFile.empty()) return true;
    auto song = std::make_shared<VTMidiSong>();
    std::string error;
    if (!VTMidiFileReader::read(request_.midiFile, *song, error)) {
        fail(error);
        return false;
    }
    song_ = std::move(song);
    return true;
}

double VTRenderCommand::songRecordLength(double songSeconds, const VTExportSettings& settings,
                                         double samplesPerTick) {
    double length = songSeconds + kSongTailSeconds;
    if (settings.inBars) {
        // Whole bars, so that the render ends on a bar line as a pattern render does.
        const double bars = length * SGSampleRate / (samplesPerTick * SGTicksPerBar);
        length = std::ceil(bars - 1e-9);
    }
    return std::clamp(length, VTExportSettings::kMinRecord, VTExportSettings::kMaxRecord);
}

bool VTRenderCommand::readPatch(VTDocument& document) {
    bool changed = false;
    // As File Open does; the reader shows its own message for a damaged or newer document.
    if (document.ReadFile(request_.patch, changed)) return true;
    fail("the patch \"" + request_.patch + "\" could not be read");
    return false;
}

bool VTRenderCommand::checkPatch() {
    const VTIOContraptionPool& pool = VTIOContraptionPool::instance();
    if (!pool.soundOut()) {
        fail("the patch has no SoundOut, so there is nothing to render");
        return false;
    }
    if (request_.settings.mode == VTExportMode::SoundInFile &&
        !VTWaveExport::soundInFileAvailable(pool)) {
        fail("--mode soundin needs a SoundIn that plays a good file and is wired into the patch");
        return false;
    }
    // Writing the sound over a sample would destroy it, and over the recorder's file would
    // have the recorder's header end up in the sound.
    const std::string refusal = VTPatchFiles::refusalFor(request_.output);
    if (!refusal.empty()) {
        fail(refusal);
        return false;
    }
    return true;
}

int VTRenderCommand::exportPatch(SGDynSigContext& context, const VTExportSettings& settings) {
    VTWaveExport exporter(context, VTIOContraptionPool::instance());
    VTTerminalProgress progress(streams_.err, streams_.drawProgressBar);
    // "-": the file is written in a folder of its own and passed on to standard output.
    std::unique_ptr<VTStandardOutputWave> piped;
    if (request_.output == VTCommandLine::kStandardOutput) {
        piped = std::make_unique<VTStandardOutputWave>(stdout);
        if (!piped->ready()) {
            fail(piped->error());
            return kFailed;
        }
    }
    const auto started = std::chrono::steady_clock::now();
    const VTWaveExport::Result result =
        exporter.run(settings, piped ? piped->target() : request_.output,
                     piped ? piped->progress(progress) : progress);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    if (piped && !piped->finish(result == VTWaveExport::Result::Completed)) {
        fail("standard output did not take the sound");
        return kFailed;
    }

    switch (result) {
        case VTWaveExport::Result::Completed:
            if (exporter.clippedSamples() > 0)
                std::fprintf(streams_.err, "%s\n",
                             VTWaveExport::clipText(exporter.clippedSamples(), exporter.peak())
                                 .c_str());
            std::fprintf(
                streams_.out, "%s\n",
                summary(exporter.framesWritten(), elapsed.count(), request_.output).c_str());
            return kSucceeded;
        case VTWaveExport::Result::Cancelled: {
            fail("render cancelled; no file written");
            // As the shell reports a program the signal ended: 130 for Ctrl+C, 143 for SIGTERM.
            const int signal = VTTerminalProgress::stopSignal();
            return signal > 0 ? 128 + signal : kCancelled;
        }
        case VTWaveExport::Result::NoSoundOut:
            fail("the patch has no SoundOut, so there is nothing to render");
            return kFailed;
        default:
            // The export has shown its message.
            return kFailed;
    }
}

std::string VTRenderCommand::summary(std::uint64_t frames, double elapsedSeconds,
                                     const std::string& file) {
    const double seconds = static_cast<double>(frames) / SGSampleRate;
    char speed[64];
    if (elapsedSeconds > 0.0)
        std::snprintf(speed, sizeof speed, "%.1fx real time", seconds / elapsedSeconds);
    else
        std::snprintf(speed, sizeof speed, "faster than the clock can tell");
    char line[128];
    std::snprintf(line, sizeof line, "Wrote %llu frames (%.3f s) in %.3f s, %s: ",
                  static_cast<unsigned long long>(frames), seconds, elapsedSeconds, speed);
    return line + file;
}
