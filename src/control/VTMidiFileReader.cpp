// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/VTMidiFileReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "signal/SGConstants.h"
#include "signal/SGNoteEvent.h"

namespace {

// The tempo a file has until it sets one: 120 beats a minute.
constexpr std::uint32_t kDefaultTempo = 500000;

// What is wrong with the file, in words for the user; thrown inside the parser only.
struct Damage {
    // The text that parse appends after "is damaged: " or "cannot be played: ".
    std::string what;
    // Chooses which of the two phrasings parse uses for the message.
    bool unplayable = false;  // readable, but of a kind that does not play (format 2)
};

// Only the low byte is shown, as two upper-case hex digits. For example, 0x1F3 gives "0xF3" and 7
// gives "0x07". The eight-byte buffer fits the four characters and the terminator.
std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xffu);
    return text;
}

// One pass over the chunks, then the merge and the times.
class SmfParser {
public:
    // Keeps the pointer without copying the bytes, so they must outlive run.
    SmfParser(const std::uint8_t* data, std::size_t size) : d_(data), n_(size) {}

    // The order is required. readHeader sets the division and next_, readChunks fills messages_,
    // tempos_ and endTick_ from next_ on, and merge needs all of them. Each parser runs once,
    // since secondsAt's walk only moves forward.
    void run(VTMidiSong& song) {
        readHeader();
        readChunks();
        merge(song);
    }

private:
    // bytes holds the status and up to two data bytes; size counts how many are used, status
    // included.
    struct Message {
        std::uint64_t tick;
        std::uint32_t track;
        std::uint8_t bytes[3];
        std::uint8_t size;
    };
    struct Tempo {
        std::uint64_t tick;
        std::uint32_t microsPerBeat;
    };

    // Big-endian reads with no bounds check of their own: the bytes 0x01 0xE0 give 480. Callers
    // check the size first.
    std::uint32_t be16(std::size_t at) const { return std::uint32_t(d_[at]) << 8 | d_[at + 1]; }
    std::uint32_t be32(std::size_t at) const { return be16(at) << 16 | be16(at + 2); }

    // The size check of 14 comes before any be16 or be32 call, so bytes 4 to 13 exist. After it,
    // n_ - 8 cannot wrap.
    void readHeader() {
        if (n_ < 4 || std::memcmp(d_, "MThd", 4) != 0)
            throw Damage{"it is not a MIDI file (it does not start with \"MThd\")"};
        if (n_ < 14) throw Damage{"the file is cut short inside its header"};
        const std::uint32_t length = be32(4);
        if (length < 6) throw Damage{"its header is " + std::to_string(length) + " bytes long, not 6"};
        if (length > n_ - 8) throw Damage{"the file is cut short inside its header"};
        format_ = be16(8);
        tracks_ = be16(10);
        const std::uint32_t division = be16(12);
        // Format 2 is checked before the track count and division, and it is the only Damage
        // marked unplayable.
        if (format_ == 2)
            throw Damage{"it is of format 2 (independent patterns, with no one time line); only "
                         "format 0 and 1 files play",
                         true};
        if (format_ > 2) throw Damage{"its header names format " + std::to_string(format_) +
                                      ", which is no MIDI file format"};
        if (tracks_ == 0) throw Damage{"its header announces no track"};
        // Bit 15 set means an SMPTE division; otherwise the value is ticks per beat.
        if (division & 0x8000) {
            smpte(division);
        } else if (division == 0) {
            throw Damage{"its time division is 0 ticks a beat"};
        } else {
            ticksPerBeat_ = division;
        }
        // A header longer than six bytes is allowed, and its extra bytes are skipped by starting
        // the chunks after the whole header.
        next_ = 8 + std::size_t(length);
    }

    // Frames a second in the high byte (negative), ticks a frame in the low one; tempo changes
    // then mean nothing.
    void smpte(std::uint32_t division) {
        // The high byte is a negative two's-complement number. For example, division 0xE728 has
        // high byte 0xE7, which is -25 as int8, so fps is 25 and perFrame is 0x28 = 40, giving
        // 1000 ticks a second.
        const int fps = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
        const std::uint32_t perFrame = division & 0xff;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || perFrame == 0)
            throw Damage{"its SMPTE time division (" + std::to_string(fps) + " frames a second, " +
                         std::to_string(perFrame) + " ticks a frame) is not one there is"};
        // 29 stands for 30 drop-frame, 29.97 frames a second.
        const double rate = fps == 29 ? 30000.0 / 1001.0 : double(fps);
        // A positive value makes secondsAt ignore every tempo change.
        ticksPerSecond_ = rate * perFrame;
    }

    // Only MTrk chunks count toward the announced track total. Bytes after the last announced
    // track are never looked at.
    void readChunks() {
        std::uint32_t found = 0;
        std::size_t at = next_;
        while (found < tracks_) {
            // Written as n_ - at < 8 rather than at + 8 > n_, so the sum cannot wrap.
            if (at >= n_ || n_ - at < 8) {
                throw Damage{"its header announces " + std::to_string(tracks_) +
                             " tracks, but the file ends after " + std::to_string(found)};
            }
            const std::uint32_t length = be32(at + 4);
            const bool isTrack = std::memcmp(d_ + at, "MTrk", 4) == 0;
            // n_ - at >= 8 holds here, so the subtraction cannot wrap. The second half of the
            // check is never true and keeps nothing from reading: the first half already throws
            // when at + 8 > n_.
            if (length > n_ - at - 8) {
                throw Damage{(isTrack ? "track " + std::to_string(found + 1) : std::string("a chunk")) +
                             " is cut short: it should hold " + std::to_string(length) +
                             " bytes, the file holds " + std::to_string(n_ - at - 8) + " more"};
            }
            // Chunks of other kinds are for other programs: passed over, as the format asks.
            if (isTrack) readTrack(at + 8, at + 8 + length, found++);
            at += 8 + std::size_t(length);
        }
    }

    // Tracks are counted from 1 for the user, and byte offsets from the start of the file.
    std::string where(std::uint32_t track, std::size_t at) const {
        return "track " + std::to_string(track + 1) + " (at byte " + std::to_string(at) + ")";
    }

    // A variable-length number of at most four bytes.
    std::uint32_t number(std::size_t& p, std::size_t end, std::uint32_t track) const {
        std::uint32_t value = 0;
        // Seven bits per byte, most significant first. For example, 0x81 0x00 gives 128 and 0x7F
        // gives 127. A fourth byte with its high bit set throws.
        for (int k = 0; k < 4; ++k) {
            if (p >= end) throw Damage{where(track, p) + " ends in the middle of an event"};
            const std::uint8_t byte = d_[p++];
            value = value << 7 | (byte & 0x7f);
            if (!(byte & 0x80)) return value;
        }
        throw Damage{where(track, p) + " holds a number longer than four bytes"};
    }

    // Written as end - p so it cannot overflow; callers keep p <= end. For example, p == end with
    // count 1 throws.
    void need(std::size_t p, std::size_t count, std::size_t end, std::uint32_t track) const {
        if (count > end - p) throw Damage{where(track, p) + " ends in the middle of an event"};
    }

    // Each track starts at tick 0 with no running status, so a data byte as its first event
    // throws.
    void readTrack(std::size_t p, std::size_t end, std::uint32_t track) {
        std::uint64_t tick = 0;
        std::uint8_t running = 0;
        while (p < end) {
            // Every event, meta and system exclusive included, is preceded by a delta time added
            // to the track's tick.
            tick += number(p, end, track);
            need(p, 1, end, track);
            const std::size_t start = p;
            const std::uint8_t status = d_[p];
            // A meta event is FF, a type byte, a variable-length length, then that many bytes, all
            // bounds-checked before any is read.
            if (status == 0xff) {
                need(p, 2, end, track);
                const std::uint8_t type = d_[p + 1];
                p += 2;
                const std::uint32_t length = number(p, end, track);
                need(p, length, end, track);
                // The tick of the end-of-track event counts toward endTick_, so a song can last
                // past its last message.
                if (type == 0x2f) {  // end of track: what may follow is not the track's
                    p = end;
                    break;
                }
                // Only tempo is read from meta data; p is then moved past the whole event whatever
                // its type.
                if (type == 0x51) tempo(tick, p, length, track);
                p += length;
                continue;
            }
            // The format ends running status at meta events and system exclusive, but files
            // of some sequencers go on with it; a data byte there has no other meaning, so
            // it is read as they meant it.
            if (status == 0xf0 || status == 0xf7) {
                // The length counts every byte after it, including any closing F7, and they are
                // skipped whole.
                ++p;
                const std::uint32_t length = number(p, end, track);
                need(p, length, end, track);
                p += length;
                continue;
            }
            // The other system bytes, F1 to FE except F7, appear on the wire but not in a file.
            if (status >= 0xf0)
                throw Damage{where(track, start) + " holds the status byte " + hexByte(status) +
                             ", which a MIDI file does not use"};
            // A status byte is consumed and becomes the running status. A data byte is left in
            // place for channelMessage to read as the first data byte under the running status.
            if (status & 0x80) {
                running = status;
                ++p;
            } else if (!running) {
                throw Damage{where(track, start) + " holds the data byte " + hexByte(status) +
                             " where an event should start"};
            }
            channelMessage(tick, running, p, end, track);
        }
        // endTick_ is the largest final tick over all tracks.
        endTick_ = std::max(endTick_, tick);
    }

    // Three big-endian bytes of microseconds per beat; bytes past the third are ignored. For
    // example, 07 A1 20 is 500000, which is 120 beats a minute.
    void tempo(std::uint64_t tick, std::size_t p, std::uint32_t length, std::uint32_t track) {
        if (length < 3)
            throw Damage{where(track, p) + " holds a tempo change of " + std::to_string(length) +
                         " bytes, not 3"};
        const std::uint32_t micros = std::uint32_t(d_[p]) << 16 | be16(p + 1);
        if (micros == 0) throw Damage{where(track, p) + " sets a tempo of 0 microseconds a beat"};
        // Changes are appended in file order, track after track; merge sorts them by tick.
        tempos_.push_back({tick, micros});
    }

    void channelMessage(std::uint64_t tick, std::uint8_t status, std::size_t& p, std::size_t end,
                        std::uint32_t track) {
        // The status is stored even when it came from running status, so each merged event stands
        // alone.
        Message m{tick, track, {status, 0, 0}, 0};
        m.size = static_cast<std::uint8_t>(SGNoteEvent::lengthOf(status));
        need(p, m.size - 1u, end, track);
        // Reads size - 1 data bytes, each of which must have its high bit clear.
        for (int k = 1; k < m.size; ++k) {
            const std::uint8_t byte = d_[p];
            if (byte & 0x80)
                throw Damage{where(track, p) + " holds the byte " + hexByte(byte) +
                             " inside a message, where a data byte belongs"};
            m.bytes[k] = byte;
            ++p;
        }
        messages_.push_back(m);
    }

    // Walks the tempo map forward to `tick`; the ticks asked for never go back.
    double secondsAt(std::uint64_t tick) {
        // SMPTE time ignores tempo. At 1000 ticks a second, tick 2500 is 2.5 s.
        if (ticksPerSecond_ > 0.0) return double(tick) / ticksPerSecond_;
        // Every change at or before tick is applied: the seconds of the segment at the old tempo
        // are added, then a new segment starts. A change at the same tick as an event takes effect
        // before it.
        while (tempoAt_ < tempos_.size() && tempos_[tempoAt_].tick <= tick) {
            const Tempo& t = tempos_[tempoAt_++];
            segmentSeconds_ += span(t.tick - segmentTick_);
            segmentTick_ = t.tick;
            micros_ = t.microsPerBeat;
        }
        // With 480 ticks a beat and the default tempo, tick 960 is 960 × 500000 / (1e6 × 480) =
        // 1.0 s. With 250000 set at tick 480, the result is 0.5 s + 0.25 s = 0.75 s.
        return segmentSeconds_ + span(tick - segmentTick_);
    }
    double span(std::uint64_t ticks) const {
        return double(ticks) * double(micros_) / (1e6 * double(ticksPerBeat_));
    }

    void merge(VTMidiSong& song) {
        // Stable: messages at one tick keep the order of their tracks, then of the track.
        std::stable_sort(messages_.begin(), messages_.end(), [](const Message& a, const Message& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
        });
        // The stable sort keeps file order among changes at one tick, so the change from the later
        // track is applied last and wins.
        std::stable_sort(tempos_.begin(), tempos_.end(),
                         [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });
        song.events.clear();
        song.events.reserve(messages_.size());
        for (const Message& m : messages_) {
            VTMidiSong::Event e;
            // Messages are taken in rising tick order, as secondsAt's forward walk needs.
            e.seconds = secondsAt(m.tick);
            // Rounded to the nearest sample frame at SGSampleRate.
            e.frame = std::llround(e.seconds * SGSampleRate);
            std::copy(m.bytes, m.bytes + 3, e.bytes);
            e.size = m.size;
            song.events.push_back(e);
        }
        const std::uint64_t last = messages_.empty() ? 0 : messages_.back().tick;
        // Computed after every message, so the tick asked for never goes back.
        song.lengthSeconds = secondsAt(std::max(endTick_, last));
    }

    // Borrowed, not owned: the bytes parse was given.
    const std::uint8_t* d_;
    std::size_t n_;
    std::size_t next_ = 0;
    std::uint32_t format_ = 0;
    std::uint32_t tracks_ = 0;
    std::uint32_t ticksPerBeat_ = 0;
    double ticksPerSecond_ = 0.0;  // set by an SMPTE division
    std::vector<Message> messages_;
    std::vector<Tempo> tempos_;
    // The largest final tick of any track, set in readTrack.
    std::uint64_t endTick_ = 0;
    // secondsAt's walk.
    std::size_t tempoAt_ = 0;
    std::uint64_t segmentTick_ = 0;
    double segmentSeconds_ = 0.0;
    std::uint32_t micros_ = kDefaultTempo;
};

// Puts the name in quotes for every message, e.g. the MIDI file "song.mid".
std::string named(const std::string& name) { return "the MIDI file \"" + name + "\""; }

}  // namespace

// The song is reset before parsing and again on Damage, so a failed parse leaves no partly filled
// events. error is cleared on success.
bool VTMidiFileReader::parse(const std::uint8_t* data, std::size_t size, const std::string& name,
                             VTMidiSong& song, std::string& error) {
    song = VTMidiSong();
    try {
        SmfParser(data, size).run(song);
        error.clear();
        return true;
    } catch (const Damage& damage) {
        song = VTMidiSong();
        // For example: the MIDI file "a.mid" is damaged: track 2 (at byte 130) ends in the middle
        // of an event.
        error = named(name) + (damage.unplayable ? " cannot be played: " : " is damaged: ") +
                damage.what;
        return false;
    }
}

// Uses the error_code overloads, so a missing file or a failed status gives a message rather than
// an exception.
bool VTMidiFileReader::read(const std::string& path, VTMidiSong& song, std::string& error) {
    namespace fs = std::filesystem;
    song = VTMidiSong();
    std::error_code code;
    const fs::file_status status = fs::status(path, code);
    if (!fs::exists(status)) {
        error = "cannot read " + named(path) + ": no such file";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        error = "cannot read " + named(path) + ": it is not a file";
        return false;
    }
    const std::uintmax_t bytes = fs::file_size(path, code);
    // The size limit applies only when file_size succeeded; otherwise reading is attempted anyway.
    if (!code && bytes > kMaxFileBytes) {
        error = named(path) + " is too large for a MIDI file (" + std::to_string(bytes) +
                " bytes; at most " + std::to_string(kMaxFileBytes) + ")";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> data;
    if (in) {
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The stream tests false when opening failed, which is reported with the system's reason; EIO
    // stands in when errno is 0.
    if (!in && !in.eof()) {
        error = "cannot read " + named(path) + ": " + std::strerror(errno ? errno : EIO);
        return false;
    }
    // An empty file reaches parse and is refused there as not starting with "MThd".
    return parse(data.data(), data.size(), path, song, error);
}
