// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/KDPeriodAdapter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int kBlock = KDCycleClient::kBlockFrames;
constexpr double kGraphRate = KDCycleClient::kRate;

}  // namespace

KDPeriodAdapter::KDPeriodAdapter(int outputChannels, int inputChannels, int deviceRate,
                                 KDCycleClient& client)
    : outChannels_(std::max(outputChannels, 0)),
      inChannels_(std::max(inputChannels, 0)),
      rate_(std::max(deviceRate, 1)),
      client_(client) {
    const bool converting = rate_ != static_cast<int>(kGraphRate);
    const double ratio = rate_ / kGraphRate;
    int convertedRoom = kBlock;
    if (converting && outChannels_ > 0) {
        toDevice_ = std::make_unique<KDRateConverter>(kGraphRate, rate_, outChannels_, kBlock);
        if (!toDevice_->ok()) error_ = toDevice_->error();
        convertedRoom = std::max(convertedRoom, toDevice_->maxOutputFrames());
    }
    if (converting && inChannels_ > 0) {
        fromDevice_ = std::make_unique<KDRateConverter>(rate_, kGraphRate, inChannels_, kMaxChunk);
        if (!fromDevice_->ok()) error_ = fromDevice_->error();
        convertedRoom = std::max(convertedRoom, fromDevice_->maxOutputFrames());
    }
    // One block of silence ahead, so the first block finds its input complete. Converters give
    // their output unevenly: the input's may hold back up to about its delay, and the output's
    // makes the graph run up to about its delay's worth of blocks early; twice both, rounded up
    // to blocks, is silence enough that no block ever finds its input short (a block that did
    // would hear silence in place of frames that were on their way).
    double uneven = 0.0;
    if (fromDevice_) uneven += 2.0 * fromDevice_->DelayFrames();
    if (toDevice_) uneven += 2.0 * toDevice_->DelayFrames() * kGraphRate / rate_;
    const int primeFrames =
        kBlock * (1 + (converting ? 1 + static_cast<int>(std::ceil(uneven / kBlock)) : 0));
    const int channels = std::max({outChannels_, inChannels_, 1});
    const int blockAtDevice = static_cast<int>(std::ceil(kBlock * ratio));
    // A chunk, the blocks made for it, and what a converter may hold back, with room to spare.
    outFifo_.Reserve(std::max(outChannels_, 1), kMaxChunk + 4 * (blockAtDevice + 64));
    inFifo_.Reserve(std::max(inChannels_, 1),
                    static_cast<int>(kMaxChunk / ratio) + 8 * kBlock + 256 + primeFrames);
    deviceFrames_.assign(static_cast<std::size_t>(kMaxChunk) * channels, 0.0f);
    converted_.assign(static_cast<std::size_t>(convertedRoom) * channels, 0.0f);
    blockIn_.assign(static_cast<std::size_t>(kBlock) * std::max(inChannels_, 1), 0.0f);
    blockOut_.assign(static_cast<std::size_t>(kBlock) * std::max(outChannels_, 1), 0.0f);
    if (inChannels_ > 0) inFifo_.PushSilence(primeFrames);
    // What lies between input and output now, each part at its own rate, is the delay for
    // good: the warmed-up converters hold their delay's worth, the input FIFO the silence.
    double graphFrames = primeFrames;
    if (fromDevice_) graphFrames += fromDevice_->DelayFrames();
    throughFrames_ = graphFrames * ratio + (toDevice_ ? toDevice_->DelayFrames() : 0.0);
}

double KDPeriodAdapter::HeldMs(int period) const {
    double held = 0.0;
    if (toDevice_) {
        held = std::ceil(kBlock * rate_ / kGraphRate) + toDevice_->DelayFrames();
    } else if (period > 0) {
        held = kBlock - std::gcd(period, kBlock);
    }
    return held * 1000.0 / rate_;
}

std::uint32_t KDPeriodAdapter::ReachFrames(int period) {
    if (period <= 0) return 0;
    // The FIFO holds what the last block made beyond a period: whole blocks less whole
    // periods, so a multiple of their greatest common divisor, and less than a block.
    return static_cast<std::uint32_t>(kBlock - std::gcd(period, kBlock));
}

void KDPeriodAdapter::Run(const float* const* in, float* const* out, int frames, double startMs,
                          int latencyFrames, std::optional<std::uint32_t> firstFrame) {
    // Frames map onto the graph's one to one only without a converter.
    chunkFrame_.known = firstFrame.has_value() && !toDevice_ && outChannels_ > 0;
    chunkFrame_.reach = ReachFrames(frames);
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, kMaxChunk);
        if (chunkFrame_.known) chunkFrame_.first = *firstFrame + static_cast<std::uint32_t>(done);
        Carry(in, out, done, n, startMs + done * 1000.0 / rate_, latencyFrames);
        done += n;
    }
}

void KDPeriodAdapter::Carry(const float* const* in, float* const* out, int offset, int frames,
                            double startMs, int latencyFrames) {
    TakeInput(in, offset, frames);
    MakeBlocks(frames, startMs, latencyFrames);
    GiveOutput(out, offset, frames);
}

void KDPeriodAdapter::TakeInput(const float* const* in, int offset, int frames) {
    const int channels = inChannels_;
    if (channels == 0) return;
    float* interleaved = deviceFrames_.data();
    for (int c = 0; c < channels; ++c) {
        const float* port = in[c] + offset;
        for (int f = 0; f < frames; ++f) interleaved[f * channels + c] = port[f];
    }
    if (fromDevice_) {
        const int made = fromDevice_->Process(interleaved, frames, converted_.data());
        inFifo_.Push(converted_.data(), made);
    } else {
        inFifo_.Push(interleaved, frames);
    }
}

void KDPeriodAdapter::MakeBlocks(int frames, double startMs, int latencyFrames) {
    if (outChannels_ == 0) {
        // Inputs alone: the graph runs as their frames come in.
        while (inFifo_.size() >= kBlock) {
            inFifo_.Pop(blockIn_.data(), kBlock);
            client_.RunBlock(blockIn_.data(), blockOut_.data(), static_cast<std::uint32_t>(startMs),
                             KDBlockFrame{});
        }
        return;
    }
    // Blocks until the period's frames are there. The bound only guards against a converter
    // that gives nothing: it never binds in normal running.
    const int limit = frames / kBlock + 8;
    const double msPerFrame = 1000.0 / rate_;
    for (int made = 0; outFifo_.size() < frames && made < limit; ++made) {
        if (inChannels_ > 0) inFifo_.Pop(blockIn_.data(), kBlock);
        double ahead = outFifo_.size() + latencyFrames;
        if (toDevice_) ahead += toDevice_->DelayFrames();
        const auto playTime = static_cast<std::uint32_t>(std::llround(startMs + ahead * msPerFrame));
        KDBlockFrame at = chunkFrame_;
        // The block is played once what the FIFO holds before it has been.
        if (at.known) at.first += static_cast<std::uint32_t>(outFifo_.size());
        client_.RunBlock(inChannels_ > 0 ? blockIn_.data() : nullptr, blockOut_.data(), playTime,
                         at);
        if (toDevice_) {
            const int n = toDevice_->Process(blockOut_.data(), kBlock, converted_.data());
            outFifo_.Push(converted_.data(), n);
        } else {
            outFifo_.Push(blockOut_.data(), kBlock);
        }
    }
}

void KDPeriodAdapter::GiveOutput(float* const* out, int offset, int frames) {
    const int channels = outChannels_;
    if (channels == 0) return;
    float* interleaved = deviceFrames_.data();
    outFifo_.Pop(interleaved, frames);
    for (int c = 0; c < channels; ++c) {
        float* port = out[c] + offset;
        for (int f = 0; f < frames; ++f) port[f] = interleaved[f * channels + c];
    }
}
