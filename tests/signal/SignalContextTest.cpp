// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

#include "signal/SGDynSigContext.h"
#include "support/AudioThreadGuard.h"
#include "support/TestProcessors.h"

using vantrel::test::AudioThreadGuard;
using vantrel::test::ConstantSource;
using vantrel::test::Sink;
using vantrel::test::Through;

namespace {

// The context owns what is left in it when it goes, so tests hand their pipes over with
// `new` and keep plain pointers.
struct Graph : ::testing::Test {
    // Each test gets a fresh context. Its destructor frees the pipes that are still in it.
    SGDynSigContext ctx;

    // Creates a pipe of type P with new and joins it to ctx. The context then owns it, so tests
    // delete a pipe only to remove it.
    template <typename P, typename... A>
    P* add(A&&... args) {
        auto* p = new P(std::forward<A>(args)...);
        p->setContext(&ctx);
        return p;
    }
    // The pipes a block runs, in run order.
    std::vector<SGDynSigPipe*> list() const { return ctx.updateList(); }
};

TEST_F(Graph, FreshPipeReadsTheZeroSignalOnEveryInlet) {
    auto* t = add<Through>(3, 1);
    // A fresh inlet reads the shared SGZeroSignal object itself, not a zeroed copy.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(&t->inletSignal(i), &SGZeroSignal);
}

// gen feeds mixer, but neither is a terminal, so nothing is listed and a block never calls gen.
// Adding the Sink lists it alone. Linking mixer to it lists the whole chain, sources first.
TEST_F(Graph, OnlyPipesThatReachATerminalAreListedSourcesFirst) {
    auto* gen = add<ConstantSource>();
    EXPECT_TRUE(list().empty());
    auto* mixer = add<Through>();
    ASSERT_TRUE(ctx.connect(SGDynSigContext::Locked(ctx), gen, 0, mixer, 0));
    EXPECT_TRUE(list().empty());
    ctx.processBlock();
    EXPECT_EQ(gen->calls, 0);

    auto* out = add<Sink>();
    EXPECT_EQ(list(), (std::vector<SGDynSigPipe*>{out}));
    ASSERT_TRUE(ctx.connect(SGDynSigContext::Locked(ctx), mixer, 0, out, 0));
    EXPECT_EQ(list(), (std::vector<SGDynSigPipe*>{gen, mixer, out}));
    ctx.processBlock();
    EXPECT_EQ(gen->calls, 1);
    EXPECT_EQ(out->received[0][100], 1.0f);
}

// The walk takes inlet 0 before inlet 1, even though c was connected first. Within inlet 0 it
// follows the order of connection, so b comes before a.
TEST_F(Graph, WalkFollowsInletsInIndexOrderAndConnectionsInTheOrderMade) {
    auto* a = add<ConstantSource>(1.0f);
    auto* b = add<ConstantSource>(2.0f);
    auto* c = add<ConstantSource>(3.0f);
    auto* out = add<Sink>(2);
    ctx.connect(SGDynSigContext::Locked(ctx), c, 0, out, 1);
    ctx.connect(SGDynSigContext::Locked(ctx), b, 0, out, 0);
    ctx.connect(SGDynSigContext::Locked(ctx), a, 0, out, 0);
    EXPECT_EQ(list(), (std::vector<SGDynSigPipe*>{b, a, c, out}));
}

// With one connection, the inlet reads the source outlet's block directly. The second connection
// brings a summing block. Removing down to one frees that block and reads the remaining source
// directly again. With none, it reads SGZeroSignal.
TEST_F(Graph, SummingInletsAreAllocatedAndFreedWithTheirSecondConnection) {
    auto* a = add<ConstantSource>(1.0f);
    auto* b = add<ConstantSource>(2.0f);
    auto* out = add<Sink>();
    ctx.connect(SGDynSigContext::Locked(ctx), a, 0, out, 0);
    EXPECT_EQ(&out->inletSignal(0), &a->outletSignal(0));  // one source: read directly
    EXPECT_TRUE(out->summingInlets().empty());

    ctx.connect(SGDynSigContext::Locked(ctx), b, 0, out, 0);
    ASSERT_EQ(out->summingInlets().size(), 1u);
    EXPECT_NE(&out->inletSignal(0), &a->outletSignal(0));
    ctx.processBlock();
    // 1 + 2 from the summing block.
    EXPECT_EQ(out->received[0][7], 3.0f);

    ctx.disconnect(SGDynSigContext::Locked(ctx), a, 0, out, 0);
    EXPECT_EQ(&out->inletSignal(0), &b->outletSignal(0));
    EXPECT_TRUE(out->summingInlets().empty());
    ctx.disconnect(SGDynSigContext::Locked(ctx), b, 0, out, 0);
    EXPECT_EQ(&out->inletSignal(0), &SGZeroSignal);
}

TEST_F(Graph, AnInletFedByManyOutletsAddsThemInTheOrderOfConnection) {
    // More sources than the summing takes at once, of sizes that round differently in any
    // other order.
    auto* out = add<Sink>();
    float expected = 0.0f;
    for (int k = 0; k < 150; ++k) {
        // Alternating -4e7-scale and 0.75-scale values, plus a small ramp in k, so a different
        // grouping of the sum would round otherwise.
        const float v = (k % 4 == 0 ? 4e7f : 0.75f) * (k % 3 ? 1.0f : -1.0f) + 0.001f * k;
        auto* source = add<ConstantSource>(v);
        ctx.connect(SGDynSigContext::Locked(ctx), source, 0, out, 0);
        // The first connection starts the sum with its own value, not with 0 + v, just as a
        // summing inlet assigns its first source and adds the rest.
        expected = k == 0 ? v : expected + v;
    }
    ctx.processBlock();
    // Checked at both ends and either side of sample 64, since every sample must carry the same
    // ordered sum.
    for (std::uint32_t i : {0u, 63u, 64u, SGBlockSize - 1})
        EXPECT_EQ(out->received[0][i], expected) << i;
}

// A repeated connection is summed twice (1.5 + 1.5). One disconnect removes only one of the two.
TEST_F(Graph, TheSameConnectionTwiceCountsTwice) {
    auto* a = add<ConstantSource>(1.5f);
    auto* out = add<Sink>();
    ctx.connect(SGDynSigContext::Locked(ctx), a, 0, out, 0);
    ctx.connect(SGDynSigContext::Locked(ctx), a, 0, out, 0);
    ctx.processBlock();
    EXPECT_EQ(out->received[0][0], 3.0f);
    ctx.disconnect(SGDynSigContext::Locked(ctx), a, 0, out, 0);
    ctx.processBlock();
    EXPECT_EQ(out->received[0][0], 1.5f);
}

TEST_F(Graph, IndexChecksRefuseWithoutChange) {
    auto* a = add<ConstantSource>();
    auto* out = add<Sink>();
    int stamp = ctx.currentStamp();
    // Each pipe here has one outlet and one inlet, so index 1 and index -1 are both out of range
    // on either side.
    for (auto [o, i] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        EXPECT_FALSE(ctx.connect(SGDynSigContext::Locked(ctx), a, o, out, i)) << o << "," << i;
        EXPECT_FALSE(ctx.disconnect(SGDynSigContext::Locked(ctx), a, o, out, i)) << o << "," << i;
    }
    EXPECT_TRUE(a->outlet(0).refs.empty());
    EXPECT_TRUE(out->inlet(0).refs.empty());
    // A refused edit neither records a reference nor rebuilds, so the stamp does not move.
    EXPECT_EQ(ctx.currentStamp(), stamp);
    // A connection that does not exist still disconnects "successfully".
    EXPECT_TRUE(ctx.disconnect(SGDynSigContext::Locked(ctx), a, 0, out, 0));
}

TEST_F(Graph, SelfConnectionGetsOneLimiterAndReadsThePreviousBlockLimited) {
    auto* src = add<ConstantSource>(0.25f);
    auto* loop = add<Through>(2, 1);  // inlet 0: itself, inlet 1: the source
    auto* out = add<Sink>();
    ctx.connect(SGDynSigContext::Locked(ctx), loop, 0, out, 0);
    ctx.connect(SGDynSigContext::Locked(ctx), src, 0, loop, 1);
    ctx.connect(SGDynSigContext::Locked(ctx), loop, 0, loop, 0);
    // The self-connection closes a cycle, so the build adds one limiter on loop's outlet 0.
    ASSERT_EQ(ctx.limiters().size(), 1u);
    EXPECT_EQ(ctx.limiters()[0]->pipe, loop);
    EXPECT_EQ(ctx.limiters()[0]->outlet, 0);
    // Rebuilding again keeps the same limiter (and its running state).
    const SGOutletLimiter* first = ctx.limiters()[0].get();
    ctx.rebuildUpdateList(SGDynSigContext::Locked(ctx));
    ASSERT_EQ(ctx.limiters().size(), 1u);
    EXPECT_EQ(ctx.limiters()[0].get(), first);

    ctx.processBlock();
    EXPECT_EQ(loop->lastInput, 0.0f);  // nothing came round yet
    float previous = loop->outletSignal(0)[0];  // the block as limited after the first call
    ctx.processBlock();
    // The self-inlet reads the previous block's outlet as the limiter left it.
    EXPECT_EQ(loop->lastInput, previous);

    ctx.disconnect(SGDynSigContext::Locked(ctx), loop, 0, loop, 0);
    ctx.rebuildUpdateList(SGDynSigContext::Locked(ctx));
    // Without the cycle, the rebuild drops the limiter.
    EXPECT_TRUE(ctx.limiters().empty());
}

TEST_F(Graph, FeedbackLoopStaysBounded) {
    auto* src = add<ConstantSource>(0.5f);
    auto* loop = add<Through>(2, 1, 3.0f);  // gain 3 round the loop would blow up unlimited
    auto* out = add<Sink>();
    ctx.connect(SGDynSigContext::Locked(ctx), src, 0, loop, 0);
    ctx.connect(SGDynSigContext::Locked(ctx), loop, 0, loop, 0);
    ctx.connect(SGDynSigContext::Locked(ctx), loop, 0, out, 0);
    // The outlet is checked after every block, once the limiter has run. Even with gain 3 around
    // the loop, it must stay within ±2 over 400 blocks.
    for (int b = 0; b < 400; ++b) {
        ctx.processBlock();
        for (std::uint32_t i = 0; i < SGBlockSize; ++i) ASSERT_LE(std::fabs(loop->outletSignal(0)[i]), 2.0f);
    }
}

TEST(OutletLimiter, ConstantFourIsClippedThenHeldAtOneThenReleased) {
    // A limiter used on its own, with no pipe, to follow its gain over 20 blocks of constant 4,
    // that is 5120 samples.
    SGOutletLimiter lim(nullptr, 0);
    std::vector<float> out;
    SGSignal block;
    auto run = [&](float x, int blocks) {
        for (int b = 0; b < blocks; ++b) {
            block.fill(x);
            lim.limit(block);
            for (std::uint32_t i = 0; i < SGBlockSize; ++i) out.push_back(block[i]);
        }
    };
    run(4.0f, 20);
    // The first sample is clipped to 2. By sample 2205 the gain has fallen to about 1/4, so the
    // output is held near 1 from then on.
    EXPECT_EQ(out[0], 2.0f);
    for (float y : out) ASSERT_LE(std::fabs(y), 2.0f);
    EXPECT_NEAR(out[2205], 1.0f, 0.01f);
    for (std::size_t i = 2300; i < out.size(); ++i) ASSERT_NEAR(out[i], 1.0f, 0.01f) << i;

    std::size_t drop = out.size();
    run(0.5f, 30);
    // The running stage ends, then a 2205-sample release brings the gain back to 1.
    EXPECT_LT(out[drop + 100], 0.5f);
    EXPECT_NEAR(out.back(), 0.5f, 1e-4f);
    std::size_t settled = drop;
    while (settled < out.size() && std::fabs(out[settled] - 0.5f) > 1e-4f) ++settled;
    // Settling must take at least the 2205-sample release, and at most about two releases.
    EXPECT_LE(settled - drop, 2u * 2205u + 10u);
    EXPECT_GE(settled - drop, 2205u);
}

TEST_F(Graph, ClockAdvancesOnlyWhileRunning) {
    add<Sink>();
    // Blocks run, but the clock stays at 0 until it is started.
    for (int b = 0; b < 100; ++b) ctx.processBlock();
    EXPECT_EQ(ctx.clockPosition(), 0.0);
    ctx.startClock();
    EXPECT_EQ(ctx.samplesPerTick(), 918.75);
    for (int b = 0; b < 100; ++b) ctx.processBlock();
    // 100 blocks × 256 samples = 25600 samples, divided by 918.75 samples per tick, is about 27.86
    // ticks.
    EXPECT_NEAR(ctx.clockPosition(), 25600.0 / 918.75, 1e-9);
    ctx.stopClock();
    ctx.processBlock();
    EXPECT_NEAR(ctx.clockPosition(), 25600.0 / 918.75, 1e-9);
}

TEST_F(Graph, RebuildsOnlyWhereTheOrderCanChange) {
    auto* a = add<ConstantSource>();
    auto* b = add<ConstantSource>();
    auto* t = add<Through>();
    auto* out = add<Sink>();
    // Each rebuild moves the stamp up by one, so the stamp counts rebuilds.
    int s = ctx.currentStamp();
    ctx.connect(SGDynSigContext::Locked(ctx), a, 0, t, 0);  // t is not listed: no rebuild
    EXPECT_EQ(ctx.currentStamp(), s);
    ctx.connect(SGDynSigContext::Locked(ctx), t, 0, out, 0);  // out is listed: rebuild
    EXPECT_EQ(ctx.currentStamp(), ++s);
    ctx.connect(SGDynSigContext::Locked(ctx), b, 0, out, 0);
    EXPECT_EQ(ctx.currentStamp(), ++s);
    ctx.connect(SGDynSigContext::Locked(ctx), t, 0, out, 0);
    EXPECT_EQ(ctx.currentStamp(), ++s);
    ctx.disconnect(SGDynSigContext::Locked(ctx), t, 0, out, 0);  // t still feeds out: no rebuild
    EXPECT_EQ(ctx.currentStamp(), s);
    ctx.disconnect(SGDynSigContext::Locked(ctx), t, 0, out, 0);  // t feeds nothing now
    EXPECT_EQ(ctx.currentStamp(), ++s);
    EXPECT_EQ(list(), (std::vector<SGDynSigPipe*>{b, out}));

    // a is not listed after the disconnects, so removing it does not rebuild.
    delete a;  // a non-terminal pipe never rebuilds
    EXPECT_EQ(ctx.currentStamp(), s);
    auto* out2 = add<Sink>();  // a terminal pipe is listed by a build of its own
    EXPECT_EQ(ctx.currentStamp(), ++s);
    delete out2;  // and leaves by one
    EXPECT_EQ(ctx.currentStamp(), ++s);
}

TEST_F(Graph, SetContextWithThePresentContextChangesNothing) {
    auto* out = add<Sink>();
    auto* src = add<ConstantSource>();
    ctx.connect(SGDynSigContext::Locked(ctx), src, 0, out, 0);
    auto before = ctx.allPipes();
    int stamp = ctx.currentStamp();
    // Setting the same context again must not add a pipe twice or rebuild.
    out->setContext(&ctx);
    src->setContext(&ctx);
    EXPECT_EQ(ctx.allPipes(), before);
    EXPECT_EQ(ctx.currentStamp(), stamp);
    EXPECT_EQ(list().size(), 2u);
}

TEST_F(Graph, DestroyingAPipeRemovesBothRecordsOfEveryConnection) {
    auto* a = add<ConstantSource>();
    auto* t = add<Through>();
    auto* out = add<Sink>(2);
    ctx.connect(SGDynSigContext::Locked(ctx), a, 0, t, 0);
    ctx.connect(SGDynSigContext::Locked(ctx), t, 0, out, 0);
    ctx.connect(SGDynSigContext::Locked(ctx), t, 0, out, 1);
    ctx.connect(SGDynSigContext::Locked(ctx), a, 0, out, 1);
    // t had four references. Its destructor must clear both ends of each. Inlet 0 fed only by t
    // goes back to SGZeroSignal. Inlet 1, fed by t and a, reads a directly again.
    delete t;
    EXPECT_EQ(a->outlet(0).refs.size(), 1u);
    EXPECT_EQ(&out->inletSignal(0), &SGZeroSignal);
    EXPECT_EQ(&out->inletSignal(1), &a->outletSignal(0));
    EXPECT_EQ(list(), (std::vector<SGDynSigPipe*>{a, out}));
    EXPECT_EQ(ctx.allPipes().size(), 2u);
}

TEST(SGDynSigPipe, OutsideAnyContextItIsFreedAlone) {
    auto p = std::make_unique<Through>();
    EXPECT_EQ(p->context(), nullptr);
    // A pipe outside any context has nothing to unlink when freed.
    p.reset();  // nothing to touch; must simply not crash
}

TEST(SGDynSigContext, DestroysWhatIsLeftEvenWithConnectionsAndLoops) {
    auto ctx = std::make_unique<SGDynSigContext>();
    auto* a = new ConstantSource();
    auto* t = new Through(2, 1);
    auto* out = new Sink();
    // Pipes join in the order out, a, t, and t then gets a loop of its own.
    for (SGDynSigPipe* p : std::initializer_list<SGDynSigPipe*>{out, a, t}) p->setContext(ctx.get());
    ctx->connect(SGDynSigContext::Locked(*ctx), a, 0, t, 0);
    ctx->connect(SGDynSigContext::Locked(*ctx), t, 0, t, 1);
    ctx->connect(SGDynSigContext::Locked(*ctx), t, 0, out, 0);
    ctx->processBlock();
    // The context frees every pipe while connections, a summing path and a limiter are still in
    // place.
    ctx.reset();  // the sanitizer build checks nothing is used after it is freed
}

TEST_F(Graph, ResetAllReachesEveryListedPipe) {
    auto* out = add<Sink>();
    auto* unlisted = add<Sink>();
    // Both sinks are terminals and so listed. resetAll must reach each exactly once.
    ctx.resetAll();
    EXPECT_EQ(out->resets, 1);
    EXPECT_EQ(unlisted->resets, 1);
}

TEST_F(Graph, ProcessBlockAllocatesNothingAndTakesOnlyTheContextLock) {
    auto* a = add<ConstantSource>(0.5f);
    auto* b = add<ConstantSource>(0.25f);
    auto* loop = add<Through>(2, 1);
    auto* out = add<Sink>();
    ctx.connect(SGDynSigContext::Locked(ctx), a, 0, loop, 0);
    ctx.connect(SGDynSigContext::Locked(ctx), b, 0, loop, 0);     // a summing inlet
    ctx.connect(SGDynSigContext::Locked(ctx), loop, 0, loop, 1);  // and a limiter
    ctx.connect(SGDynSigContext::Locked(ctx), loop, 0, out, 0);
    ctx.startClock();
    // This first block does the first-touch work outside the counted span.
    ctx.processBlock();  // first touch of every block outside the measurement
    const bool countsLocks = AudioThreadGuard::countsLocks();
    AudioThreadGuard guard;
    for (int i = 0; i < 50; ++i) ctx.processBlock();
    // Fifty blocks through a summing inlet, a limiter and a running clock must not allocate or
    // free on this thread.
    EXPECT_EQ(guard.allocations(), 0);
    EXPECT_EQ(guard.frees(), 0);
    if (countsLocks) {
        // When locks can be counted, each block takes exactly one lock, the context's own.
        EXPECT_EQ(guard.locks(), 50);
    }
}

}  // namespace

// A graph edit needs proof of the lock: no edit, and no way into the context's pipe list,
// compiles without one.
template <typename C>
concept ConnectsUnlocked = requires(C& c, SGDynSigPipe* p) {
    // Each concept tries an edit call without a Locked argument. The static_assert below requires
    // that none of them compiles.
    c.connect(p, 0, p, 0);
};
template <typename C>
concept ConnectsAtUnlocked = requires(C& c, SGDynSigPipe* p) {
    c.connectAt(p, 0, p, 0, 0);
};
template <typename C>
concept DisconnectsUnlocked = requires(C& c, SGDynSigPipe* p) {
    c.disconnect(p, 0, p, 0);
};
template <typename C>
concept RebuildsUnlocked = requires(C& c) {
    c.rebuildUpdateList();
};
template <typename C>
concept AddsPipeUnlocked = requires(C& c, SGDynSigPipe* p) {
    c.addPipe(p);
};
template <typename C>
concept RemovesPipeUnlocked = requires(C& c, SGDynSigPipe* p) {
    c.removePipe(p);
};
static_assert(!ConnectsUnlocked<SGDynSigContext> && !ConnectsAtUnlocked<SGDynSigContext> &&
              !DisconnectsUnlocked<SGDynSigContext> && !RebuildsUnlocked<SGDynSigContext> &&
              !AddsPipeUnlocked<SGDynSigContext> && !RemovesPipeUnlocked<SGDynSigContext>);

TEST(SGDynSigContext, LockedHoldsOffTheAudioThreadForItsScopeAndNests) {
    SGDynSigContext ctx;
    auto* out = new Sink();
    out->setContext(&ctx);
    auto othersMayRun = [&ctx] {
        bool took = false;
        std::thread([&] {
            // The mutex is tried from another thread, because the thread that holds a lock taken
            // again in a nested scope could take it again itself.
            took = ctx.mutex().try_lock();
            if (took) ctx.mutex().unlock();
        }).join();
        return took;
    };
    {
        SGDynSigContext::Locked outer(ctx);
        EXPECT_FALSE(othersMayRun());
        {
            // The audio thread's own hold takes it again for every block.
            SGDynSigContext::Locked inner(ctx);
            // The inner hold and processBlock's own hold nest inside the outer one on this thread
            // without blocking.
            ctx.processBlock();
        }
        EXPECT_FALSE(othersMayRun());
    }
    // Only once the outer hold ends can another thread take the mutex.
    EXPECT_TRUE(othersMayRun());
    // The Sink ran once, in the one block run under the holds.
    EXPECT_EQ(out->calls, 1);
}
