// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

// Builds Standard MIDI Files byte by byte for the tests: a track is a list of raw bytes (delta
// times included) written with the helpers below, so a test can write running status, odd
// chunks or damage exactly as it means to.
namespace vantrel::test {

using Bytes = std::vector<std::uint8_t>;

inline void append(Bytes& to, std::initializer_list<unsigned> bytes) {
    for (unsigned b : bytes) to.push_back(static_cast<std::uint8_t>(b));
}
inline void append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// A variable-length number.
inline Bytes vlq(std::uint32_t value) {
    Bytes out{static_cast<std::uint8_t>(value & 0x7f)};
    while (value >>= 7) out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7f)));
    return out;
}

inline void be32(Bytes& to, std::uint32_t v) { append(to, {v >> 24 & 0xff, v >> 16 & 0xff, v >> 8 & 0xff, v & 0xff}); }

// One track's events: each added with its delta time.
class TrackBuilder {
public:
    TrackBuilder& event(std::uint32_t delta, std::initializer_list<unsigned> bytes) {
        append(bytes_, vlq(delta));
        append(bytes_, bytes);
        return *this;
    }
    // A tempo change to `micros` microseconds a beat.
    TrackBuilder& tempo(std::uint32_t delta, std::uint32_t micros) {
        return event(delta, {0xff, 0x51, 3, micros >> 16 & 0xff, micros >> 8 & 0xff, micros & 0xff});
    }
    TrackBuilder& end(std::uint32_t delta = 0) { return event(delta, {0xff, 0x2f, 0}); }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

inline Bytes chunk(const char* type, const Bytes& body) {
    Bytes out(type, type + 4);
    be32(out, static_cast<std::uint32_t>(body.size()));
    append(out, body);
    return out;
}

// "MThd" with format, track count and division, then one "MTrk" chunk per track.
inline Bytes midiFile(unsigned format, unsigned division, const std::vector<TrackBuilder>& tracks) {
    Bytes out = chunk("MThd", {static_cast<std::uint8_t>(format >> 8), static_cast<std::uint8_t>(format),
                               static_cast<std::uint8_t>(tracks.size() >> 8),
                               static_cast<std::uint8_t>(tracks.size()),
                               static_cast<std::uint8_t>(division >> 8),
                               static_cast<std::uint8_t>(division)});
    for (const TrackBuilder& t : tracks) append(out, chunk("MTrk", t.bytes()));
    return out;
}

inline void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace vantrel::test
