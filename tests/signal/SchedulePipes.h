// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>

#include "signal/SGDynSigPipe.h"

// Pipes for the tests of the schedule and the worker pool. Each keeps running state, so a block
// run out of order or twice shows in its output.
namespace vantrel::test {

// Self-contained: a one-pole smear of its two inlets plus a drifting offset of its own.
class Smear : public SGDynSigPipe {
public:
    explicit Smear(float gain = 0.7f, float drift = 0.01f)
        : SGDynSigPipe(nullptr, 2, 1), gain_(gain), drift_(drift) {}
    void process() override { step(); }
    bool isSelfContained() const override { return true; }

    void step() {
        offset_ = offset_ + drift_;
        const float* a = inletSignal(0).samples();
        const float* b = inletSignal(1).samples();
        float* out = outletSignal(0).samples();
        float y = state_;
        for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
            y = 0.5f * y + gain_ * (a[i] - 0.5f * b[i]) + offset_;
            out[i] = y;
        }
        state_ = y;
    }

private:
    float gain_;
    float drift_;
    float offset_ = 0.0f;
    float state_ = 0.0f;
};

// A Smear whose kind has a batch routine; counts how the routine was called.
class BatchedSmear : public Smear {
public:
    using Smear::Smear;
    BatchProcess batchProcess() const override { return &batch; }

    static void batch(SGDynSigPipe* const* pipes, int count) {
        batchCalls.fetch_add(1);
        batchedPipes.fetch_add(count);
        for (int k = 0; k < count; ++k) static_cast<BatchedSmear*>(pipes[k])->step();
    }
    static inline std::atomic<int> batchCalls{0};
    static inline std::atomic<int> batchedPipes{0};
};

// Not self-contained: every pipe of a graph reads and advances one counter they share, as
// pipes sharing a generator or a device do. Run in another order, the graph sounds different.
class CounterTap : public SGDynSigPipe {
public:
    explicit CounterTap(std::uint32_t* shared, int outlets = 1)
        : SGDynSigPipe(nullptr, 1, outlets), shared_(shared) {}
    void process() override {
        const float* in = inletSignal(0).samples();
        const float c = static_cast<float>(*shared_ % 97u) * 0.001f;
        *shared_ = *shared_ * 1664525u + 1013904223u;
        for (int j = 0; j < outletCount(); ++j) {
            float* out = outletSignal(j).samples();
            for (std::uint32_t i = 0; i < SGBlockSize; ++i) out[i] = 0.9f * in[i] + c;
        }
    }

private:
    std::uint32_t* shared_;
};

}  // namespace vantrel::test
