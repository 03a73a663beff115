// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "control/VTTransport.h"
#include "export/VTDiskSpace.h"
#include "export/VTExportLengths.h"
#include "export/VTExportSettings.h"

class SGDynSigContext;
class VTExportProgress;
class VTExportRenderer;
class VTIOContraptionPool;
class VTSoundIn;

// Renders the patch off-line into a stereo sound file (16-bit 44100 Hz WAV unless the
// settings' format says otherwise): what the main output ("SoundOut") sends, block after block. Every processor is reset, the clock is placed so that
// recording starts on a bar line after the pre-roll, the graph runs in chunks of 131072 frames
// and afterwards the clock and the sound input are as they were.
//
// Runs on the user-interface thread with live audio stopped, so nothing else drives the signal
// context meanwhile. Failures the user can mend are shown through VTMessageBox. The file is
// written beside the chosen one and renamed over it when complete, so a cancelled or failed
// export leaves no new file behind and a file it was to replace exactly as it was.
class VTWaveExport {
public:
    enum class Result {
        Completed,
        Cancelled,
        NotEnoughDiskSpace,
        CannotCreateFile,
        WriteFailed,  // the disk refused part of the file
        TooLong,      // more than a wave file can count
        Empty,        // shorter than one frame: a file would hold no sound
        NoSoundOut    // nothing to export; the command is offered only with a main output
    };

    static constexpr const char* kProgressCaption = "Exporting Wave File...";
    static constexpr const char* kPreRollingLine = "Pre-rolling...";
    static constexpr const char* kExportingLine = "Exporting to:";
    static constexpr const char* kCancellingLine = "Cancelling...";
    static constexpr const char* kNoSpaceCaption = "Not enough disk space";
    static constexpr const char* kNoSpaceText =
        "There is not enough space on the specified drive to export\rthe file. Reduce the "
        "export duration or select another drive.";
    static constexpr const char* kSaveErrorCaption = "Vantrel";
    static constexpr const char* kSaveErrorText = "An error occurred while saving the file.\n";
    static constexpr const char* kTooLongText =
        "The export is longer than a wave file can hold. Reduce the export duration.";
    static constexpr const char* kEmptyText =
        "The export is shorter than one sample, so there is nothing to write. Lengthen the "
        "export duration or lower the tempo.";

    VTWaveExport(SGDynSigContext& context, VTIOContraptionPool& pool,
                 VTFreeSpaceQuery freeSpace = vtFreeSpaceForFile);

    Result run(const VTExportSettings& settings, const std::string& file,
               VTExportProgress& progress);

    // The message of a file that could not be written: kSaveErrorText, then the file and the
    // system's reason for `error` (an errno value) on a line of its own.
    static std::string saveErrorText(const std::string& file, int error);

    // Frames written to the file by the last run that completed, at 44100 Hz.
    std::uint64_t framesWritten() const { return framesWritten_; }
    // Of the last run that completed: the samples cut at full scale (none in a float file) and
    // the largest magnitude the output reached (1 is full scale).
    std::uint64_t clippedSamples() const { return clippedSamples_; }
    float peak() const { return peak_; }
    // "clipped 1,234 samples, peak +3.1 dBFS", or empty when nothing clipped.
    static std::string clipText(std::uint64_t clipped, float peak);

    // What a finished export says: "Exported 2 bars (4.0 s) to FILE" when the lengths count
    // bars, "Exported 4.0 s to FILE" otherwise.
    static std::string summary(const VTExportSettings& settings, std::uint64_t frames,
                               const std::string& file);

    // Whether the "Processed SoundIn File" mode can be offered: the sound input exists, runs in
    // its context's update list, plays a file rather than the device, and the file is good.
    static bool soundInFileAvailable(const VTIOContraptionPool& pool);
    // "SoundIn file duration is 12.34 seconds", or empty while the mode is not available.
    static std::string soundInDurationText(const VTIOContraptionPool& pool);

private:
    struct SavedState {
        bool clockRunning = false;
        double clockTicks = 0.0;
        VTSoundIn* soundIn = nullptr;  // only in the sound-input file mode
        double location = 0.0;
        bool active = false;
    };

    bool enoughDiskSpace(const std::string& file, std::uint64_t recordFrames) const;
    SavedState saveAndPrepare(VTExportMode mode);
    void restore(const SavedState& saved);
    void preRoll(VTExportRenderer& renderer, std::uint64_t frames, VTExportProgress& progress);
    Result record(VTExportRenderer& renderer, const std::string& file, std::uint64_t frames,
                  VTSoundIn* soundIn, VTExportProgress& progress);
    void advance(VTExportProgress& progress) const;

    SGDynSigContext& context_;
    VTIOContraptionPool& pool_;
    VTTransport transport_;
    VTFreeSpaceQuery freeSpace_;
    float step_ = 1.0f;
    std::uint64_t framesWritten_ = 0;
    std::uint64_t clippedSamples_ = 0;
    float peak_ = 0.0f;
    VTOutputFormat format_;
    std::optional<std::uint32_t> seed_;
};
