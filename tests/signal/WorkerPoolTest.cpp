// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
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

    // `batched`: every edit under one hold, as a document is read, so the context builds once.
    explicit RandomPatch(unsigned seed, int size = 48, bool wide = false, bool batched = false) {
        std::optional<SGDynSigContext::Locked> batch;
        if (batched) batch.emplace(ctx);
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

// A document is read under one hold: one build, and the very schedule, limiters and sound of
// the same patch made edit by edit.
TEST(WorkerPool, EditsUnderOneHoldBuildOnceAndRunBitForBit) {
    struct PinnedClock {
        PinnedClock() { SGNoise::wallClock = [] { return std::time_t(1700000000); }; }
        ~PinnedClock() { SGNoise::wallClock = [] { return std::time(nullptr); }; }
    } pinned;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        const bool wide = seed > 4;
        for (int threads : {1, 3}) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << threads << " threads");
            RandomPatch single(seed, 64, wide);
            RandomPatch batched(seed, 64, wide, true);
            EXPECT_EQ(batched.ctx.currentStamp(), 1);
            ASSERT_EQ(batched.ctx.updateList().size(), single.ctx.updateList().size());
            for (std::size_t k = 0; k < single.pipes.size(); ++k) {
                EXPECT_EQ(single.ctx.isListed(single.pipes[k]),
                          batched.ctx.isListed(batched.pipes[k]));
            }
            ASSERT_EQ(batched.ctx.limiters().size(), single.ctx.limiters().size());
            single.ctx.setThreadCount(threads);
            batched.ctx.setThreadCount(threads);
            ASSERT_EQ(batched.ctx.schedule().stepCount(), single.ctx.schedule().stepCount());
            for (int block = 0; block < 30; ++block) {
                single.ctx.processBlock();
                batched.ctx.processBlock();
                ASSERT_TRUE(sameBits(single.outlets(), batched.outlets())) << "block " << block;
            }
        }
    }
}

// A pipe that notes whether it runs after the test has retired it.
class Retirable : public Smear {
public:
    using Smear::Smear;
    void process() override {
        if (retired.load(std::memory_order_relaxed)) ranRetired.fetch_add(1);
        Smear::process();
    }
    std::atomic<bool> retired{false};
    static inline std::atomic<int> ranRetired{0};
};

// The audio thread runs blocks without pause while the editing thread joins, wires, unwires
// and removes pipes, one at a time and in batches: the published schedule never runs a pipe
// that has left the context once the hold that removed it ends, so it may be freed; the audio
// thread allocates and frees nothing meanwhile; a removed pipe is freed inside the hold too.
TEST(WorkerPool, ThePublishedScheduleNeverRunsAPipeThatLeft) {
    auto patch = std::make_unique<RandomPatch>(11u, 64, true);
    SGDynSigContext& ctx = patch->ctx;
    ctx.setThreadCount(2);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<long> audioAllocations{0};
    std::thread audio([&] {
        ctx.processBlock();
        AudioThreadGuard guard;
        while (!stop.load()) {
            ctx.processBlock();
            blocks.fetch_add(1);
        }
        audioAllocations = guard.allocations() + guard.frees();
    });
    Retirable::ranRetired = 0;
    std::mt19937 rng(5);
    SGDynSigPipe* sink = patch->pipes.back();
    for (int round = 0; round < 40; ++round) {
        std::vector<Retirable*> made;
        {
            SGDynSigContext::Locked hold(ctx);
            const int count = round % 4 == 0 ? 12 : 1;
            for (int k = 0; k < count; ++k) {
                auto* r = new Retirable(0.3f, 0.001f * k);
                r->setContext(&ctx);
                SGDynSigPipe* from = patch->pipes[rng() % patch->pipes.size()];
                if (from->outletCount() > 0) ctx.connect(hold, from, 0, r, 0);
                ctx.connect(hold, r, 0, sink, static_cast<int>(rng() % 2) % sink->inletCount());
                made.push_back(r);
            }
        }
        // Heard for a few blocks, then gone: every other round freed inside the hold.
        const int seen = blocks.load();
        while (blocks.load() < seen + 2) std::this_thread::yield();
        if (round % 2 == 0) {
            SGDynSigContext::Locked hold(ctx);
            for (Retirable* r : made) delete r;
        } else {
            {
                SGDynSigContext::Locked hold(ctx);
                for (Retirable* r : made) r->leaveContext();
            }
            for (Retirable* r : made) r->retired = true;
            const int after = blocks.load();
            while (blocks.load() < after + 2) std::this_thread::yield();
            for (Retirable* r : made) delete r;
        }
    }
    stop = true;
    audio.join();
    EXPECT_EQ(Retirable::ranRetired.load(), 0);
    EXPECT_EQ(audioAllocations.load(), 0);
    EXPECT_EQ(ctx.updateList().size(), RandomPatch(11u, 64, true).ctx.updateList().size());
    patch.reset();
}

}  // namespace
