// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "wave/VTSoundLoader.h"
#include "wave/VTSystemRateReader.h"
#include "wave/VTWaveFileInfo.h"

// The reading side of the sound input's file playback. The file is streamed through two
// half-buffers: while the playing side plays one, the other is filled with what comes next.
//
// The playing side asks for every refill, seek and change of file by a request in a small
// single-producer/single-consumer ring, and the requests are served in order: by the sound
// loader's thread while playing live, so the audio thread never reads, opens or closes a file
// and never waits; at once on the asking thread anywhere else, so an off-line render hears
// every refill at the same sample every time. A refill answers with its ticket, published after
// the half-buffer and what it found are written; the playing side reads a half-buffer only once
// the ticket of its newest refill is there.
//
// A file at another rate than the graph's is converted where it is read (VTSystemRateReader),
// so the half-buffers, positions and lengths here all count frames at the graph's rate.
//
// The producer is whoever holds the signal context's lock (the audio thread playing, or the
// user-interface thread making an edit); the consumer is whoever holds the reader's file lock.
class VTSoundInReader final : public VTSoundLoader::Job {
public:
    // Samples, not frames: one second of a mono file, half a second of a stereo one.
    static constexpr std::uint32_t kHalfBufferSamples = 44100;
    // Requests on their way: two refills and a seek at most while the reader keeps up.
    static constexpr std::uint32_t kRingSize = 16;

    // A file opened and probed, ready to hand over; made on any thread, outside every lock.
    // `info` describes the stream at the graph's rate (VTSystemRateReader::open).
    struct OpenedFile {
        std::unique_ptr<VTSystemRateReader> file;
        VTWaveFileInfo info;
    };
    // An empty or unusable name gives no file.
    static OpenedFile open(const char* name);

    struct Request {
        int fill = -1;                // the half-buffer to refill, or -1 for none
        std::int64_t seekFrame = -1;  // where to read from first, or -1 to go on
        bool restart = false;         // forget the loop silence still owed
        bool loop = false;
        double loopDelayMs = 0.0;
        bool replaceFile = false;     // read `file` from now on (none: nothing to read)
        VTSystemRateReader* file = nullptr;  // owned by the request until it is served
        VTWaveFileInfo info;
        std::uint32_t ticket = 0;     // set by post
    };

    // What a refill found, for the playing side.
    struct Filled {
        bool reachedEnd = false;  // the file's data ended in this half-buffer (no loop)
        std::uint32_t endIndex = 0;
        bool movesLocation = false;  // whether locationMs says anything (a file was read)
        double locationMs = 0.0;     // "Location" once this half-buffer has been read
    };

    VTSoundInReader();
    ~VTSoundInReader() override;
    VTSoundInReader(const VTSoundInReader&) = delete;
    VTSoundInReader& operator=(const VTSoundInReader&) = delete;

    // Producer; on the audio thread it never blocks, allocates or locks. Gives the request's
    // ticket, or 0 when the ring is full (only live, the reader having fallen far behind).
    // Off the live thread the request has been served when post returns.
    std::uint32_t post(Request request);

    // Never on the audio thread: serves every request still on its way, so that off-line play
    // after live play goes on exactly where the reader stands.
    void settle() {
        if (!served()) serveNow();
    }

    // Producer: whether the refill with this ticket has filled `half`.
    bool isFilled(int half, std::uint32_t ticket) const {
        return ticket != 0 &&
               filledTicket_[std::size_t(half)].load(std::memory_order_acquire) == ticket;
    }
    // Producer, once isFilled: the half-buffer and what its refill found.
    const std::int16_t* samples(int half) const {
        return halves_.data() + std::size_t(half) * kHalfBufferSamples;
    }
    const Filled& filled(int half) const { return filled_[std::size_t(half)]; }

protected:
    // Loader thread.
    void serve() override;
    bool served() const override;

private:
    void serveNow();
    void execute(Request& request);
    void refill(int half, const Request& request);
    void seekFrame(std::uint32_t frame);
    void readFrames(std::int16_t* into, std::uint32_t frames);

    // Consumer side: the file, where it is read and the loop silence still owed.
    std::mutex fileLock_;
    std::unique_ptr<VTSystemRateReader> file_;
    VTWaveFileInfo info_;
    std::uint32_t position_ = 0;
    std::uint32_t loopSilence_ = 0;
    std::vector<std::int16_t> halves_;
    std::array<Filled, 2> filled_{};
    std::array<std::atomic<std::uint32_t>, 2> filledTicket_{};

    std::array<Request, kRingSize> ring_{};
    std::atomic<std::uint32_t> head_{0};  // written by the producer
    std::atomic<std::uint32_t> tail_{0};  // written by the consumer
    std::uint32_t nextTicket_ = 0;        // producer
};
