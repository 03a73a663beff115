// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/VTWaveExport.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "audio/VTIOContraptionPool.h"
#include "audio/VTSoundIn.h"
#include "export/VTExportProgress.h"
#include "export/VTExportRenderer.h"
#include "export/VTExportWriter.h"
#include "platform/KDFileReplacement.h"
#include "platform/VTMessageBox.h"
#include "signal/SGConstants.h"
#include "signal/SGDynSigContext.h"

namespace {

constexpr std::uint32_t kChunk = VTExportRenderer::kChunkFrames;

// `reason`: libsndfile's words, when the error number says nothing.
void showSaveError(const std::string& file, int error, const std::string& reason) {
    std::string text = VTWaveExport::saveErrorText(file, error);
    if (error == 0 && !reason.empty()) {
        text = VTWaveExport::kSaveErrorText;
        text += file;
        text += ": ";
        text += reason;
    }
    VTMessageBox::show(text, VTWaveExport::kSaveErrorCaption);
}

}  // namespace

VTWaveExport::VTWaveExport(SGDynSigContext& context, VTIOContraptionPool& pool,
                           VTFreeSpaceQuery freeSpace)
    : context_(context), pool_(pool), transport_(context), freeSpace_(std::move(freeSpace)) {}

bool VTWaveExport::soundInFileAvailable(const VTIOContraptionPool& pool) {
    const VTSoundIn* in = pool.soundIn();
    if (!in || !in->context() || !in->context()->isListed(in)) return false;
    return !in->useADC.value() && in->fileIsGood.value();
}

std::string VTWaveExport::soundInDurationText(const VTIOContraptionPool& pool) {
    if (!soundInFileAvailable(pool)) return {};
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%0.2f", pool.soundIn()->duration.value() / 1000.0);
    return std::string("SoundIn file duration is ") + seconds + " seconds";
}

VTWaveExport::Result VTWaveExport::run(const VTExportSettings& settings, const std::string& file,
                                       VTExportProgress& progress) {
    framesWritten_ = 0;
    clippedSamples_ = 0;
    peak_ = 0.0f;
    format_ = settings.format;
    seed_ = settings.seed;
    if (!pool_.soundOut()) return Result::NoSoundOut;
    const VTExportLengths::Frames frames =
        VTExportLengths::framesFor(settings, transport_.samplesPerTick());
    if (frames.record > VTExportLengths::maxRecordFrames(format_, VTExportWriter::kChannels)) {
        VTMessageBox::show(kTooLongText, kSaveErrorCaption);
        return Result::TooLong;
    }
    if (frames.record == 0) {
        // A file without a frame is no recording; at a tempo fast enough a bar comes to that.
        VTMessageBox::show(kEmptyText, kSaveErrorCaption);
        return Result::Empty;
    }
    if (!enoughDiskSpace(file, frames.record)) {
        VTMessageBox::show(kNoSpaceText, kNoSpaceCaption, VTMessageButtons::Ok,
                           VTMessageIcon::Stop);
        return Result::NotEnoughDiskSpace;
    }

    progress.begin(kProgressCaption);
    progress.setLines(kPreRollingLine, "");
    progress.setProgress(0.0f);
    progress.processEvents();
    step_ = VTExportLengths::progressStep(frames);

    const SavedState saved = saveAndPrepare(settings.mode);
    Result result = Result::Cancelled;
    {
        // The staging buffer lives for this export only.
        VTExportRenderer renderer(context_, pool_, &progress);
        preRoll(renderer, frames.preRoll, progress);
        if (!progress.cancelRequested())
            result = record(renderer, file, frames.record, saved.soundIn, progress);
    }
    restore(saved);
    progress.end();
    return result;
}

bool VTWaveExport::enoughDiskSpace(const std::string& file, std::uint64_t recordFrames) const {
    if (!freeSpace_) return true;
    const std::optional<std::uint64_t> available = freeSpace_(file);
    // The frames of the 16-bit 44100 Hz file that would take as much room as the chosen format
    // (FLAC takes less, so the test errs on the safe side).
    double scale = double(format_.rate) / SGSampleRate;
    if (format_.sample == VTOutputFormat::Sample::Int24) scale *= 1.5;
    if (format_.sample == VTOutputFormat::Sample::Float32) scale *= 2.0;
    const auto frames = static_cast<std::uint64_t>(std::ceil(double(recordFrames) * scale));
    // When the free space cannot be found out, the export goes ahead.
    return !available || *available >= VTExportLengths::requiredDiskBytes(frames);
}

VTWaveExport::SavedState VTWaveExport::saveAndPrepare(VTExportMode mode) {
    SavedState saved;
    if (mode == VTExportMode::SoundInFile && (saved.soundIn = pool_.soundIn())) {
        saved.location = saved.soundIn->location.value();
        saved.active = saved.soundIn->active.value();
        // Rewound and held until the first recorded frame.
        saved.soundIn->location.setValue(0.0);
        saved.soundIn->active.setValue(false);
    }
    saved.clockRunning = transport_.isPlaying();
    saved.clockTicks = std::trunc(transport_.position());
    context_.resetAll();
    transport_.play();
    return saved;
}

// A clock that ran goes on from its whole-tick position; one that stood is back at the start.
void VTWaveExport::restore(const SavedState& saved) {
    if (saved.clockRunning) {
        transport_.setPosition(saved.clockTicks);
        transport_.play();
    } else {
        transport_.stop();
        transport_.setPosition(0.0);
    }
    if (saved.soundIn) {
        saved.soundIn->location.setValue(saved.location);
        saved.soundIn->active.setValue(saved.active);
    }
}

void VTWaveExport::preRoll(VTExportRenderer& renderer, std::uint64_t frames,
                           VTExportProgress& progress) {
    const std::uint64_t raised = VTExportLengths::raisedPreRoll(frames);
    transport_.setPosition(VTExportLengths::clockStartTicks(raised, transport_.samplesPerTick()));
    // A song starts with the recording.
    renderer.setSongFrame(-static_cast<std::int64_t>(raised));
    for (std::uint64_t c = 0; c < raised / kChunk; ++c) {
        if (progress.cancelRequested() || !renderer.renderChunk()) return;
        advance(progress);
    }
}

VTWaveExport::Result VTWaveExport::record(VTExportRenderer& renderer, const std::string& file,
                                          std::uint64_t frames, VTSoundIn* soundIn,
                                          VTExportProgress& progress) {
    progress.setLines(kExportingLine, file);
    // The sound goes to a new file beside the chosen one, which takes the chosen name only when
    // complete: a file being replaced survives a cancel, a full disk or a killed program.
    KDFileReplacement replacement(file);
    VTExportWriter writer;
    if (replacement.isReady()) writer.open(replacement.temporaryPath(), format_, seed_);
    if (!writer.isOpen()) {
        const int error = replacement.isReady() ? writer.error() : replacement.error();
        const std::string reason = writer.reason();
        writer.close();
        replacement.abandon();
        showSaveError(file, error, reason);
        return Result::CannotCreateFile;
    }
    if (soundIn) soundIn->active.setValue(true);
    renderer.clearClipCounts();

    std::uint64_t written = 0;
    bool refused = false;
    for (std::uint64_t c = 0; c < frames / kChunk && !refused; ++c) {
        // A chunk broken off by a cancel is not written.
        if (progress.cancelRequested() || !renderer.renderChunk()) break;
        refused = !writer.write(renderer, kChunk);
        renderer.countClipping(kChunk);
        written += kChunk;
        advance(progress);
    }
    if (!refused && written < frames && !progress.cancelRequested()) {
        // The last part: only the blocks that hold what is missing are run.
        const auto rest = static_cast<std::uint32_t>(frames - written);
        if (renderer.renderChunk((rest + SGBlockSize - 1) / SGBlockSize)) {
            refused = !writer.write(renderer, rest);
            renderer.countClipping(rest);
            written += rest;
            advance(progress);  // so a finished export shows a full bar
        }
    }

    if (progress.cancelRequested()) {
        progress.setLines(kCancellingLine, "");
        progress.setProgress(1.0f);
        writer.close();
        replacement.abandon();
        return Result::Cancelled;
    }
    // A file cut short is worth nothing to the user, and saying so is better than a file that
    // silently ends early.
    int error = 0;
    if (refused || !writer.finish())
        error = writer.error();
    else if (!replacement.commit())
        error = replacement.error();
    if (refused || error != 0) {
        const std::string reason = writer.reason();
        writer.close();
        replacement.abandon();
        showSaveError(file, error, reason);
        return Result::WriteFailed;
    }
    framesWritten_ = written;
    // Only whole numbers clip: a float file keeps every value.
    clippedSamples_ = format_.isFloat() ? 0 : renderer.clippedSamples();
    peak_ = renderer.peak();
    return Result::Completed;
}

std::string VTWaveExport::saveErrorText(const std::string& file, int error) {
    std::string text = kSaveErrorText;
    // The system's own words ("No space left on device") say what the user can do about it.
    text += file + ": " + std::strerror(error != 0 ? error : EIO);
    return text;
}

void VTWaveExport::advance(VTExportProgress& progress) const {
    progress.setProgress(std::min(1.0f, progress.progress() + step_));
    progress.processEvents();
}

std::string VTWaveExport::summary(const VTExportSettings& settings, std::uint64_t frames,
                                  const std::string& file) {
    char seconds[48];
    std::snprintf(seconds, sizeof seconds, "%.1f s", double(frames) / SGSampleRate);
    if (!settings.inBars) return std::string("Exported ") + seconds + " to " + file;
    char bars[48];
    std::snprintf(bars, sizeof bars, "%.6g bar%s", settings.record,
                  settings.record == 1.0 ? "" : "s");
    return std::string("Exported ") + bars + " (" + seconds + ") to " + file;
}

std::string VTWaveExport::clipText(std::uint64_t clipped, float peak) {
    if (clipped == 0) return {};
    // Thousands grouped with commas whatever the locale, as in "clipped 1,234 samples".
    const std::string digits = std::to_string(clipped);
    std::string count;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % 3 == 0) count.push_back(',');
        count.push_back(digits[k]);
    }
    char level[32];
    std::snprintf(level, sizeof level, "%+.1f", 20.0 * std::log10(double(peak)));
    std::string text = "clipped ";
    text += count;
    text += clipped == 1 ? " sample, peak " : " samples, peak ";
    text += level;
    text += " dBFS";
    return text;
}
