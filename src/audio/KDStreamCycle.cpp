// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/KDStreamCycle.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/audio/KDAudioError.h"
#include "signal/SGConstants.h"

namespace {
// The fixed number of frames in every block RunBlock handles; it sets both how much output is
// cleared and how long a fade-in or fade-out lasts.
constexpr int kBlock = KDCycleClient::kBlockFrames;
}

// The devices see the graph's figures under their own names, the platform sitting below the
// signal layer; here, where the two meet, they must agree.
static_assert(KDCycleClient::kBlockFrames == SGBlockSize);
static_assert(KDCycleClient::kRate == SGSampleRate);

KDStreamCycle::KDStreamCycle(KDWaveStream& stream, const std::atomic<KDWaveProcessor*>& processor)
    : stream_(stream), processor_(processor) {}

KDStreamCycle::~KDStreamCycle() { Stop(false); }

int KDStreamCycle::Open(KDAudioBackend& backend, const KDWaveClock& clock, int outSlot,
                        int outChannels, int inSlot, int inChannels, bool rampIn,
                        std::string& error) {
    // Any device still open is closed without a fade first, so a second Open replaces the device
    // rather than adding another.
    Stop(false);
    inputs_.fill(nullptr);
    outputs_.fill(nullptr);
    outSlot_ = outSlot;
    inSlot_ = inSlot;
    // With no output slot the channel count is 0, which also makes Ramp touch no samples.
    outChannels_ = outSlot >= 0 ? outChannels : 0;
    // The flags are reset here because a previous Stop leaves silent_ true, which would otherwise
    // mute every block of the new device.
    rampInPending_.store(rampIn);
    rampOutRequested_.store(false);
    silent_.store(false);
    overloadsSeen_.store(0);
    return backend.OpenCycle(outChannels_, inSlot >= 0 ? inChannels : 0, *this, clock, device_,
                             error);
}

std::string KDStreamCycle::Stop(bool fadeOut) {
    if (!device_) return {};
    if (fadeOut && !device_->Failed()) {
        // The next block fades out; a server that stalls is not waited for long.
        rampOutRequested_.store(true);
        // Example: 256 frames at 48000 Hz give a period of about 5.33 ms, so the wait is
        // int(10.67) + 200 = 210 ms. The max with 1 keeps a rate reported as 0 from dividing by
        // zero.
        const double periodMs = 1000.0 * device_->PeriodFrames() / std::max(device_->SampleRate(), 1);
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(static_cast<int>(2 * periodMs) + 200);
        // Polls every 2 ms until RunBlock has played the faded block and set silent_, the device
        // fails, or the time runs out.
        while (!silent_.load() && !device_->Failed() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    device_->Close();
    // The failure text is read before reset because reset destroys the device.
    std::string failure = device_->FailureText();
    device_.reset();
    frame_ = KDBlockFrame{};
    return failure;
}

bool KDStreamCycle::TakeOverload() {
    if (!device_) return false;
    const int total = device_->Xruns() + device_->LateCallbacks();
    // exchange stores the new total and returns the old one. Example: 3 seen and 5 now gives true;
    // a second call while the total is still 5 gives false.
    return overloadsSeen_.exchange(total) != total;
}

void KDStreamCycle::RunBlock(const float* in, float* out, std::uint32_t playTime,
                             const KDBlockFrame& frame) noexcept {
    frame_ = frame;
    // The output is cleared before the silent_ test, so every block after the fade-out is silence.
    // The max with 1 still clears kBlock samples when there are no output channels.
    std::fill_n(out, static_cast<std::size_t>(kBlock) * std::max(outChannels_, 1), 0.0f);
    if (silent_.load(std::memory_order_relaxed)) return;
    // The pointers are written on every block because the device hands over its buffers anew on
    // each call.
    if (inSlot_ >= 0) inputs_[inSlot_] = in;
    if (outSlot_ >= 0) outputs_[outSlot_] = out;
    if (KDWaveProcessor* processor = processor_.load()) {
        processor->OnProcessFloat(stream_, inputs_.data(), playTime, kBlock, outputs_.data());
    }
    // A fade-out takes precedence over a pending fade-in. silent_ is set only after the faded
    // block is written, which is what Stop waits for.
    if (rampOutRequested_.load(std::memory_order_relaxed)) {
        Ramp(out, true);
        silent_.store(true);
    } else if (rampInPending_.load(std::memory_order_relaxed)) {
        Ramp(out, false);
        rampInPending_.store(false);
    }
}

void KDStreamCycle::Ramp(float* out, bool fadeOut) const {
    const int channels = outChannels_;
    for (int f = 0; f < kBlock; ++f) {
        // Fade-in gain runs 0, 1/256, … 255/256 over the block. Fade-out gain runs 256/256 down to
        // 1/256.
        const float gain = static_cast<float>(fadeOut ? kBlock - f : f) / kBlock;
        for (int c = 0; c < channels; ++c) out[f * channels + c] *= gain;
    }
}
