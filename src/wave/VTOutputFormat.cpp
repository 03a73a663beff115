// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave/VTOutputFormat.h"

#include <algorithm>
#include <cctype>

// The FLAC check comes first, so a float FLAC at a rate out of range reports only the FLAC
// problem; the rate bounds are inclusive, so 8000 passes and 7999 fails.
std::string VTOutputFormat::problem() const {
    if (container == Container::Flac && sample == Sample::Float32)
        return "FLAC holds 16 or 24 bits, not 32-bit float";
    if (rate < kMinRate || rate > kMaxRate) {
        std::string text = "the rate must be from ";
        text += std::to_string(kMinRate);
        text += " to ";
        text += std::to_string(kMaxRate);
        text += " Hz";
        return text;
    }
    return {};
}

// A value outside the listed cases falls back to "wav"; sampleName and ditherName likewise fall
// back to their first name.
const char* VTOutputFormat::containerName(Container c) {
    switch (c) {
        case Container::Wav: return "wav";
        case Container::Flac: return "flac";
        case Container::Aiff: return "aiff";
    }
    return "wav";
}

// Names compare exactly and are case-sensitive: "wav" matches but "WAV" does not, which is why
// containerOfFile lowercases first.
std::optional<VTOutputFormat::Container> VTOutputFormat::containerNamed(const std::string& name) {
    for (Container c : {Container::Wav, Container::Flac, Container::Aiff})
        if (name == containerName(c)) return c;
    return std::nullopt;
}

std::optional<VTOutputFormat::Container> VTOutputFormat::containerOfFile(
    const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    const std::size_t slash = fileName.rfind('/');
    // A dot before the last slash belongs to a folder, so "dir.v2/song" has no extension and gives
    // none.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string e = fileName.substr(dot + 1);
    std::transform(e.begin(), e.end(), e.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    // "aif" is the one spelling that differs from a container name: "Song.AIF" lowers to "aif" and
    // gives Aiff, and a trailing dot leaves an empty extension that matches nothing.
    if (e == "aif") return Container::Aiff;
    return containerNamed(e);
}

const char* VTOutputFormat::sampleName(Sample s) {
    switch (s) {
        case Sample::Int16: return "16";
        case Sample::Int24: return "24";
        case Sample::Float32: return "32f";
    }
    return "16";
}

// The match is exact, so "32F" or "16bit" gives none.
std::optional<VTOutputFormat::Sample> VTOutputFormat::sampleNamed(const std::string& name) {
    for (Sample s : {Sample::Int16, Sample::Int24, Sample::Float32})
        if (name == sampleName(s)) return s;
    return std::nullopt;
}

const char* VTOutputFormat::ditherName(Dither d) {
    switch (d) {
        case Dither::None: return "none";
        case Dither::Tpdf: return "tpdf";
    }
    return "none";
}

// The match is exact, so "TPDF" gives none.
std::optional<VTOutputFormat::Dither> VTOutputFormat::ditherNamed(const std::string& name) {
    for (Dither d : {Dither::None, Dither::Tpdf})
        if (name == ditherName(d)) return d;
    return std::nullopt;
}
