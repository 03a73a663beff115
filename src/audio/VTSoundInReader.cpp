// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/VTSoundInReader.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "signal/SGLiveThread.h"

VTSoundInReader::OpenedFile VTSoundInReader::open(const char* name) {
    OpenedFile opened;
    if (!name || !*name) return opened;
    VTWaveFileInfo probed;
    auto file = std::make_unique<VTSystemRateReader>();
    if (!file->open(name, probed)) return opened;
    opened.file = std::move(file);
    opened.info = probed;
    return opened;
}

VTSoundInReader::VTSoundInReader() : halves_(2 * std::size_t(kHalfBufferSamples), 0) {
    VTSoundLoader::instance().add(*this);
}

VTSoundInReader::~VTSoundInReader() {
    VTSoundLoader::instance().remove(*this);
    // Requests never served may still own a file.
    serveNow();
}

std::uint32_t VTSoundInReader::post(Request request) {
    const bool live = SGLiveThread::isCurrent();
    const std::uint32_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) == kRingSize) {
        if (live) return 0;
        serveNow();
    }
    if (++nextTicket_ == 0) ++nextTicket_;
    request.ticket = nextTicket_;
    ring_[head % kRingSize] = request;
    head_.store(head + 1, std::memory_order_release);
    // Off-line a refill is made before the block goes on; a seek or a change of file can wait
    // for it, in order, and a file is then never closed under the caller's lock.
    if (live || request.fill < 0)
        VTSoundLoader::instance().wake();
    else
        serveNow();
    return request.ticket;
}

void VTSoundInReader::serve() { serveNow(); }

bool VTSoundInReader::served() const {
    return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
}

void VTSoundInReader::serveNow() {
    std::lock_guard<std::mutex> hold(fileLock_);
    std::uint32_t tail = tail_.load(std::memory_order_relaxed);
    const std::uint32_t head = head_.load(std::memory_order_acquire);
    for (; tail != head; ++tail) {
        execute(ring_[tail % kRingSize]);
        tail_.store(tail + 1, std::memory_order_release);
    }
}

void VTSoundInReader::execute(Request& request) {
    if (request.replaceFile) {
        file_.reset(std::exchange(request.file, nullptr));
        info_ = file_ ? request.info : VTWaveFileInfo{};
        position_ = 0;
        loopSilence_ = 0;
    }
    if (request.restart) loopSilence_ = 0;
    const bool readable = file_ && info_.channels != 0;
    if (readable && request.seekFrame >= 0)
        seekFrame(static_cast<std::uint32_t>(std::min<std::int64_t>(request.seekFrame, info_.frames)));
    if (request.fill < 0) return;
    if (readable) {
        refill(request.fill, request);
    } else {
        std::int16_t* buffer = halves_.data() + std::size_t(request.fill) * kHalfBufferSamples;
        std::fill(buffer, buffer + kHalfBufferSamples, std::int16_t(0));
        filled_[std::size_t(request.fill)] = Filled{};
    }
    filledTicket_[std::size_t(request.fill)].store(request.ticket, std::memory_order_release);
}

// Fills one half-buffer with what plays next: loop silence still owed, then the file from the
// present position; at the end of the data the file starts again (with "Loop", after
// "LoopDelay" of silence) or the rest stays silent and the end is marked for playback.
void VTSoundInReader::refill(int half, const Request& request) {
    std::int16_t* buffer = halves_.data() + std::size_t(half) * kHalfBufferSamples;
    Filled found;
    const std::uint32_t channels = info_.channels;
    const double rate = info_.sampleRate;

    std::uint32_t filled = std::min(loopSilence_, kHalfBufferSamples);
    std::fill(buffer, buffer + filled, std::int16_t(0));
    loopSilence_ -= filled;
    bool delayGoesOn = loopSilence_ > 0;
    while (!delayGoesOn && filled + channels <= kHalfBufferSamples) {
        std::uint32_t room = (kHalfBufferSamples - filled) / channels;
        std::uint32_t remaining = info_.frames - position_;
        if (room < remaining) {
            readFrames(buffer + filled, room);
            filled += room * channels;
            break;
        }
        readFrames(buffer + filled, remaining);
        filled += remaining * channels;
        if (!request.loop) {
            found.reachedEnd = true;
            found.endIndex = filled;
            break;
        }
        seekFrame(0);
        // Whole frames of silence, so that the channels of a stereo file never trade places.
        double delayFrames = std::floor(request.loopDelayMs * 0.001 * rate);
        loopSilence_ =
            delayFrames > 0.0
                ? static_cast<std::uint32_t>(std::min<double>(delayFrames * channels, 0x7fffffff))
                : 0;
        std::uint32_t silent = std::min(loopSilence_, kHalfBufferSamples - filled);
        std::fill(buffer + filled, buffer + filled + silent, std::int16_t(0));
        filled += silent;
        loopSilence_ -= silent;
        delayGoesOn = loopSilence_ > 0;
        // An empty file would loop here for ever.
        if (info_.frames == 0) break;
    }
    std::fill(buffer + filled, buffer + kHalfBufferSamples, std::int16_t(0));
    // While a loop delay runs the file has been played to its end.
    found.locationMs = delayGoesOn ? info_.frames / rate * 1000.0 : position_ / rate * 1000.0;
    found.movesLocation = true;
    filled_[std::size_t(half)] = found;
}

void VTSoundInReader::seekFrame(std::uint32_t frame) {
    position_ = std::min(frame, info_.frames);
    file_->seekFrame(position_);
}

void VTSoundInReader::readFrames(std::int16_t* into, std::uint32_t frames) {
    const std::uint32_t got = file_->read(into, frames);
    // A file cut short since it was probed: what is missing plays as silence.
    std::fill(into + std::size_t(got) * info_.channels, into + std::size_t(frames) * info_.channels,
              std::int16_t(0));
    position_ += frames;
}
