// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/VTExportWriter.h"

#include <chrono>

#include "export/VTExportRenderer.h"
#include "signal/SGConstants.h"
#include "wave/VTSoundFileWriter.h"
#include "wave/VTWaveOutFile.h"

namespace {

// The dither follows a render's --seed; without one it starts somewhere new every time.
std::uint32_t ditherSeed(std::optional<std::uint32_t> seed) {
    // The seed is multiplied by 2654435761 modulo 2^32 and 1 is added, so the same seed always
    // gives the same dither start.
    if (seed) return *seed * 2654435761u + 1u;
    // Without a seed, the steady clock's tick count is cut to 32 bits.
    return static_cast<std::uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

VTExportWriter::VTExportWriter() = default;
VTExportWriter::~VTExportWriter() = default;

void VTExportWriter::open(const std::string& path, const VTOutputFormat& format,
                          std::optional<std::uint32_t> seed) {
    // Closing first leaves at most one of wave_ and encoded_ set after open.
    close();
    // The default format goes to VTWaveOutFile at the graph's rate; any other goes to
    // VTSoundFileWriter with its dither seed.
    if (format.isDefault())
        wave_ = std::make_unique<VTWaveOutFile>(path, static_cast<std::uint32_t>(SGSampleRate),
                                                kChannels, true);
    else
        encoded_ = std::make_unique<VTSoundFileWriter>(path, format, kChannels, ditherSeed(seed));
}

bool VTExportWriter::isOpen() const {
    // Before open, or after close, neither writer exists and this is false.
    return (wave_ && wave_->isOpen()) || (encoded_ && encoded_->isOpen());
}

bool VTExportWriter::write(const VTExportRenderer& renderer, std::uint32_t frames) {
    // The WAV file takes the 16-bit samples and succeeds only if every frame was written.
    if (wave_) return wave_->writeFrames(renderer.samples(), frames) == frames;
    // The encoded writer takes the float samples instead.
    if (encoded_) return encoded_->write(renderer.floatSamples(), frames);
    // With no file open, write and finish both fail.
    return false;
}

bool VTExportWriter::finish() {
    if (wave_) return wave_->finish();
    if (encoded_) return encoded_->finish();
    return false;
}

void VTExportWriter::close() {
    wave_.reset();
    encoded_.reset();
}

// Only the WAV writer reports an error code; reason comes only from the encoded writer, and each
// gives 0 or an empty string otherwise.
int VTExportWriter::error() const { return wave_ ? wave_->error() : 0; }

std::string VTExportWriter::reason() const { return encoded_ ? encoded_->error() : std::string(); }
