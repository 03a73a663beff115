// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "audio/KDStreamCycle.h"
#include "audio/KDWaveBufferQueue.h"
#include "audio/KDWaveProcessor.h"
#include "platform/audio/KDAudioDevice.h"
#include "platform/audio/KDAudioSystem.h"
#include "platform/audio/KDGraphRate.h"

// Streams 16-bit PCM at 44100 Hz to up to eight output devices and from up to eight input
// devices at once. One time-critical output thread calls the processor once per output buffer
// period; a second thread keeps the input devices supplied with buffers. The stream recovers
// from underruns, fades the first and last buffer in and out, estimates when each buffer will
// sound, and measures its processing load.
//
// A device whose backend runs the cycle itself (JACK) is not driven this way: the stream opens it
// as one cycle device for its input and output slot and the processor's OnProcessFloat runs in
// the device's callback, one 256-frame block at a time (see KDStreamCycle). Such a device plays
// alone: it cannot share a start with other devices.
//
// Start, stop and every setter belong to one thread (the user interface); device failures
// raise EWaveInError or EWaveOutError with the device's own text.
class KDWaveStream {
public:
    static constexpr int kSlots = KDWaveProcessor::kSlots;
    static constexpr int kRampFrames = 256;
    static constexpr int kMaxBufferSize = 1 << 20;  // bytes; keeps a damaged setting harmless

    explicit KDWaveStream(KDAudioSystem& system = KDAudioSystem::Default());
    ~KDWaveStream();
    KDWaveStream(const KDWaveStream&) = delete;
    KDWaveStream& operator=(const KDWaveStream&) = delete;

    // --- device lists, built when the stream is created. Entry 0 is "(None)".
    const std::vector<std::string>& InputDeviceNames() const { return inputs_.names; }
    const std::vector<std::string>& OutputDeviceNames() const { return outputs_.names; }
    int InputDeviceChannelCount(int index) const;
    int OutputDeviceChannelCount(int index) const;
    // The device's position in the system's list, −1 for "(None)".
    int InputDeviceId(int index) const;
    int OutputDeviceId(int index) const;

    // --- configuration
    int InputBufferCount() const { return inputs_.bufferCount; }
    int InputBufferSize() const { return inputs_.bufferSize; }
    int OutputBufferCount() const { return outputs_.bufferCount; }
    int OutputBufferSize() const { return outputs_.bufferSize; }
    void SetInputBufferCount(int count);
    void SetInputBufferSize(int size);
    void SetOutputBufferCount(int count);
    void SetOutputBufferSize(int size);

    int InputDevices(int slot) const { return inputs_.devices[slot]; }
    int InputDeviceChannels(int slot) const { return inputs_.channels[slot]; }
    int InputDeviceMask() const { return inputs_.mask; }
    int OutputDevices(int slot) const { return outputs_.devices[slot]; }
    int OutputDeviceChannels(int slot) const { return outputs_.channels[slot]; }
    int OutputDeviceMask() const { return outputs_.mask; }
    void SetInputDevices(int slot, int index);
    void SetInputDeviceChannels(int slot, int channels);
    void SetInputDeviceMask(int mask);
    void SetOutputDevices(int slot, int index);
    void SetOutputDeviceChannels(int slot, int channels);
    void SetOutputDeviceMask(int mask);

    bool RampEnds() const { return rampEnds_; }
    void SetRampEnds(bool on) { rampEnds_ = on; }
    bool Overdrive() const { return overdrive_.load(); }
    void SetOverdrive(bool on) { overdrive_ = on; }

    // Installed before or while running; null fills the outputs with silence.
    void SetOnProcess(KDWaveProcessor* processor);

    // --- running
    void StartStream();
    void StopStream();
    bool Running() const { return running_; }

    // Holds off the output thread (and the input thread's re-queueing). Does not nest: a second
    // call while locked does nothing. Unlock from the thread that locked.
    void LockProcessing();
    void UnlockProcessing();
    bool Locked() const { return locked_.load(); }

    // Holds off processing for a scope, unless the caller holds it off already (and then
    // leaves it held off at the end).
    class ProcessingHold {
    public:
        explicit ProcessingHold(KDWaveStream& stream)
            : stream_(stream), lockedHere_(!stream.Locked()) {
            if (lockedHere_) stream_.LockProcessing();
        }
        ~ProcessingHold() {
            if (lockedHere_) stream_.UnlockProcessing();
        }
        ProcessingHold(const ProcessingHold&) = delete;
        ProcessingHold& operator=(const ProcessingHold&) = delete;

    private:
        KDWaveStream& stream_;
        const bool lockedHere_;
    };

    // True when an underrun or an overloaded cycle happened since the last call.
    bool TakeOverloadFlag();
    // Processing time over the last five cycles as a fraction of the output buffer period.
    double CpuLoad() const;
    // Underruns and overloaded cycles not yet taken by TakeOverloadFlag.
    int PendingOverloads() const { return overloads_.load(); }
    // The last result of queuing on the stream's threads (0 = fine).
    int LastResult() const { return lastResult_.load(); }
    // True once the input side stopped because a device would take no more buffers.
    bool InputStopped() const { return inputStopped_.load(); }

    // The clock of play times and load measurement (the engine compares snapshot times with it).
    const KDWaveClock& Clock() const { return clock_; }

    // --- what the running device reports (the status bar, the headless player)
    // True while a device that runs the cycle itself (JACK) is open.
    bool RunsCycle() const { return cycle_.Open(); }
    // True once an open device has failed (server gone, hardware removed); FailureText says how.
    bool DeviceFailed() const;
    std::string FailureText() const;
    // Underruns of the stream and of its devices, or the server's xruns.
    int Xruns() const;
    // Cycles whose processing took longer than their period.
    int LateCycles() const;
    // From a buffer being computed to its first frame sounding, in milliseconds.
    double OutputLatencyMs() const;
    // From a frame arriving at the input device to the block that reads it, in milliseconds;
    // 0 with no input open.
    double InputLatencyMs() const;
    // The rate the output device runs at; the graph always runs at 44100 Hz.
    int DeviceRate() const;
    // How late the earliest audio that can still answer an outside event is heard, at most:
    // the event may wait up to one period (a device buffer, or the server's cycle) for the
    // next buffer to be computed, which then sounds after the output latency. Any thread.
    double ReactionMs() const;
    // Audio thread, inside a block of a device that runs the cycle itself: where the block will
    // be played on the device's frame clock (not known for queued devices, nor for a server at
    // another rate than the graph's).
    const KDBlockFrame& BlockFrame() const { return cycle_.BlockFrame(); }

    int OutputFrames() const { return outputs_.bufferSize / 4; }
    int InputPeriodMs() const { return PeriodMs(inputs_.bufferSize); }
    int OutputPeriodMs() const { return PeriodMs(outputs_.bufferSize); }

private:
    struct Semaphore {
        std::counting_semaphore<> s{0};
    };
    // Completion notices of one opened device.
    struct Notice : KDAudioDeviceClient {
        Semaphore* semaphore = nullptr;
        std::atomic<std::uint32_t>* lastDone = nullptr;
        void BufferDone(KDWaveHeader&, std::uint32_t timeMs) noexcept override;
    };
    // Everything that exists once per direction.
    struct Side {
        std::vector<std::string> names;
        std::vector<KDAudioSystem::Entry> entries;  // entries[i] for names[i + 1]
        std::vector<int> ids;
        int bufferCount = 4;
        int bufferSize = 16384;
        std::array<int, kSlots> devices{};
        std::array<int, kSlots> channels{2, 2, 2, 2, 2, 2, 2, 2};
        int mask = -1;
        std::array<KDWaveBufferQueue, kSlots> queues;
        // Opened devices in slot order: opened[k] serves slot slotOf[k].
        std::array<std::unique_ptr<KDAudioDevice>, kSlots> opened;
        std::array<int, kSlots> slotOf{};
        std::array<Semaphore, kSlots> semaphores;
        std::array<Notice, kSlots> notices;
        int count = 0;
    };

    static int PeriodMs(int size) { return size / 4 * 1000 / KDGraphRate + 1; }
    static int LimitCount(int count);
    static int LimitSize(int size);
    void BuildList(Side& side, KDAudioDirection direction);
    template <typename Change>
    void Reconfigure(Change change);

    void OpenOne(Side& side, KDAudioDirection direction, int slot);
    void PrepareBuffers(Side& side, KDAudioDirection direction);
    void Abort();
    int CloseSide(Side& side, std::string& text);
    [[noreturn]] void Raise(KDAudioDirection direction, int code, const std::string& text);
    void Check(KDAudioDirection direction, KDAudioDevice& device, int code);

    static bool WaitAll(Side& side, int timeoutMs);
    static bool TryAll(Side& side);
    static void ReleaseAll(Side& side);
    static void Drain(Side& side);

    KDAudioBackend* CycleBackend() const;
    void StartCycle(KDAudioBackend& backend);
    void StopCycle();

    void OutputThread();
    void InputThread();
    void RecoverUnderrun(int ready);
    void HandOffInput();
    void Ramp(bool fadeOut);
    void QueueCurrentOutputs();
    void WaitForInFlight();
    std::uint32_t PlayTime(int ready) const;

    KDAudioSystem& system_;
    const KDWaveClock& clock_;
    Side inputs_;
    Side outputs_;
    bool rampEnds_ = true;
    std::atomic<bool> overdrive_{true};
    std::atomic<KDWaveProcessor*> processor_{nullptr};

    bool running_ = false;
    std::atomic<bool> locked_{false};
    std::mutex processing_;
    std::atomic<bool> threadsRun_{false};
    std::atomic<bool> abandon_{false};  // the output thread need not wait for its buffers
    std::thread outputThread_;
    std::thread inputThread_;

    // Output thread state.
    int current_ = 0;
    int inFlight_ = 0;
    std::array<std::atomic<std::uint32_t>, kSlots> lastDone_{};
    std::array<std::int16_t*, kSlots> outputPointers_{};
    std::atomic<bool> rampInPending_{false};
    std::atomic<bool> rampOutRequested_{false};
    std::array<std::atomic<double>, 5> loadRing_{};
    int loadIndex_ = 0;

    // Input state.
    int inputThreadIndex_ = 0;
    int inputBytesLeft_ = 0;
    std::array<const std::int16_t*, kSlots> readPointers_{};
    std::atomic<bool> inputStopped_{false};

    std::atomic<int> overloads_{0};
    std::atomic<int> lastResult_{0};
    std::atomic<int> underruns_{0};
    std::atomic<int> lateCycles_{0};

    KDStreamCycle cycle_{*this, processor_};
};
