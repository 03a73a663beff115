// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/KDQueuedDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

KDQueuedDevice::KDQueuedDevice(KDAudioDirection direction, const KDWaveFormat& format,
                               KDAudioDeviceClient& client, const KDWaveClock& clock)
    : direction_(direction),
      format_(format),
      client_(client),
      clock_(clock),
      // An output plays what it is given at once unless paused; an input waits for Start.
      active_(direction == KDAudioDirection::Output) {}

// Rejects a header with no data or zero length; otherwise marks it prepared and clears any earlier
// Done flag, so a buffer that came back can be prepared again and reused.
int KDQueuedDevice::Prepare(KDWaveHeader& header) {
    if (!header.data || header.bufferLength == 0) return KDAudioErrInvalidParam;
    header.flags = (header.flags & ~KDWaveHeader::Done) | KDWaveHeader::Prepared;
    return KDAudioOk;
}

int KDQueuedDevice::Unprepare(KDWaveHeader& header) {
    // A buffer still in the ring cannot lose Prepared, because the engine may yet read or write
    // it.
    if (header.flags & KDWaveHeader::InQueue) return KDAudioErrStillPlaying;
    header.flags &= ~KDWaveHeader::Prepared;
    return KDAudioOk;
}

int KDQueuedDevice::Queue(KDWaveHeader& header) {
    // Checked before taking the lock, since it reads only the caller's own header. After that, a
    // stored failure code comes first, then a closed device, then a full ring.
    if (!(header.flags & KDWaveHeader::Prepared)) return KDAudioErrUnprepared;
    {
        std::lock_guard lock(mutex_);
        if (int code = failCode_.load(std::memory_order_relaxed)) return code;
        if (closed_) return KDAudioErrInvalidHandle;
        if (count_ == kMaxQueued) return KDAudioErrQueueFull;
        header.flags = (header.flags & ~KDWaveHeader::Done) | KDWaveHeader::InQueue;
        header.bytesRecorded = 0;
        // The ring is circular: the new entry goes count_ places after head_. For example, head_
        // 62 and count_ 3 put it in slot (62 + 3) % 64 = 1.
        ring_[(head_ + count_) % kMaxQueued] = &header;
        ++count_;
    }
    // Notifies after the lock is released, so a woken device thread can take the mutex at once;
    // WorkChanged then tells backends that poll in their own way.
    work_.notify_all();
    WorkChanged();
    return KDAudioOk;
}

int KDQueuedDevice::Start() {
    {
        std::lock_guard lock(mutex_);
        if (int code = failCode_.load(std::memory_order_relaxed)) return code;
        active_ = true;
    }
    work_.notify_all();
    WorkChanged();
    return KDAudioOk;
}

int KDQueuedDevice::Pause() {
    std::lock_guard lock(mutex_);
    if (int code = failCode_.load(std::memory_order_relaxed)) return code;
    // There is no notify here: pausing removes work, and WaitForWork already rechecks active_ each
    // time it wakes.
    active_ = false;
    return KDAudioOk;
}

int KDQueuedDevice::Restart() { return Start(); }

int KDQueuedDevice::Reset() {
    std::lock_guard lock(mutex_);
    // An input stops recording; an output keeps its paused or playing state.
    if (direction_ == KDAudioDirection::Input) active_ = false;
    // Every queued buffer goes back marked Done, in queue order, stamped with the current clock
    // time.
    GiveBackAll();
    return KDAudioOk;
}

void KDQueuedDevice::RequestStop() {
    {
        std::lock_guard lock(mutex_);
        stopping_.store(true, std::memory_order_release);
    }
    work_.notify_all();
}

int KDQueuedDevice::Close() {
    // The engine is told to stop and then stopped before the lock is taken. Once StopEngine
    // returns, no Transfer call can touch the ring while it is emptied.
    RequestStop();
    StopEngine();
    std::lock_guard lock(mutex_);
    closed_ = true;
    bool hadQueued = count_ > 0;
    GiveBackAll();
    if (int code = failCode_.load(std::memory_order_relaxed)) return code;
    // A stored failure code takes precedence. Otherwise, buffers that were still queued are handed
    // back but reported as still playing.
    return hadQueued ? KDAudioErrStillPlaying : KDAudioOk;
}

int KDQueuedDevice::GetVolume(std::uint32_t& volume) {
    volume = volume_.load(std::memory_order_relaxed);
    return KDAudioOk;
}

int KDQueuedDevice::SetVolume(std::uint32_t volume) {
    volume_.store(volume, std::memory_order_relaxed);
    return KDAudioOk;
}

std::string KDQueuedDevice::ErrorText(int code) const {
    std::lock_guard lock(mutex_);
    return KDAudioComposeError(code, detail_);
}

bool KDQueuedDevice::Active() const {
    std::lock_guard lock(mutex_);
    // A failed device counts as inactive even while active_ is set.
    return active_ && !failCode_.load(std::memory_order_relaxed);
}

bool KDQueuedDevice::WaitForWork(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The wait stops early once the device is stopping, but stopping always makes the result
    // false, so a thread that is ending never goes on to transfer.
    return work_.wait_for(lock, timeout, [this] {
        return Stopping() || (active_ && count_ > 0 && !failCode_.load(std::memory_order_relaxed));
    }) && !Stopping();
}

int KDQueuedDevice::QueuedFramesLocked() const {
    std::uint32_t bytes = 0;
    for (int k = 0; k < count_; ++k) bytes += ring_[(head_ + k) % kMaxQueued]->bufferLength;
    // Subtracts the part of the head buffer already moved. For example, two 4096-byte buffers with
    // headOffset_ 1024 and blockAlign 4 give (8192 − 1024) / 4 = 1792 frames.
    bytes -= count_ > 0 ? headOffset_ : 0;
    return static_cast<int>(bytes / static_cast<std::uint32_t>(format_.blockAlign()));
}

int KDQueuedDevice::QueuedFrames() const {
    std::lock_guard lock(mutex_);
    return QueuedFramesLocked();
}

bool KDQueuedDevice::WaitForQueued(int frames, std::chrono::microseconds timeout) {
    std::unique_lock lock(mutex_);
    return work_.wait_for(lock, timeout,
                          [&] { return Stopping() || QueuedFramesLocked() > frames; }) &&
           !Stopping();
}

void KDQueuedDevice::MarkFailed(int code, const char* detail) {
    std::lock_guard lock(mutex_);
    // Only the first failure is kept, with its detail; later calls leave both unchanged.
    if (failCode_.load(std::memory_order_relaxed)) return;
    std::snprintf(detail_, sizeof detail_, "%s", detail ? detail : "");
    failCode_.store(code, std::memory_order_release);
    GiveBackAll();
}

void KDQueuedDevice::SetDetail(const char* detail) {
    std::lock_guard lock(mutex_);
    std::snprintf(detail_, sizeof detail_, "%s", detail ? detail : "");
}

bool KDQueuedDevice::Acquire(std::unique_lock<std::mutex>& lock, bool mayWait) {
    if (mayWait) {
        lock.lock();
        return true;
    }
    // The other side holds the lock only to add or hand back a buffer, a matter of
    // nanoseconds: a short spin nearly always wins it without ever sleeping.
    for (int attempt = 0; attempt < 512; ++attempt) {
        // At most 512 try_lock attempts, with no sleep between them. If every one fails, the
        // caller gets false and its lock stays unlocked.
        if (lock.try_lock()) return true;
    }
    return false;
}

int KDQueuedDevice::TransferOut(std::int16_t* dst, int frames, std::uint32_t timeMs, bool mayWait) {
    const int channels = format_.channels;
    std::unique_lock lock(mutex_, std::defer_lock);
    if (!Acquire(lock, mayWait)) {
        // When the lock cannot be had, the whole period is silence and no buffer advances.
        std::fill(dst, dst + frames * channels, std::int16_t{0});
        return 0;
    }
    int done = 0;
    const std::uint32_t frameBytes = static_cast<std::uint32_t>(format_.blockAlign());
    while (active_ && done < frames && count_ > 0) {
        KDWaveHeader& header = *ring_[head_];
        std::uint32_t available = (header.bufferLength - headOffset_) / frameBytes;
        // Takes whole frames only, bounded by what the caller wants and by what the head buffer
        // still holds.
        int n = std::min(frames - done, static_cast<int>(available));
        std::memcpy(dst + done * channels, header.data + headOffset_, n * frameBytes);
        done += n;
        headOffset_ += n * frameBytes;
        // A buffer is finished once less than one frame is left. For example, a 4098-byte buffer
        // of 4-byte frames completes with 2 bytes unused.
        if (header.bufferLength - headOffset_ < frameBytes) Complete(header, timeMs);
    }
    lock.unlock();
    // Volume is applied after the lock is released, and only to the frames that came from buffers.
    // The zero fill after it needs no scaling.
    ApplyVolume(dst, done);
    std::fill(dst + done * channels, dst + frames * channels, std::int16_t{0});
    return done;
}

int KDQueuedDevice::TransferIn(const std::int16_t* src, int frames, std::uint32_t timeMs,
                               bool mayWait) {
    const int channels = format_.channels;
    std::unique_lock lock(mutex_, std::defer_lock);
    if (!Acquire(lock, mayWait)) return 0;
    int done = 0;
    const std::uint32_t frameBytes = static_cast<std::uint32_t>(format_.blockAlign());
    while (active_ && done < frames && count_ > 0) {
        KDWaveHeader& header = *ring_[head_];
        std::uint32_t room = (header.bufferLength - headOffset_) / frameBytes;
        int n = std::min(frames - done, static_cast<int>(room));
        std::memcpy(header.data + headOffset_, src + done * channels, n * frameBytes);
        done += n;
        headOffset_ += n * frameBytes;
        // bytesRecorded follows the fill as it grows, so a buffer handed back early by GiveBackAll
        // still reports what it holds.
        header.bytesRecorded = headOffset_;
        if (header.bufferLength - headOffset_ < frameBytes) Complete(header, timeMs);
    }
    return done;
}

void KDQueuedDevice::Complete(KDWaveHeader& header, std::uint32_t timeMs) {
    // Advances the ring and resets the offset before calling the client. This way the client's
    // BufferDone sees the header already out of the queue, flagged Done and no longer InQueue.
    head_ = (head_ + 1) % kMaxQueued;
    --count_;
    headOffset_ = 0;
    header.flags = (header.flags & ~KDWaveHeader::InQueue) | KDWaveHeader::Done;
    client_.BufferDone(header, timeMs);
}

void KDQueuedDevice::GiveBackAll() {
    const std::uint32_t timeMs = clock_.TimeMs();
    while (count_ > 0) {
        KDWaveHeader& header = *ring_[head_];
        // An input buffer handed back partly filled reports the bytes written so far; an output
        // buffer's bytesRecorded stays 0.
        if (direction_ == KDAudioDirection::Input) header.bytesRecorded = headOffset_;
        Complete(header, timeMs);
    }
}

void KDQueuedDevice::ApplyVolume(std::int16_t* samples, int frames) const {
    std::uint32_t volume = volume_.load(std::memory_order_relaxed);
    // Full volume on both channels, or no frames, leaves the samples untouched.
    if (volume == 0xFFFFFFFFu || frames == 0) return;
    const int channels = format_.channels;
    // Even channels follow the left level, odd ones the right level.
    const std::int32_t left = static_cast<std::int32_t>(volume & 0xFFFF);
    const std::int32_t right = static_cast<std::int32_t>(volume >> 16);
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            std::int32_t gain = (c & 1) ? right : left;
            std::int16_t& s = samples[f * channels + c];
            // The product fits in 32 bits: 32767 × 65535 stays below 2³¹. For example, a right
            // level of 32768 turns a sample of 1000 into 32768000 / 65535 = 500.
            s = static_cast<std::int16_t>(s * gain / 65535);
        }
    }
}
