// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/KDWaveStream.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

#include "audio/EWaveError.h"
#include "platform/KDTimeBase.h"
#include "platform/audio/KDAudioError.h"
#include "platform/audio/KDRealtimeThread.h"

namespace {

// Marks a device that has not yet reported a finished buffer. It is also the starting value of the
// minimum search in PlayTime.
constexpr std::uint32_t kNeverDone = INT32_MAX;
constexpr std::uint32_t kFullVolume = 0xFFFFFFFFu;

bool earlier(std::uint32_t a, std::uint32_t b) { return kdTimeDifference(a, b) < 0; }

}  // namespace

// ---------------------------------------------------------------- construction and lists

KDWaveStream::KDWaveStream(KDAudioSystem& system) : system_(system), clock_(system.clock()) {
    BuildList(inputs_, KDAudioDirection::Input);
    BuildList(outputs_, KDAudioDirection::Output);
    for (auto& t : lastDone_) t.store(kNeverDone);
}

KDWaveStream::~KDWaveStream() {
    // A destructor must not let the exception escape, so a device error raised while stopping is
    // dropped here.
    try {
        StopStream();
    } catch (const EWaveError&) {
        // Nobody is left to tell; the devices are closed all the same.
    }
}

void KDWaveStream::BuildList(Side& side, KDAudioDirection direction) {
    // Position 0 of each list is "(None)" with id −1. List index i > 0 therefore maps to entries[i
    // − 1], which is why the channel-count lookups subtract 1.
    side.names = {"(None)"};
    side.ids = {-1};
    auto entries = system_.Devices(direction);
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        // Only devices that can stream 44.1 kHz stereo 16-bit can be chosen.
        if (!entries[i].info.supports44kStereo16) continue;
        side.names.push_back(entries[i].info.name);
        // ids keep the device's position in the system's full list, skipping unsupported devices.
        // Example: if only devices 0 and 2 qualify, ids is {−1, 0, 2}.
        side.ids.push_back(i);
        side.entries.push_back(entries[i]);
    }
}

int KDWaveStream::InputDeviceChannelCount(int index) const {
    // Index 0 ("(None)") or an index out of range reports 0 channels.
    return index > 0 && index < static_cast<int>(inputs_.names.size())
               ? inputs_.entries[index - 1].info.channels
               : 0;
}

int KDWaveStream::OutputDeviceChannelCount(int index) const {
    return index > 0 && index < static_cast<int>(outputs_.names.size())
               ? outputs_.entries[index - 1].info.channels
               : 0;
}

int KDWaveStream::InputDeviceId(int index) const {
    return index >= 0 && index < static_cast<int>(inputs_.ids.size()) ? inputs_.ids[index] : -1;
}

int KDWaveStream::OutputDeviceId(int index) const {
    return index >= 0 && index < static_cast<int>(outputs_.ids.size()) ? outputs_.ids[index] : -1;
}

// ---------------------------------------------------------------- configuration

int KDWaveStream::LimitCount(int count) { return std::clamp(count, 1, 16); }

int KDWaveStream::LimitSize(int size) {
    // The size is capped, then rounded down to a multiple of 4 bytes, one 16-bit stereo frame.
    // Anything under 125 becomes 128. Examples: 1023 gives 1020; 126 rounds to 124 and so becomes
    // 128.
    size = std::min(size, kMaxBufferSize) & ~3;
    return size < 125 ? 128 : size;
}

template <typename Change>
void KDWaveStream::Reconfigure(Change change) {
    // A running stream is stopped, changed and started again. If StartStream throws, the new
    // setting stays in place and the stream stays stopped.
    const bool wasRunning = running_;
    if (wasRunning) StopStream();
    change();
    if (wasRunning) StartStream();
}

void KDWaveStream::SetInputBufferCount(int count) {
    count = LimitCount(count);
    if (count != inputs_.bufferCount) Reconfigure([&] { inputs_.bufferCount = count; });
}

void KDWaveStream::SetInputBufferSize(int size) {
    size = LimitSize(size);
    if (size != inputs_.bufferSize) Reconfigure([&] { inputs_.bufferSize = size; });
}

void KDWaveStream::SetOutputBufferCount(int count) {
    count = LimitCount(count);
    if (count != outputs_.bufferCount) Reconfigure([&] { outputs_.bufferCount = count; });
}

void KDWaveStream::SetOutputBufferSize(int size) {
    size = LimitSize(size);
    if (size != outputs_.bufferSize) Reconfigure([&] { outputs_.bufferSize = size; });
}

void KDWaveStream::SetInputDevices(int slot, int index) {
    if (slot < 0 || slot >= kSlots) return;
    // An unknown index falls back to 0, "(None)".
    if (index < 0 || index >= static_cast<int>(inputs_.names.size())) index = 0;
    // Only a real change restarts the stream.
    if (index != inputs_.devices[slot]) Reconfigure([&] { inputs_.devices[slot] = index; });
}

void KDWaveStream::SetOutputDevices(int slot, int index) {
    if (slot < 0 || slot >= kSlots) return;
    if (index < 0 || index >= static_cast<int>(outputs_.names.size())) index = 0;
    if (index != outputs_.devices[slot]) Reconfigure([&] { outputs_.devices[slot] = index; });
}

void KDWaveStream::SetInputDeviceChannels(int slot, int channels) {
    if (slot < 0 || slot >= kSlots || channels < 1) return;
    if (channels != inputs_.channels[slot]) Reconfigure([&] { inputs_.channels[slot] = channels; });
}

void KDWaveStream::SetOutputDeviceChannels(int slot, int channels) {
    if (slot < 0 || slot >= kSlots || channels < 1) return;
    if (channels != outputs_.channels[slot]) {
        Reconfigure([&] { outputs_.channels[slot] = channels; });
    }
}

void KDWaveStream::SetInputDeviceMask(int mask) {
    // Each bit of the mask enables the slot of the same number; a slot with a device but a clear
    // bit is not opened.
    if (mask != inputs_.mask) Reconfigure([&] { inputs_.mask = mask; });
}

void KDWaveStream::SetOutputDeviceMask(int mask) {
    if (mask != outputs_.mask) Reconfigure([&] { outputs_.mask = mask; });
}

void KDWaveStream::SetOnProcess(KDWaveProcessor* processor) {
    // Read once per cycle, so a cycle never sees the processor change half-way.
    processor_.store(processor);
}

// ---------------------------------------------------------------- errors

void KDWaveStream::Raise(KDAudioDirection direction, int code, const std::string& text) {
    if (direction == KDAudioDirection::Input) throw EWaveInError(code, text);
    throw EWaveOutError(code, text);
}

void KDWaveStream::Check(KDAudioDirection direction, KDAudioDevice& device, int code) {
    if (code == KDAudioOk) return;
    // The text is taken before Abort closes the device that produced the code.
    std::string text = device.ErrorText(code);
    Abort();
    Raise(direction, code, text);
}

// ---------------------------------------------------------------- semaphores

void KDWaveStream::Notice::BufferDone(KDWaveHeader&, std::uint32_t timeMs) noexcept {
    // The release store pairs with the acquire load in PlayTime. lastDone is null for inputs, so
    // only outputs record a time; each finished buffer adds one count to the semaphore.
    if (lastDone) lastDone->store(timeMs, std::memory_order_release);
    semaphore->s.release();
}

bool KDWaveStream::WaitAll(Side& side, int timeoutMs) {
    // All or none: a semaphore taken before a later one timed out is given back.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (int k = 0; k < side.count; ++k) {
        if (!side.semaphores[k].s.try_acquire_until(deadline)) {
            for (int j = 0; j < k; ++j) side.semaphores[j].s.release();
            return false;
        }
    }
    return true;
}

bool KDWaveStream::TryAll(Side& side) {
    for (int k = 0; k < side.count; ++k) {
        // The same all-or-none rule without waiting: it succeeds only when every device has
        // already finished a buffer.
        if (!side.semaphores[k].s.try_acquire()) {
            for (int j = 0; j < k; ++j) side.semaphores[j].s.release();
            return false;
        }
    }
    return true;
}

void KDWaveStream::ReleaseAll(Side& side) {
    // Also used to wake threads blocked in WaitAll, so that they see threadsRun_ cleared.
    for (int k = 0; k < side.count; ++k) side.semaphores[k].s.release();
}

void KDWaveStream::Drain(Side& side) {
    // Every semaphore is emptied, not only the first count, so counts left from an earlier run
    // cannot be taken for new completions.
    for (auto& semaphore : side.semaphores) {
        while (semaphore.s.try_acquire()) {
        }
    }
}

// ---------------------------------------------------------------- start and stop

void KDWaveStream::OpenOne(Side& side, KDAudioDirection direction, int slot) {
    // k is the open order. Notices, semaphores and opened devices are indexed by k; queues,
    // devices and channels are indexed by slot, which slotOf[k] links.
    const int k = side.count;
    side.queues[slot].Configure(side.bufferCount, side.bufferSize, side.channels[slot]);
    side.notices[k].semaphore = &side.semaphores[k];
    // Only outputs record the time a buffer finished, for PlayTime.
    side.notices[k].lastDone = direction == KDAudioDirection::Output ? &lastDone_[k] : nullptr;
    std::string error;
    std::unique_ptr<KDAudioDevice> device;
    // Each buffer holds bufferSize / 4 frames, at the slot's channel count.
    int code =
        system_.Open(direction, side.entries[side.devices[slot] - 1],
                     KDWaveFormat::pcm16(side.channels[slot], side.bufferSize / 4), side.notices[k],
                     device, error);
    if (code != KDAudioOk) {
        // Abort closes the devices opened so far before the error is raised.
        Abort();
        Raise(direction, code, error);
    }
    // count grows only after a successful open, so CloseSide never meets an empty entry.
    side.opened[k] = std::move(device);
    side.slotOf[k] = slot;
    ++side.count;
    if (direction == KDAudioDirection::Output) {
        // A device left at volume 0 by another program would make the stream seem dead.
        std::uint32_t volume = kFullVolume;
        // Volume is changed only when it was read successfully and is exactly 0; any other level
        // is left alone.
        if (side.opened[k]->GetVolume(volume) == KDAudioOk && volume == 0) {
            side.opened[k]->SetVolume(kFullVolume);
        }
    }
}

void KDWaveStream::PrepareBuffers(Side& side, KDAudioDirection direction) {
    for (int k = 0; k < side.count; ++k) {
        KDWaveBufferQueue& queue = side.queues[side.slotOf[k]];
        // Allocate keeps memory that already exists. Clear then makes the first queued buffers
        // silent.
        queue.Allocate();
        queue.Clear();
        for (int i = 0; i < queue.count(); ++i) {
            Check(direction, *side.opened[k], side.opened[k]->Prepare(queue.header(i)));
        }
    }
}

void KDWaveStream::StartStream() {
    if (running_) return;
    // Input buffers are made at least as large as output buffers, so one input buffer lasts at
    // least one output cycle in HandOffInput.
    if (outputs_.bufferSize > inputs_.bufferSize) inputs_.bufferSize = outputs_.bufferSize;
    Abort();  // closes anything a failed start left open
    // If any used device's backend runs the cycle itself, the whole stream goes that way and none
    // of the per-device setup below happens.
    if (KDAudioBackend* backend = CycleBackend()) {
        StartCycle(*backend);
        return;
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        // Interleave as the devices are numbered: input j, then output j.
        if (inputs_.devices[slot] != 0 && (inputs_.mask >> slot & 1)) {
            OpenOne(inputs_, KDAudioDirection::Input, slot);
        }
        if (outputs_.devices[slot] != 0 && (outputs_.mask >> slot & 1)) {
            OpenOne(outputs_, KDAudioDirection::Output, slot);
        }
    }
    for (int k = 0; k < outputs_.count; ++k) {
        // Outputs are paused before their buffers are queued, so nothing plays until the Restart
        // at the end.
        Check(KDAudioDirection::Output, *outputs_.opened[k], outputs_.opened[k]->Pause());
    }
    PrepareBuffers(inputs_, KDAudioDirection::Input);
    PrepareBuffers(outputs_, KDAudioDirection::Output);
    for (int k = 0; k < inputs_.count; ++k) {
        KDWaveBufferQueue& queue = inputs_.queues[inputs_.slotOf[k]];
        for (int i = 0; i < queue.count(); ++i) {
            // Every input buffer is handed to its device before recording starts, so each device
            // has somewhere to write.
            Check(KDAudioDirection::Input, *inputs_.opened[k],
                  inputs_.opened[k]->Queue(queue.header(i)));
        }
    }
    readPointers_.fill(nullptr);
    outputPointers_.fill(nullptr);
    for (int k = 0; k < outputs_.count; ++k) {
        // Before the first cycle, each output slot's pointer is its first buffer.
        outputPointers_[outputs_.slotOf[k]] = outputs_.queues[outputs_.slotOf[k]].samples(0);
    }
    running_ = true;
    threadsRun_.store(true);
    abandon_.store(false);
    lastResult_.store(KDAudioOk);
    inputStopped_.store(false);

    if (inputs_.count > 0) {
        inputThreadIndex_ = 0;
        inputBytesLeft_ = 0;
        // Stale counts are cleared before the thread starts waiting.
        Drain(inputs_);
        inputThread_ = std::thread([this] { InputThread(); });
        for (int k = 0; k < inputs_.count; ++k) {
            // Inputs start only after their thread exists, so their first completions are waited
            // on.
            Check(KDAudioDirection::Input, *inputs_.opened[k], inputs_.opened[k]->Start());
        }
    }

    current_ = 0;
    overloads_.store(0);
    underruns_.store(0);
    lateCycles_.store(0);
    // rampEnds_ decides whether the first output buffer fades in.
    rampInPending_.store(rampEnds_);
    rampOutRequested_.store(false);
    for (auto& sample : loadRing_) sample.store(0.0);
    loadIndex_ = 0;
    for (auto& t : lastDone_) t.store(kNeverDone);
    Drain(outputs_);
    // inFlight_ counts buffers queued to the devices. All bufferCount buffers are queued just
    // below.
    inFlight_ = outputs_.bufferCount;
    outputThread_ = std::thread([this] { OutputThread(); });
    for (int k = 0; k < outputs_.count; ++k) {
        KDWaveBufferQueue& queue = outputs_.queues[outputs_.slotOf[k]];
        for (int i = 0; i < queue.count(); ++i) {
            Check(KDAudioDirection::Output, *outputs_.opened[k],
                  outputs_.opened[k]->Queue(queue.header(i)));
        }
    }
    // Restarted together, so that all outputs begin at the same moment.
    for (int k = 0; k < outputs_.count; ++k) {
        Check(KDAudioDirection::Output, *outputs_.opened[k], outputs_.opened[k]->Restart());
    }
}

void KDWaveStream::StopStream() {
    if (!running_) {
        // Even when not running, Abort closes whatever a failed start may have left open.
        Abort();
        return;
    }
    if (cycle_.Open()) {
        StopCycle();
        return;
    }
    // While the user interface holds the processing lock, the output thread cannot run a fade-out
    // cycle, so the threads are told to end at once and the lock is released for them to do so.
    if (locked_.load()) {
        threadsRun_.store(false);
        UnlockProcessing();
    } else if (rampEnds_) {
        // The output thread fades the next buffer out and then stops by itself.
        rampOutRequested_.store(true);
    } else {
        threadsRun_.store(false);
    }
    if (outputThread_.joinable()) outputThread_.join();
    // Set again for the fading path, so the input thread ends too.
    threadsRun_.store(false);

    int code = KDAudioOk;
    std::string text;
    KDAudioDirection failing = KDAudioDirection::Input;
    if (inputs_.count > 0) {
        {
            // Reset runs under the processing lock so that it cannot interleave with the input
            // thread's queueing. ReleaseAll then wakes that thread, which finds threadsRun_ false
            // and returns.
            std::lock_guard lock(processing_);
            for (int k = 0; k < inputs_.count; ++k) {
                int result = inputs_.opened[k]->Reset();
                if (result != KDAudioOk && code == KDAudioOk) {
                    code = result;
                    text = inputs_.opened[k]->ErrorText(result);
                }
            }
        }
        ReleaseAll(inputs_);
        if (inputThread_.joinable()) inputThread_.join();
    }
    // Only the first error is kept. An input error takes precedence over an output error, and
    // failing names the side it came from.
    if (code == KDAudioOk) {
        code = CloseSide(inputs_, text);
    } else {
        std::string ignored;
        CloseSide(inputs_, ignored);
    }
    if (code == KDAudioOk) {
        code = CloseSide(outputs_, text);
        failing = KDAudioDirection::Output;
    } else {
        std::string ignored;
        CloseSide(outputs_, ignored);
    }
    running_ = false;
    // Devices are closed and running_ cleared before any error is raised.
    if (code != KDAudioOk) Raise(failing, code, text);
}

int KDWaveStream::CloseSide(Side& side, std::string& text) {
    int first = KDAudioOk;
    for (int k = 0; k < side.count; ++k) {
        KDAudioDevice& device = *side.opened[k];
        // Buffers a stalled device still holds come back first, so that closing can succeed.
        device.Reset();
        KDWaveBufferQueue& queue = side.queues[side.slotOf[k]];
        if (queue.allocated()) {
            // Headers are unprepared only when the buffers exist, since there are none before the
            // first Allocate.
            for (int i = 0; i < queue.count(); ++i) device.Unprepare(queue.header(i));
        }
        int result = device.Close();
        if (result != KDAudioOk && first == KDAudioOk) {
            first = result;
            text = device.ErrorText(result);
        }
        // The device object is destroyed even when Close failed.
        side.opened[k].reset();
    }
    side.count = 0;
    return first;
}

void KDWaveStream::Abort() {
    // Ends whatever runs and closes every device, reporting nothing: used before a start and
    // when a start fails half-way.
    threadsRun_.store(false);
    // abandon_ stops WaitForInFlight from waiting for queued buffers to play.
    abandon_.store(true);
    if (locked_.load()) UnlockProcessing();
    cycle_.Stop(false);
    // Wakes threads blocked in WaitAll so that the joins below can finish.
    ReleaseAll(inputs_);
    ReleaseAll(outputs_);
    if (outputThread_.joinable()) outputThread_.join();
    if (inputThread_.joinable()) inputThread_.join();
    std::string ignored;
    CloseSide(inputs_, ignored);
    CloseSide(outputs_, ignored);
    running_ = false;
}

// ---------------------------------------------------------------- user-interface services

void KDWaveStream::LockProcessing() {
    // locked_ makes a second LockProcessing return at once instead of locking again.
    if (locked_.load()) return;
    processing_.lock();
    locked_.store(true);
}

void KDWaveStream::UnlockProcessing() {
    if (!locked_.load()) return;
    locked_.store(false);
    processing_.unlock();
}

bool KDWaveStream::TakeOverloadFlag() {
    const bool cycleOverloaded = cycle_.TakeOverload();
    // The cycle's count is taken before the ||, so it is consumed even when overloads_ is
    // non-zero.
    return (overloads_.exchange(0) != 0) || cycleOverloaded;
}

double KDWaveStream::CpuLoad() const {
    if (const KDCycleDevice* device = cycle_.device()) return device->Load();
    double sum = 0.0;
    for (const auto& sample : loadRing_) sum += sample.load(std::memory_order_relaxed);
    // loadRing_ holds the last five cycle durations in 0.1 ms units. Their mean is divided by the
    // period in the same units, so 1.0 means processing took a whole period. Example: 512 frames
    // at a graph rate of 44100 is a period of 116.1 units.
    return sum / 5.0 / (OutputFrames() * 10000.0 / KDGraphRate);
}

// ---------------------------------------------------------------- the input thread

void KDWaveStream::InputThread() {
    KDRealtimeThread::RaiseCurrent();
    // Two input periods, so a thread with no completions still rechecks threadsRun_ regularly.
    const int timeout = 2 * InputPeriodMs();
    for (;;) {
        bool signalled = WaitAll(inputs_, timeout);
        if (!threadsRun_.load()) return;
        if (!signalled) continue;
        // The lock keeps the copy into latest() from racing HandOffInput's copy out of it.
        std::lock_guard lock(processing_);
        // Checked again because StopStream may have ended the run while this thread waited for the
        // lock.
        if (!threadsRun_.load()) return;
        bool failedQueue = false;
        for (int k = 0; k < inputs_.count; ++k) {
            KDWaveBufferQueue& queue = inputs_.queues[inputs_.slotOf[k]];
            // Kept before the buffer goes back to the device, which may refill it at once.
            std::memcpy(queue.latest(), queue.samples(inputThreadIndex_), queue.bufferBytes());
            int result = inputs_.opened[k]->Queue(queue.header(inputThreadIndex_));
            if (result != KDAudioOk) {
                lastResult_.store(result);
                failedQueue = true;
            }
        }
        if (failedQueue) {
            // A device that takes no more buffers has gone: the input side stops and the
            // outputs go on with silent inputs.
            for (int k = 0; k < inputs_.count; ++k) inputs_.queues[inputs_.slotOf[k]].Clear();
            inputStopped_.store(true);
            return;
        }
        // Every input device is given its buffers in the same order, so one index serves them all.
        inputThreadIndex_ = (inputThreadIndex_ + 1) % inputs_.bufferCount;
    }
}

// ---------------------------------------------------------------- the output thread

std::uint32_t KDWaveStream::PlayTime(int ready) const {
    std::uint32_t first = kNeverDone;
    bool any = false;
    for (int k = 0; k < outputs_.count; ++k) {
        // The earliest finish time among the outputs, so playTime follows the device that is
        // furthest behind.
        std::uint32_t t = lastDone_[k].load(std::memory_order_acquire);
        if (!any || earlier(t, first)) first = t;
        any = true;
    }
    // Example: 4 buffers, none extra ready, 10 ms periods: the buffer being filled plays (4 − 0 −
    // 1) × 10 = 30 ms after the last one finished.
    return first +
           static_cast<std::uint32_t>((outputs_.bufferCount - ready - 1) * OutputPeriodMs());
}

void KDWaveStream::RecoverUnderrun(int ready) {
    // Every queued buffer has played: refill the queue with the newest buffer, so the device
    // repeats a little sound instead of falling silent or clicking.
    overloads_.fetch_add(1);
    underruns_.fetch_add(1, std::memory_order_relaxed);
    const int count = outputs_.bufferCount;
    // The buffer filled last, wrapping from 0 to count − 1.
    const int previous = current_ == 0 ? count - 1 : current_ - 1;
    for (int r = 0; r < ready; ++r) {
        for (int k = 0; k < outputs_.count; ++k) {
            KDWaveBufferQueue& queue = outputs_.queues[outputs_.slotOf[k]];
            // The same newest buffer is copied into every refilled slot of the ring.
            std::memcpy(queue.samples(current_), queue.samples(previous), queue.bufferBytes());
            int result = outputs_.opened[k]->Queue(queue.header(current_));
            if (result != KDAudioOk) lastResult_.store(result);
        }
        current_ = (current_ + 1) % count;
    }
    // The refilled buffers are counted as queued again.
    inFlight_ += ready;
}

void KDWaveStream::HandOffInput() {
    // The newest filled buffer of every input feeds the next InputBufferSize ÷ OutputBufferSize
    // cycles. A new one is taken once too little is left for a whole cycle.
    if (inputs_.count == 0 || inputBytesLeft_ >= outputs_.bufferSize) return;
    // The input thread keeps it in `latest` under this same lock; the copy read from here on is
    // the output thread's alone.
    for (int k = 0; k < inputs_.count; ++k) {
        KDWaveBufferQueue& queue = inputs_.queues[inputs_.slotOf[k]];
        std::memcpy(queue.reading(), queue.latest(), queue.bufferBytes());
        readPointers_[inputs_.slotOf[k]] = queue.reading();
    }
    inputBytesLeft_ = inputs_.bufferSize;
}

void KDWaveStream::Ramp(bool fadeOut) {
    const int frames = OutputFrames();
    // The ramp is at most kRampFrames long, or the whole buffer when that is shorter.
    const int length = std::min(kRampFrames, frames);
    for (int k = 0; k < outputs_.count; ++k) {
        const int slot = outputs_.slotOf[k];
        const int channels = outputs_.queues[slot].channels();
        std::int16_t* samples = outputs_.queues[slot].samples(current_);
        // A fade-out covers the last length frames of the buffer.
        if (fadeOut) samples += static_cast<std::size_t>(frames - length) * channels;
        for (int f = 0; f < length; ++f) {
            const int gain = fadeOut ? length - f : f;
            for (int c = 0; c < channels; ++c) {
                std::int16_t& s = samples[f * channels + c];
                // The gain is integer: a fade-in runs from 0 up to (length − 1)/length, and a
                // fade-out from 1 down to 1/length.
                s = static_cast<std::int16_t>(s * gain / length);
            }
        }
    }
}

void KDWaveStream::QueueCurrentOutputs() {
    for (int k = 0; k < outputs_.count; ++k) {
        KDWaveBufferQueue& queue = outputs_.queues[outputs_.slotOf[k]];
        int result = outputs_.opened[k]->Queue(queue.header(current_));
        if (result != KDAudioOk) lastResult_.store(result);
    }
}

void KDWaveStream::WaitForInFlight() {
    // Every buffer already queued plays before the devices close. A device that stops giving
    // notices (gone, stalled) is not waited for any longer.
    const int timeout = 2 * OutputPeriodMs() + 100;
    while (inFlight_ > 0 && !abandon_.load()) {
        // Each successful wait means every output device finished one buffer.
        if (!WaitAll(outputs_, timeout)) break;
        --inFlight_;
    }
}

void KDWaveStream::OutputThread() {
    bool raised = KDRealtimeThread::RaiseCurrent();
    bool lowered = false;
    const int frames = OutputFrames();
    const int count = outputs_.bufferCount;
    const int timeout = 2 * OutputPeriodMs();
    // Example: 512 frames at a graph rate of 44100 give 116.1 units.
    const double periodUnits = frames * 10000.0 / KDGraphRate;  // the period in 0.1 ms
    // Clock counts per 0.1 ms, which turns counter differences into the load ring's units.
    const double counterPerUnit = static_cast<double>(clock_.CounterFrequency()) / 10000.0;
    for (;;) {
        // With no output device there is nothing to wait on and nothing to pace the cycle: a
        // wait on no devices fails, which ends the loop at once.
        if (outputs_.count == 0) break;
        if (!WaitAll(outputs_, timeout)) {
            // No device finished a buffer for two periods. A stop that waits for the fade-out
            // would wait for ever on a stalled device, so it ends the loop as well.
            if (!threadsRun_.load() || rampOutRequested_.load()) break;
            continue;
        }
        // Each device finished one buffer.
        --inFlight_;
        if (!threadsRun_.load()) break;

        std::unique_lock lock(processing_);
        // Only the other buffers of the ring can have finished meanwhile.
        int ready = 0;
        // ready counts extra completions, at most count − 1. Reaching count − 1 means every queued
        // buffer has played.
        while (ready < count - 1 && TryAll(outputs_)) {
            --inFlight_;
            ++ready;
        }
        if (ready == count - 1) {
            RecoverUnderrun(ready);
            ready = 0;
        } else {
            // Extra completions are given back so that later iterations handle them, one per
            // cycle.
            for (int r = 0; r < ready; ++r) ReleaseAll(outputs_);
            inFlight_ += ready;
        }
        const std::uint32_t playTime = PlayTime(ready);
        // The input hand-off happens under the same lock the input thread uses for latest().
        HandOffInput();
        const std::int64_t start = clock_.Counter();

        // Read once, so the fade and the loop's exit below act on the same value.
        const bool rampingOut = rampOutRequested_.load();
        for (int k = 0; k < outputs_.count; ++k) {
            const int slot = outputs_.slotOf[k];
            outputPointers_[slot] = outputs_.queues[slot].samples(current_);
        }
        if (KDWaveProcessor* processor = processor_.load()) {
            processor->OnProcess(*this, readPointers_.data(), playTime, frames,
                                 outputPointers_.data());
            for (int k = 0; k < inputs_.count; ++k) {
                const int slot = inputs_.slotOf[k];
                // Each input's read pointer advances by one cycle's frames, at that input's
                // channel stride.
                readPointers_[slot] += static_cast<std::size_t>(frames) * inputs_.channels[slot];
            }
            if (rampingOut) {
                Ramp(true);
            } else if (rampInPending_.exchange(false)) {
                Ramp(false);
            }
        } else {
            // With no processor every output plays silence, and no ramp is applied.
            for (int k = 0; k < outputs_.count; ++k) {
                KDWaveBufferQueue& queue = outputs_.queues[outputs_.slotOf[k]];
                std::memset(queue.samples(current_), 0, queue.bufferBytes());
            }
        }
        QueueCurrentOutputs();
        // One output buffer's worth of the input copy has been used.
        if (inputs_.count > 0) inputBytesLeft_ -= outputs_.bufferSize;
        ++inFlight_;
        current_ = (current_ + 1) % count;

        loadRing_[loadIndex_].store(static_cast<double>(clock_.Counter() - start) / counterPerUnit,
                                    std::memory_order_relaxed);
        // A cycle that took longer than its period counts as late.
        if (loadRing_[loadIndex_].load(std::memory_order_relaxed) > periodUnits) {
            lateCycles_.fetch_add(1, std::memory_order_relaxed);
        }
        loadIndex_ = (loadIndex_ + 1) % 5;
        // The faded buffer is queued; the thread stops, and WaitForInFlight below lets the queued
        // buffers play out.
        if (rampingOut) {
            threadsRun_.store(false);
            break;
        }
        double load = 0.0;
        for (const auto& sample : loadRing_) load += sample.load(std::memory_order_relaxed);
        load = load / 5.0 / periodUnits;
        // The mean load over five cycles is above one period. The lock is released before sleeping
        // so that the user interface can take it.
        if (load > 1.0) {
            overloads_.fetch_add(1);
            lock.unlock();
            if (!overdrive_.load() && raised && !lowered) {
                // Let the user interface breathe while the machine cannot keep up.
                KDRealtimeThread::LowerCurrent();
                lowered = true;
            }
            // frames × 25 / KDGraphRate is one fortieth of the period in milliseconds, rounded
            // down by integer division.
            std::this_thread::sleep_for(std::chrono::milliseconds(frames * 25 / KDGraphRate));
        } else {
            lock.unlock();
            // Real-time priority returns once the load falls back to one period or less.
            if (lowered) {
                raised = KDRealtimeThread::RaiseCurrent();
                lowered = false;
            }
        }
    }
    WaitForInFlight();
}

// ---------------------------------------------------------------- devices that run the cycle

KDAudioBackend* KDWaveStream::CycleBackend() const {
    auto usedBackend = [](const Side& side, int slot) -> KDAudioBackend* {
        // A slot is in use only when it has a device and its mask bit is set.
        if (side.devices[slot] == 0 || !(side.mask >> slot & 1)) return nullptr;
        return side.entries[side.devices[slot] - 1].backend;
    };
    for (int slot = 0; slot < kSlots; ++slot) {
        // At each slot the output is checked before the input; the first backend that runs the
        // cycle is chosen.
        for (const Side* side : {&outputs_, &inputs_}) {
            KDAudioBackend* backend = usedBackend(*side, slot);
            if (backend && backend->RunsCycle()) return backend;
        }
    }
    return nullptr;
}

void KDWaveStream::StartCycle(KDAudioBackend& backend) {
    // One device for everything: every used slot of both sides must be that device.
    int outSlot = -1, inSlot = -1, outDevice = 0, inDevice = 0;
    bool alone = true;
    // take keeps the last used slot of a side. alone becomes false on a second used slot of the
    // same side, or on a device from another backend. Example: a cycle output at slot 0 and a
    // different input device at slot 1 fail.
    auto take = [&](const Side& side, int& slot, int& device) {
        for (int s = 0; s < kSlots; ++s) {
            if (side.devices[s] == 0 || !(side.mask >> s & 1)) continue;
            const KDAudioSystem::Entry& entry = side.entries[side.devices[s] - 1];
            if (slot >= 0 || entry.backend != &backend) alone = false;
            slot = s;
            device = side.devices[s];
        }
    };
    take(outputs_, outSlot, outDevice);
    take(inputs_, inSlot, inDevice);
    if (!alone) {
        Raise(KDAudioDirection::Output, KDAudioErrAllocated,
              KDAudioComposeError(KDAudioErrAllocated,
                                  "JACK cannot share a start with other devices: choose JACK or "
                                  "(None) for every input and output"));
    }
    (void)outDevice, (void)inDevice;
    std::string error;
    const int code = cycle_.Open(backend, clock_, outSlot,
                                 outSlot >= 0 ? outputs_.channels[outSlot] : 0, inSlot,
                                 inSlot >= 0 ? inputs_.channels[inSlot] : 0, rampEnds_, error);
    if (code != KDAudioOk) Raise(outSlot >= 0 ? KDAudioDirection::Output : KDAudioDirection::Input,
                                 code, error);
    lastResult_.store(KDAudioOk);
    overloads_.store(0);
    running_ = true;
}

void KDWaveStream::StopCycle() {
    // No fade while the user interface holds the lock, since then the fade would be waited for in
    // vain.
    const bool fadeOut = rampEnds_ && !locked_.load();
    if (locked_.load()) UnlockProcessing();
    const std::string failure = cycle_.Stop(fadeOut);
    running_ = false;
    if (!failure.empty()) Raise(KDAudioDirection::Output, KDAudioErrDeviceLost, failure);
}

bool KDWaveStream::DeviceFailed() const {
    if (const KDCycleDevice* device = cycle_.device()) return device->Failed();
    // Only a running stream reports a failure recorded by its threads.
    return running_ && lastResult_.load() != KDAudioOk;
}

std::string KDWaveStream::FailureText() const {
    if (const KDCycleDevice* device = cycle_.device()) return device->FailureText();
    const int code = lastResult_.load();
    if (code == KDAudioOk) return {};
    // The text comes from the first open output device, otherwise the first input, otherwise the
    // generic text for the code.
    for (const Side* side : {&outputs_, &inputs_}) {
        if (side->count > 0) return side->opened[0]->ErrorText(code);
    }
    return KDAudioErrorText(code);
}

int KDWaveStream::Xruns() const {
    if (const KDCycleDevice* device = cycle_.device()) return device->Xruns();
    // The stream's own underruns, and those of the devices behind it (a sound server that ran
    // dry while the stream kept its queue full).
    int xruns = underruns_.load(std::memory_order_relaxed);
    for (const Side* side : {&outputs_, &inputs_}) {
        for (int k = 0; k < side->count; ++k) xruns += side->opened[k]->Xruns();
    }
    return xruns;
}

int KDWaveStream::LateCycles() const {
    if (const KDCycleDevice* device = cycle_.device()) return device->LateCallbacks();
    return lateCycles_.load(std::memory_order_relaxed);
}

double KDWaveStream::OutputLatencyMs() const {
    if (const KDCycleDevice* device = cycle_.device()) return device->OutputLatencyMs();
    const double extra = outputs_.count > 0 ? outputs_.opened[0]->ExtraLatencyMs() : 0.0;
    // Example: 4 buffers of 512 frames at a graph rate of 44100 are about 46.4 ms, plus what the
    // first output device adds.
    return outputs_.bufferCount * OutputFrames() * 1000.0 / KDGraphRate + extra;
}

double KDWaveStream::ReactionMs() const {
    double period = OutputFrames() * 1000.0 / KDGraphRate;
    if (const KDCycleDevice* device = cycle_.device()) {
        period =
            device->SampleRate() > 0 ? device->PeriodFrames() * 1000.0 / device->SampleRate() : 0.0;
    }
    return OutputLatencyMs() + period;
}

double KDWaveStream::InputLatencyMs() const {
    if (const KDCycleDevice* device = cycle_.device()) return device->InputLatencyMs();
    if (inputs_.count == 0) return 0.0;
    // The input queue's buffers, and what the device itself holds.
    const double extra = inputs_.opened[0]->ExtraLatencyMs();
    // bufferSize / 4 frames per input buffer, for every buffer in the queue, plus what the first
    // input device adds.
    return inputs_.bufferCount * (inputs_.bufferSize / 4) * 1000.0 / KDGraphRate + extra;
}

int KDWaveStream::DeviceRate() const {
    if (const KDCycleDevice* device = cycle_.device()) return device->SampleRate();
    return outputs_.count > 0 ? outputs_.opened[0]->Rate() : KDGraphRate;
}
