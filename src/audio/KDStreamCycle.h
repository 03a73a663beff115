// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "audio/KDWaveProcessor.h"
#include "platform/audio/KDAudioBackend.h"
#include "platform/audio/KDCycleDevice.h"

// The wave stream's side for a device that runs the cycle itself (JACK): it opens the one cycle
// device for the stream's input and output slot, hands each 256-frame block to the processor on
// the device's thread, fades the first block in and the last one out, and reports what the
// device counts (xruns, late callbacks, latency).
//
// Open and Stop run on the user-interface thread; RunBlock on the device's real-time thread.
class KDStreamCycle : public KDCycleClient {
public:
    static constexpr int kSlots = KDWaveProcessor::kSlots;

    KDStreamCycle(KDWaveStream& stream, const std::atomic<KDWaveProcessor*>& processor);
    ~KDStreamCycle() override;

    // Opens the device; on failure returns the code with the backend's text in `error`.
    // A slot of −1 means none in that direction.
    int Open(KDAudioBackend& backend, const KDWaveClock& clock, int outSlot, int outChannels,
             int inSlot, int inChannels, bool rampIn, std::string& error);
    // Fades out (when asked and the device still plays), closes, and returns the device's
    // failure text, empty when it ran to the end without one.
    std::string Stop(bool fadeOut);

    bool Open() const { return device_ != nullptr; }
    const KDCycleDevice* device() const { return device_.get(); }
    // True when the device reported an xrun or a late callback since the last call.
    bool TakeOverload();

    void RunBlock(const float* in, float* out, std::uint32_t playTime,
                  const KDBlockFrame& frame) noexcept override;
    // The device's thread, inside RunBlock: where the block runs on the device's frame clock.
    const KDBlockFrame& BlockFrame() const { return frame_; }

private:
    void Ramp(float* out, bool fadeOut) const;

    KDWaveStream& stream_;
    const std::atomic<KDWaveProcessor*>& processor_;
    std::unique_ptr<KDCycleDevice> device_;
    std::array<const float*, kSlots> inputs_{};
    std::array<float*, kSlots> outputs_{};
    int outSlot_ = -1;
    int inSlot_ = -1;
    int outChannels_ = 0;
    KDBlockFrame frame_;  // the block being run's (device thread)
    std::atomic<bool> rampInPending_{false};
    std::atomic<bool> rampOutRequested_{false};
    std::atomic<bool> silent_{false};  // the fade-out has played: only silence follows
    std::atomic<int> overloadsSeen_{0};
};
