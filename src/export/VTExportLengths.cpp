// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/VTExportLengths.h"

#include <algorithm>
#include <cmath>

#include "signal/SGConstants.h"
#include "signal/SGTempo.h"

namespace VTExportLengths {

namespace {

// Counts are made in 64 bits: 10000 bars at a slow tempo is more frames than 32 bits hold, and
// a wrapped count would quietly export the wrong length.
std::uint64_t truncatedFrames(double value) {
    // NaN, zero and negative lengths give no frames; any comparison with NaN is false.
    if (!(value > 0.0)) return 0;
    // Values at or above 1.8e19 are just under 2^64 ≈ 1.845e19, so they saturate instead of
    // overflowing the cast.
    if (value >= 1.8e19) return UINT64_MAX;
    return static_cast<std::uint64_t>(value);
}

}  // namespace

std::uint64_t framesForBars(double bars, double spt) {
    // spt samples per tick × 96 ticks per bar: at spt 275.625, 2 bars give trunc(275.625 × 2 × 96)
    // = 52920 frames.
    return truncatedFrames(std::trunc(spt * bars * SGTicksPerBar));
}

std::uint64_t framesForSeconds(double seconds) {
    // At 44100 frames a second, 1.5 s gives 66150 frames.
    return truncatedFrames(std::trunc(seconds * SGSampleRate));
}

Frames framesFor(const VTExportSettings& settings, double spt) {
    // inBars sets the unit of both lengths together.
    if (settings.inBars)
        return {framesForBars(settings.preRoll, spt), framesForBars(settings.record, spt)};
    return {framesForSeconds(settings.preRoll), framesForSeconds(settings.record)};
}

double barsToSeconds(double bars, double spt) {
    // Truncated to whole milliseconds: 1 bar at spt 275.625 is 26460 samples, so 0.6 s.
    return std::trunc(spt * bars * SGTicksPerBar * 1000.0 / SGSampleRate) / 1000.0;
}

double barsToRecordSeconds(double bars, double spt) {
    // One millisecond more than barsToSeconds: the same bar gives 0.601 s.
    return (std::trunc(spt * bars * SGTicksPerBar * 1000.0 / SGSampleRate) + 1.0) / 1000.0;
}

double secondsToBars(double seconds, double spt) {
    // Truncated toward zero to thousandths of a bar.
    return std::trunc(seconds * SGSampleRate * 1000.0 / (spt * SGTicksPerBar)) / 1000.0;
}

void applyModeRule(VTExportSettings& settings, VTExportMode mode, double spt) {
    settings.mode = mode;
    const bool wantBars = vtModeCountsBars(mode);
    // Switching between SoundInFile and TimedSegment keeps both numbers as they are, because both
    // count seconds.
    if (wantBars == settings.inBars) return;
    if (wantBars) {
        settings.preRoll = secondsToBars(settings.preRoll, spt);
        settings.record = secondsToBars(settings.record, spt);
    } else {
        settings.preRoll = barsToSeconds(settings.preRoll, spt);
        // Only the recorded length gets the extra millisecond; the pre-roll does not.
        settings.record = barsToRecordSeconds(settings.record, spt);
    }
    settings.inBars = wantBars;
}

std::uint64_t raisedPreRoll(std::uint64_t frames) {
    if (frames == 0) return 0;
    // 1000 frames become 131072, and 131072 become 262144; zero stays zero, so no pre-roll runs no
    // chunk.
    return (frames / kChunkFrames) * kChunkFrames + kChunkFrames;
}

double clockStartTicks(std::uint64_t raisedPreRollFrames, double spt) {
    if (raisedPreRollFrames == 0) return 0.0;
    // The clock starts as many ticks before 7680 as the pre-roll lasts: 131072 frames at spt
    // 275.625 are about 475.5 ticks, so it starts near 7204.5.
    return kRecordStartTick - static_cast<double>(raisedPreRollFrames) / spt;
}

float progressStep(const Frames& frames) {
    // Whole chunks of both unraised lengths, plus one: 300000 frames give 2 + 1 = 3 steps of 1/3.
    return 1.0f / static_cast<float>((frames.preRoll + frames.record) / kChunkFrames + 1);
}

std::uint64_t maxRecordFrames(const VTOutputFormat& format, unsigned channels) {
    // The default format with two channels keeps kMaxFileFrames, whatever its rate.
    if (format.isDefault() && channels == 2) return kMaxFileFrames;
    std::uint64_t fileFrames = kMaxFlacFrames;
    if (format.container != VTOutputFormat::Container::Flac) {
        std::uint64_t sampleBytes = 2;
        if (format.sample == VTOutputFormat::Sample::Int24) sampleBytes = 3;
        if (format.sample == VTOutputFormat::Sample::Float32) sampleBytes = 4;
        // A channel count of 0 divides as 1; for 24-bit stereo, (4294967295 − 2048) / 6 =
        // 715827541 frames.
        fileFrames = (0xFFFFFFFFull - kHeaderAllowance) / (sampleBytes * std::max(channels, 1u));
    }
    // A rate of 0 gives no frames instead of a division by zero.
    if (format.rate == 0) return 0;
    // The rate converter gives about fileRate / 44100 frames for each frame recorded; one
    // frame less leaves room for its rounding.
    const double recorded = std::floor(double(fileFrames) * SGSampleRate / format.rate) - 1.0;
    // A count at or below zero returns 0.
    return recorded > 0.0 ? static_cast<std::uint64_t>(recorded) : 0;
}

std::uint64_t requiredDiskBytes(std::uint64_t recordFrames) {
    // Four bytes per frame (16-bit stereo) plus the header allowance: 44100 frames need 178448
    // bytes.
    return recordFrames * 4 + kHeaderAllowance;
}

}  // namespace VTExportLengths
