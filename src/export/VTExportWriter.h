// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "wave/VTOutputFormat.h"

class VTExportRenderer;
class VTSoundFileWriter;
class VTWaveOutFile;

// The file an export writes into, on the render's thread. The default format goes through
// VTWaveOutFile from the renderer's 16-bit samples, exactly as renders always have; any other
// goes through VTSoundFileWriter from the graph's floats.
class VTExportWriter {
public:
    // An export is always stereo: the main output's pair.
    static constexpr unsigned kChannels = 2;

    VTExportWriter();
    ~VTExportWriter();
    VTExportWriter(const VTExportWriter&) = delete;
    VTExportWriter& operator=(const VTExportWriter&) = delete;

    // `seed`: where the dither starts; none, somewhere new every time.
    void open(const std::string& path, const VTOutputFormat& format,
              std::optional<std::uint32_t> seed);
    bool isOpen() const;
    // The last `frames` frames the renderer staged; false when the file refused them.
    bool write(const VTExportRenderer& renderer, std::uint32_t frames);
    bool finish();
    // Closes the file without finishing it (a cancelled or failed export).
    void close();
    // An errno value when the system said why, else 0; reason() has libsndfile's words.
    int error() const;
    std::string reason() const;

private:
    std::unique_ptr<VTWaveOutFile> wave_;
    std::unique_ptr<VTSoundFileWriter> encoded_;
};
