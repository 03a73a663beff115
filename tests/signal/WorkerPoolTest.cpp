// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "SchedulePipes.h"
#include "signal/SGDynSigContext.h"
#include "signal/SGNoise.h"
#include "support/AudioThreadGuard.h"
#include "support/TestProcessors.h"

using vantrel::test::AudioThreadGuard;
using vantrel::test::BatchedSmear;
using vantrel::test::CounterTap;
using vantrel::test::Sink;
using vantrel::test::Smear;

namespace {

// A random patch: sources, chains, sums of several connections on one inlet, feedback cycles
// (closed by limiters), pipes of a batched kind and pipes that share a counter and so must
// keep their order. Made the same from the same seed. A wide patch also has pipes fed by many
// connections, some of them from later pipes, and sinks fed by many.
struct RandomPatch {
    SGDynSigContext ctx;
    std::uint32_t counter = 12345;
    std::vector<SGDynSigPipe*> pipes;

    explicit RandomPatch(unsigned seed, int size = 48, bool wide = false) {
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        for (int k = 0; k < size; ++k) {
            SGDynSigPipe* p = nullptr;
            switch (pick(10)) {
                case 0: case 1: case 2: p = new Smear(0.3f + 0.01f * k, 0.001f * k); break;
                case 3: case 4: case 5: case 6: p = new BatchedSmear(0.2f + 0.01f * k); break;
                default: p = new CounterTap(&counter, 1 + pick(2)); break;
            }
            p->setContext(&ctx);
            const int wires = k == 0 ? 0 : pick(4);
            for (int w = 0; w < wires; ++w) {
                SGDynSigPipe* src = pipes[static_cast<std::size_t>(pick(k))];
                ctx.connect(SGDynSigContext::Locked(ctx), src, pick(src->outletCount()), p,
                            pick(p->inletCount()));
            }
            pipes.push_back(p);
        }
        // Some connections back to earlier pipes: cycles.
        for (int f = 0; f < size / 8; ++f) {
            SGDynSigPipe* src = pipes[static_cast<std::size_t>(size / 2 + pick(size / 2))];
            SGDynSigPipe* dst = pipes[static_cast<std::size_t>(pick(size / 2))];
            ctx.connect(SGDynSigContext::Locked(ctx), src, 0, dst, pick(dst->inletCount()));
        }
        if (wide) {
            // One self-contained, one bound to the driving thread; each feeds a pipe that may
            // be among its own sources.
            SGDynSigPipe* hubs[] = {new Smear(0.4f, 0.002f), new CounterTap(&counter)};
            for (SGDynSigPipe* hub : hubs) {
                hub->setContext(&ctx);
                for (int w = 0; w < 32; ++w) {
                    SGDynSigPipe* src = pipes[static_cast<std::size_t>(pick(size))];
                    ctx.connect(SGDynSigContext::Locked(ctx), src, pick(src->outletCount()), hub,
                                0);
                }
                SGDynSigPipe* dst = pipes[static_cast<std::size_t>(pick(size))];
                ctx.connect(SGDynSigContext::Locked(ctx), hub, 0, dst, pick(dst->inletCount()));
            }
            pipes.insert(pipes.end(), std::begin(hubs), std::end(hubs));
        }
        for (int s = 0; s < 3; ++s) {
            auto* sink = new Sink(2);
            sink->setContext(&ctx);
            for (int w = 0; w < (wide ? 16 : 6); ++w)
                ctx.connect(SGDynSigContext::Locked(ctx),
                            pipes[static_cast<std::size_t>(pick(size))], 0, sink, pick(2));
            pipes.push_back(sink);
        }
    }

    // The way the update list was always run: pipe after pipe, then the limiters.
    void runReference() {
        for (SGDynSigPipe* p : ctx.updateList()) {
            for (SGDynSigPipe::Inlet* in : p->summingInlets()) {
                in->summingBlock->assign(in->refs[0].pipe->outletSignal(in->refs[0].outlet));
                for (std::size_t r = 1; r < in->refs.size(); ++r)
                    in->summingBlock->add(in->refs[r].pipe->outletSignal(in->refs[r].outlet));
            }
            p->process();
            for (int j = 0; j < p->outletCount(); ++j) p->outletSignal(j).silenceNonFinite();
        }
        for (auto& l : ctx.limiters()) l->process(l->pipe->outletSignal(l->outlet));
    }

    std::vector<float> outlets() const {
        std::vector<float> all;
        for (SGDynSigPipe* p : pipes) {
            for (int j = 0; j < p->outletCount(); ++j) {
                const float* s = p->outletSignal(j).samples();
                all.insert(all.end(), s, s + SGBlockSize);
            }
            if (auto* sink = dynamic_cast<Sink*>(p))
                for (const SGSignal& r : sink->received)
                    all.insert(all.end(), r.samples(), r.samples() + SGBlockSize);
        }
        return all;
    }
};

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(WorkerPool, EveryThreadCountGivesTheUpdateListsResultsBitForBit) {
    // The limiters' noise is seeded from the clock: both patches' limiters get the same seed
    // even when a second turns between them.
    struct PinnedClock {
        PinnedClock() { SGNoise::wallClock = [] { return std::time_t(1700000000); }; }
        ~PinnedClock() { SGNoise::wallClock = [] { return std::time(nullptr); }; }
    } pinned;
    for (unsigned seed = 1; seed <= 10; ++seed) {
        const bool wide = seed > 6;
        // The gate runs the first blocks serially, then on the pool, then as it decides: the
        // results never show which.
        for (auto [threads, use] : {std::pair{1, SGDynSigContext::PoolUse::Always},
                                    std::pair{2, SGDynSigContext::PoolUse::Always},
                                    std::pair{3, SGDynSigContext::PoolUse::Always},
                                    std::pair{2, SGDynSigContext::PoolUse::WhenItPays}}) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << threads << " threads"
                                              << (use == SGDynSigContext::PoolUse::Always
                                                      ? ", every block pooled"
                                                      : ", pooled when it pays"));
            RandomPatch reference(seed, 48, wide);
            RandomPatch patch(seed, 48, wide);
            patch.ctx.setThreadCount(threads);
            patch.ctx.setPoolUse(use);
            ASSERT_EQ(patch.ctx.threadCount(), threads);
            ASSERT_GT(patch.ctx.schedule().sharedStepCount(), 1);
            for (int block = 0; block < 40; ++block) {
                reference.runReference();
                patch.ctx.processBlock();
                ASSERT_TRUE(sameBits(reference.outlets(), patch.outlets())) << "block " << block;
            }
        }
    }
}

// The workers' allocations are counted on their own threads: a batched pipe arms a guard on
// whatever thread runs it, the first time, and reports that thread's count when asked.
struct WatchedSmear : BatchedSmear {
    using BatchedSmear::BatchedSmear;
    BatchProcess batchProcess() const override { return &watchedBatch; }
    static void watchedBatch(SGDynSigPipe* const* pipes, int count) {
        // Armed from here on, until the thread ends.
        thread_local std::unique_ptr<AudioThreadGuard> guard;
        thread_local long reported = 0;
        if (!guard) guard = std::make_unique<AudioThreadGuard>();
        const long now = guard->allocations() + guard->frees();
        workerAllocations.fetch_add(now - reported);
        reported = now;
        batch(pipes, count);
    }
    static inline std::atomic<long> workerAllocations{0};
};

TEST(WorkerPool, NothingIsAllocatedOnAnyThreadWhileBlocksRun) {
    SGDynSigContext ctx;
    auto* out = new Sink(2);
    out->setContext(&ctx);
    for (int k = 0; k < 64; ++k) {
        auto* p = new WatchedSmear(0.5f, 0.001f * k);
        p->setContext(&ctx);
        auto* q = new Smear;
        q->setContext(&ctx);
        ctx.connect(SGDynSigContext::Locked(ctx), p, 0, q, 0);
        ctx.connect(SGDynSigContext::Locked(ctx), q, 0, out, k % 2);
    }
    ctx.setThreadCount(3);
    ctx.setPoolUse(SGDynSigContext::PoolUse::Always);
    for (int b = 0; b < 20; ++b) ctx.processBlock();  // every thread warmed up and armed
    WatchedSmear::workerAllocations = 0;
    const bool countsLocks = AudioThreadGuard::countsLocks();
    AudioThreadGuard guard;
    for (int b = 0; b < 200; ++b) ctx.processBlock();
    EXPECT_EQ(guard.allocations(), 0);
    EXPECT_EQ(guard.frees(), 0);
    if (countsLocks) {
        EXPECT_EQ(guard.locks(), 200);  // the context's own
    }
    EXPECT_EQ(WatchedSmear::workerAllocations.load(), 0);
}

// An audio thread drives blocks without pause while the user edits the patch and changes the
// number of threads, both under the lock; the patch is then destroyed with its workers running.
TEST(WorkerPool, EditsAndThreadCountChangesWhileBlocksRun) {
    auto patch = std::make_unique<RandomPatch>(7u, 40);
    patch->ctx.setPoolUse(SGDynSigContext::PoolUse::Always);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        while (!stop.load()) {
            patch->ctx.processBlock();
            blocks.fetch_add(1);
        }
    });
    std::mt19937 rng(3);
    for (int round = 0; round < 30; ++round) {
        patch->ctx.setThreadCount(1 + static_cast<int>(rng() % 4));
        {
            SGDynSigContext::Locked hold(patch->ctx);
            if (round % 3 == 2) {
                // A pipe goes, and a new one takes its place at the first sink.
                const std::size_t i = rng() % 40;
                delete patch->pipes[i];
                auto* fresh = new Smear;
                fresh->setContext(&patch->ctx);
                patch->ctx.connect(hold, fresh, 0, patch->pipes[40], 0);
                patch->pipes[i] = fresh;
            } else {
                SGDynSigPipe* a = patch->pipes[rng() % 40];
                SGDynSigPipe* b = patch->pipes[rng() % 40];
                if (a != b)
                    patch->ctx.connect(hold, a, 0, b,
                                       static_cast<int>(rng() % 2) % b->inletCount());
            }
        }
        const int seen = blocks.load();
        while (blocks.load() < seen + 2) std::this_thread::yield();
    }
    stop = true;
    audio.join();
    EXPECT_GT(blocks.load(), 60);
    patch.reset();
}

}  // namespace
