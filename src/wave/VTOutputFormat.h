// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The file a render writes: container, sample format, rate and how the 32-bit float output of
// the patch is reduced to whole numbers. The default is the 16-bit 44100 Hz WAV file renders
// have always written, sample for sample.
struct VTOutputFormat {
    enum class Container { Wav, Flac, Aiff };
    enum class Sample { Int16, Int24, Float32 };
    // None: cut toward zero, as renders always have; Tpdf: triangular dither of one step, then
    // round to the nearest. Float output is never dithered.
    enum class Dither { None, Tpdf };

    static constexpr std::uint32_t kMinRate = 8000;
    static constexpr std::uint32_t kMaxRate = 384000;

    Container container = Container::Wav;
    Sample sample = Sample::Int16;
    std::uint32_t rate = 44100;
    Dither dither = Dither::None;

    // Whether this is the format of every render before the choice existed.
    bool isDefault() const {
        return container == Container::Wav && sample == Sample::Int16 && rate == 44100 &&
               dither == Dither::None;
    }
    bool isFloat() const { return sample == Sample::Float32; }
    // Why the combination cannot be written ("FLAC holds 16 or 24 bits, not 32-bit float"), or
    // empty.
    std::string problem() const;

    // "wav", "flac", "aiff"; and the container a file name's extension asks for (".flac",
    // ".aif", ".aiff", ".wav", in any case), or none.
    static const char* containerName(Container c);
    static std::optional<Container> containerNamed(const std::string& name);
    static std::optional<Container> containerOfFile(const std::string& fileName);
    // "16", "24", "32f".
    static const char* sampleName(Sample s);
    static std::optional<Sample> sampleNamed(const std::string& name);
    static const char* ditherName(Dither d);  // "none", "tpdf"
    static std::optional<Dither> ditherNamed(const std::string& name);
};
