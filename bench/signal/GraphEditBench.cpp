// SPDX-License-Identifier: GPL-3.0-or-later
// How long a graph edit keeps the audio thread waiting. A patch of N pipes (sources, chains of
// effects with sums and feedback, a few outputs) runs nothing; a second thread takes the
// context's lock every 0.1 ms, as the audio callback does, and notes how long it waited. Each
// iteration is one edit on the editing thread: a connection made into a listed pipe and taken
// away again, or a pipe deleted and a new one wired in its place, each through a Locked as the
// document makes it.
//
// The taking thread asks for real-time priority, as the audio thread has (root or a real-time
// limit needed; without it a holder preempted by another process shows as a wait of a whole
// time slice), so the lock's priority inheritance keeps the holder on a core.
//
//   longest_wait_us    the longest any one take of the lock waited, over the whole run
//   p99_wait_us        the 99th percentile of those waits
//   realtime           1 when the taking thread got real-time priority
//   edit_us            wall time of one edit on the editing thread, build included
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <random>
#include <thread>
#include <vector>

#include "signal/SGDynSigContext.h"

namespace {

// A one-pole smoother: self-contained, so it goes into the schedule like most processors.
class EditBenchPipe : public SGDynSigPipe {
public:
    EditBenchPipe(int inlets, int outlets) : SGDynSigPipe(nullptr, inlets, outlets) {}
    void process() override {
        if (outletCount() == 0) return;
        const float* in = inletCount() > 0 ? inletSignal(0).samples() : nullptr;
        float* out = outletSignal(0).samples();
        for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
            state_ = 0.5f * state_ + (in ? 0.5f * in[i] : 0.001f);
            out[i] = state_;
        }
    }
    bool isSelfContained() const override { return outletCount() > 0; }

private:
    float state_ = 0.0f;
};

struct EditBenchPatch {
    SGDynSigContext ctx;
    std::vector<SGDynSigPipe*> pipes;
    std::vector<SGDynSigPipe*> outputs;
    std::mt19937 rng{7};

    int pick(std::size_t n) { return static_cast<int>(rng() % n); }

    SGDynSigPipe* wired(SGDynSigContext::Locked& hold, std::size_t before) {
        auto* p = new EditBenchPipe(2, 1);
        p->setContext(&ctx);
        const int wires = before == 0 ? 0 : 1 + pick(2);
        for (int w = 0; w < wires; ++w)
            ctx.connect(hold, pipes[static_cast<std::size_t>(pick(before))], 0, p, pick(2));
        return p;
    }

    explicit EditBenchPatch(int size) {
        SGDynSigContext::Locked hold(ctx);
        for (int k = 0; k < size; ++k) pipes.push_back(wired(hold, pipes.size()));
        // Feedback: a few later pipes feed earlier ones.
        for (int f = 0; f < size / 50; ++f)
            ctx.connect(hold, pipes[static_cast<std::size_t>(size / 2 + pick(size / 2))], 0,
                        pipes[static_cast<std::size_t>(pick(size / 2))], 1);
        // Outputs take every pipe nobody reads, so that the whole patch is listed.
        for (int o = 0; o < 8; ++o) {
            auto* out = new EditBenchPipe(2, 0);
            out->setContext(&ctx);
            outputs.push_back(out);
        }
        for (std::size_t k = 0; k < pipes.size(); ++k)
            if (pipes[k]->outlet(0).refs.empty())
                ctx.connect(hold, pipes[k], 0, outputs[k % outputs.size()], 0);
    }
};

class LockTaker {
public:
    explicit LockTaker(SGMutex& mutex) : mutex_(mutex), thread_([this] { run(); }) {}
    ~LockTaker() { stop(); }
    double longestWaitMicroseconds() const { return longest_.load() / 1000.0; }
    // After the thread has stopped.
    double percentileMicroseconds(double p) {
        if (waits_.empty()) return 0.0;
        std::sort(waits_.begin(), waits_.end());
        const auto at = static_cast<std::size_t>(p * static_cast<double>(waits_.size() - 1));
        return static_cast<double>(waits_[at]) / 1000.0;
    }
    bool realTime() const { return realTime_.load(); }
    void stop() {
        if (stop_.exchange(true)) return;
        thread_.join();
    }

private:
    void run() {
        using Clock = std::chrono::steady_clock;
        sched_param param{};
        param.sched_priority = 10;
        realTime_ = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
        waits_.reserve(1 << 20);
        while (!stop_.load()) {
            const auto asked = Clock::now();
            mutex_.lock();
            const auto took = Clock::now();
            mutex_.unlock();
            const long long waited =
                std::chrono::duration_cast<std::chrono::nanoseconds>(took - asked).count();
            if (waited > longest_.load()) longest_ = waited;
            if (waits_.size() < waits_.capacity()) waits_.push_back(waited);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    SGMutex& mutex_;
    std::atomic<bool> stop_{false};
    std::atomic<long long> longest_{0};
    std::atomic<bool> realTime_{false};
    std::vector<long long> waits_;
    std::thread thread_;
};

void BM_GraphEditLockWait(benchmark::State& state) {
    EditBenchPatch patch(static_cast<int>(state.range(0)));
    const bool deletes = state.range(1) != 0;
    double editSeconds = 0;
    std::int64_t edits = 0;
    {
        LockTaker taker(patch.ctx.mutex());
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            if (deletes) {
                const std::size_t k = patch.pipes.size() / 2 + static_cast<std::size_t>(
                                                                   patch.pick(patch.pipes.size() / 2));
                {
                    SGDynSigContext::Locked hold(patch.ctx);
                    patch.pipes[k]->leaveContext();
                }
                delete patch.pipes[k];
                SGDynSigContext::Locked hold(patch.ctx);
                patch.pipes[k] = patch.wired(hold, k);
                patch.ctx.connect(hold, patch.pipes[k], 0, patch.outputs[k % 8], 1);
            } else {
                SGDynSigPipe* src = patch.pipes[static_cast<std::size_t>(patch.pick(patch.pipes.size()))];
                SGDynSigPipe* out = patch.outputs[static_cast<std::size_t>(patch.pick(8))];
                {
                    SGDynSigContext::Locked hold(patch.ctx);
                    patch.ctx.connect(hold, src, 0, out, 1);
                }
                SGDynSigContext::Locked hold(patch.ctx);
                patch.ctx.disconnect(hold, src, 0, out, 1);
            }
            editSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                               .count();
            ++edits;
        }
        taker.stop();
        state.counters["longest_wait_us"] = taker.longestWaitMicroseconds();
        state.counters["p99_wait_us"] = taker.percentileMicroseconds(0.99);
        state.counters["realtime"] = taker.realTime() ? 1.0 : 0.0;
    }
    state.counters["edit_us"] = edits ? editSeconds * 1e6 / static_cast<double>(edits) : 0.0;
}
BENCHMARK(BM_GraphEditLockWait)
    ->ArgsProduct({{1000, 5000, 10000}, {0, 1}})
    ->ArgNames({"pipes", "delete"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->UseRealTime();

}  // namespace
