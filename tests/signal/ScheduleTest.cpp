// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "SchedulePipes.h"
#include "signal/SGDynSigContext.h"
#include "signal/SGSchedule.h"
#include "support/TestProcessors.h"

using vantrel::test::BatchedSmear;
using vantrel::test::CounterTap;
using vantrel::test::Sink;
using vantrel::test::Smear;

namespace {

// Every CounterTap made here reads and advances counter, which starts at 1.
struct Schedule : ::testing::Test {
    SGDynSigContext ctx;
    std::uint32_t counter = 1;

    template <typename P, typename... A>
    P* add(A&&... args) {
        auto* p = new P(std::forward<A>(args)...);
        p->setContext(&ctx);
        return p;
    }
    const SGSchedule& schedule() const { return ctx.schedule(); }

    // Linear search over all steps; -1 when no step holds the pipe, as after its deletion.
    int stepOf(const SGDynSigPipe* p) const {
        for (int s = 0; s < schedule().stepCount(); ++s) {
            const auto& step = schedule().step(s);
            const auto* pipes = schedule().pipesOf(step);
            if (std::find(pipes, pipes + step.pipeCount, p) != pipes + step.pipeCount) return s;
        }
        return -1;
    }
    // Whether `later` waits, directly or not, for `earlier`.
    bool waitsFor(const SGDynSigPipe* later, const SGDynSigPipe* earlier) const {
        // Depth-first walk from earlier's step along successor lists; seen stops a step from being
        // expanded twice, and a pipe counts as waiting for itself when both share a step.
        const int target = stepOf(later);
        std::vector<int> todo{stepOf(earlier)};
        std::set<int> seen;
        while (!todo.empty()) {
            const int s = todo.back();
            todo.pop_back();
            if (s == target) return true;
            if (!seen.insert(s).second) continue;
            const auto& step = schedule().step(s);
            const auto* next = schedule().successorsOf(step);
            todo.insert(todo.end(), next, next + step.successorCount);
        }
        return false;
    }
    // Every step's successors come after it, and the counts match the edges.
    void expectConsistent() const {
        // incoming counts the edges into each step, so a dependencyCount that drifts from the real
        // number of predecessors shows up as a mismatch.
        std::map<int, int> incoming;
        for (int s = 0; s < schedule().stepCount(); ++s) {
            const auto& step = schedule().step(s);
            const auto* next = schedule().successorsOf(step);
            for (int k = 0; k < step.successorCount; ++k) {
                // A successor always has a larger index, so running steps in index order never
                // runs one before a step it waits for.
                EXPECT_GT(next[k], s);
                ++incoming[next[k]];
            }
        }
        for (int s = 0; s < schedule().stepCount(); ++s)
            EXPECT_EQ(schedule().step(s).dependencyCount, incoming[s]) << "step " << s;
    }
};

TEST_F(Schedule, WithoutBatchesTheStepsAreTheUpdateList) {
    auto* a = add<Smear>();
    auto* b = add<Smear>();
    auto* c = add<CounterTap>(&counter);
    auto* out = add<Sink>(2);
    ctx.connect(SGDynSigContext::Locked(ctx), a, 0, c, 0);
    ctx.connect(SGDynSigContext::Locked(ctx), b, 0, out, 1);
    ctx.connect(SGDynSigContext::Locked(ctx), c, 0, out, 0);
    std::vector<SGDynSigPipe*> order;
    for (const auto& step : schedule().steps()) {
        ASSERT_EQ(step.pipeCount, 1);
        order.push_back(schedule().pipesOf(step)[0]);
    }
    // With no batched kind, each step holds one pipe and the steps follow the update list exactly.
    EXPECT_EQ(order, ctx.updateList());
    expectConsistent();
}

TEST_F(Schedule, ReadersWaitForWritersAndIndependentBranchesDoNot) {
    auto* a = add<Smear>();
    auto* b = add<Smear>();
    auto* c = add<Smear>();
    auto* out = add<Sink>(2);
    ctx.connect(SGDynSigContext::Locked(ctx), a, 0, b, 0);
    ctx.connect(SGDynSigContext::Locked(ctx), b, 0, out, 0);
    ctx.connect(SGDynSigContext::Locked(ctx), c, 0, out, 1);
    EXPECT_TRUE(waitsFor(b, a));
    EXPECT_TRUE(waitsFor(out, b));
    EXPECT_TRUE(waitsFor(out, c));
    EXPECT_FALSE(waitsFor(c, a));
    EXPECT_FALSE(waitsFor(c, b));
    EXPECT_FALSE(waitsFor(a, c));
    // Sources may run on any thread, while the sink is kept on the driving thread.
    EXPECT_FALSE(schedule().step(stepOf(a)).onDrivingThread);
    EXPECT_TRUE(schedule().step(stepOf(out)).onDrivingThread);
    // a, b and c are the three shared steps; out is not among them.
    EXPECT_EQ(schedule().sharedStepCount(), 3);
    expectConsistent();
}

// In a -> b -> a, one of them reads the other's last block: it must do so before the other
// writes this block's, so the feedback reader comes first too.
TEST_F(Schedule, AFeedbackReaderRunsBeforeTheWriterItReads) {
    auto* a = add<Smear>();
    auto* b = add<Smear>();
    auto* out = add<Sink>();
    ctx.connect(SGDynSigContext::Locked(ctx), a, 0, b, 0);
    ctx.connect(SGDynSigContext::Locked(ctx), b, 0, out, 0);
    ctx.connect(SGDynSigContext::Locked(ctx), b, 0, a, 1);
    // The feedback connection is broken by one limiter, and a comes first in the update list.
    ASSERT_EQ(ctx.updateList(), (std::vector<SGDynSigPipe*>{a, b, out}));
    ASSERT_EQ(ctx.limiters().size(), 1u);
    EXPECT_TRUE(waitsFor(b, a));
    // a reads b's last block through the limiter, so it need not wait for b in this block.
    EXPECT_FALSE(waitsFor(a, b));
    expectConsistent();
}

TEST_F(Schedule, PipesThatAreNotSelfContainedKeepTheirOrderOnTheDrivingThread) {
    std::vector<CounterTap*> taps;
    auto* out = add<Sink>(4);
    for (int k = 0; k < 4; ++k) {
        auto* src = add<Smear>();
        taps.push_back(add<CounterTap>(&counter));
        ctx.connect(SGDynSigContext::Locked(ctx), src, 0, taps.back(), 0);
        ctx.connect(SGDynSigContext::Locked(ctx), taps.back(), 0, out, k);
    }
    // The taps share one counter, so each waits for the tap before it, in the order they were
    // made.
    for (int k = 1; k < 4; ++k) EXPECT_TRUE(waitsFor(taps[k], taps[k - 1])) << k;
    for (CounterTap* t : taps) EXPECT_TRUE(schedule().step(stepOf(t)).onDrivingThread);
    EXPECT_TRUE(waitsFor(out, taps[3]));
    expectConsistent();
}

TEST_F(Schedule, IndependentPipesOfABatchedKindGoTogetherUpToSixteen) {
    // The counters are static and outlive a single test, so they start from zero here.
    BatchedSmear::batchCalls = 0;
    BatchedSmear::batchedPipes = 0;
    auto* out = add<Sink>();
    std::vector<BatchedSmear*> heads, tails;
    for (int k = 0; k < 19; ++k) {
        heads.push_back(add<BatchedSmear>());
        tails.push_back(add<BatchedSmear>());
        ctx.connect(SGDynSigContext::Locked(ctx), heads.back(), 0, tails.back(), 0);
        ctx.connect(SGDynSigContext::Locked(ctx), tails.back(), 0, out, 0);
    }
    auto* plain = add<Smear>();
    ctx.connect(SGDynSigContext::Locked(ctx), plain, 0, out, 0);

    // The 19 heads form one level and the 19 tails the next; each level splits as 16 plus 3.
    std::multiset<int> sizes;
    for (const auto& step : schedule().steps())
        if (step.batch) sizes.insert(step.pipeCount);
    // The heads on one level, the tails on the next: 16 + 3 each.
    EXPECT_EQ(sizes, (std::multiset<int>{3, 3, 16, 16}));
    for (int k = 0; k < 19; ++k) {
        EXPECT_TRUE(waitsFor(tails[k], heads[k]));
        // A tail never shares a batch with the head it reads.
        EXPECT_NE(stepOf(tails[k]), stepOf(heads[k]));
    }
    // A plain Smear has no batch routine, so it stays alone in its step.
    EXPECT_EQ(schedule().step(stepOf(plain)).pipeCount, 1);
    expectConsistent();

    ctx.processBlock();
    // One call for each batch, four in all; 38 is the 19 heads plus the 19 tails.
    EXPECT_EQ(BatchedSmear::batchCalls, 4);
    EXPECT_EQ(BatchedSmear::batchedPipes, 38);
}

// The tasks a task waits for, directly or not.
std::set<int> tasksBefore(const SGSchedule& schedule, int target) {
    // Walks down from target - 1: since successors always have larger indices, every later task is
    // already settled, so one pass finds every direct and indirect predecessor.
    std::set<int> before;
    for (int t = target - 1; t >= 0; --t) {
        const auto& task = schedule.task(t);
        const auto* next = schedule.successorsOf(task);
        for (int k = 0; k < task.successorCount; ++k)
            if (next[k] == target || before.count(next[k])) before.insert(t);
    }
    return before;
}

TEST_F(Schedule, EachLevelIsCutIntoAFewEvenTasks) {
    // 40 sources, each into a pipe of its own, all 40 of those summed into one inlet.
    constexpr int kWidth = 40;
    auto* out = add<Sink>();
    std::vector<Smear*> sources, middles;
    for (int k = 0; k < kWidth; ++k) {
        sources.push_back(add<Smear>());
        middles.push_back(add<Smear>());
        ctx.connect(SGDynSigContext::Locked(ctx), sources.back(), 0, middles.back(), 0);
        ctx.connect(SGDynSigContext::Locked(ctx), middles.back(), 0, out, 0);
    }
    for (int threads : {1, 2, 3}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        // A new thread count rebuilds the schedule, so the reference is taken after it.
        ctx.setThreadCount(threads);
        const SGSchedule& s = schedule();
        std::map<int, int> taskOfStep;
        std::vector<int> sharedSizes;
        std::map<int, int> incoming;
        for (int t = 0; t < s.taskCount(); ++t) {
            const auto& task = s.task(t);
            const auto* next = s.successorsOf(task);
            for (int k = 0; k < task.successorCount; ++k) {
                EXPECT_GT(next[k], t);
                ++incoming[next[k]];
            }
            for (int k = 0; k < task.stepCount; ++k) {
                const int step = s.stepsOf(task)[k];
                // Each step is in one task only, and on the same thread kind as that task.
                EXPECT_TRUE(taskOfStep.emplace(step, t).second);
                EXPECT_EQ(s.step(step).onDrivingThread, task.onDrivingThread);
            }
            if (!task.onDrivingThread) sharedSizes.push_back(task.stepCount);
        }
        for (int t = 0; t < s.taskCount(); ++t)
            EXPECT_EQ(s.task(t).dependencyCount, incoming[t]) << "task " << t;
        EXPECT_EQ(static_cast<int>(taskOfStep.size()), s.stepCount());
        EXPECT_EQ(s.sharedTaskCount(), static_cast<int>(sharedSizes.size()));
        // Two levels of 40 even steps: as many tasks for each thread, of 40 / tasks steps.
        const int perLevel = threads * SGSchedule::kTasksPerThread;
        ASSERT_EQ(static_cast<int>(sharedSizes.size()), 2 * perLevel);
        for (int size : sharedSizes) {
            EXPECT_GE(size, kWidth / perLevel);
            EXPECT_LE(size, kWidth / perLevel + 1);
        }
        // A source and the pipe it feeds are never in one task, but have one home thread, so
        // that the source's block is still in that core's cache; the sum waits for them all.
        const std::set<int> beforeOut = tasksBefore(s, taskOfStep[stepOf(out)]);
        // The 40 chains are checked one by one against the task holding out.
        for (int k = 0; k < kWidth; ++k) {
            const int middle = taskOfStep[stepOf(middles[static_cast<std::size_t>(k)])];
            const int source = taskOfStep[stepOf(sources[static_cast<std::size_t>(k)])];
            EXPECT_NE(source, middle);
            EXPECT_TRUE(tasksBefore(s, middle).count(source));
            EXPECT_TRUE(beforeOut.count(middle));
            EXPECT_EQ(s.task(source).home, s.task(middle).home) << "chain " << k;
        }
        // Every thread is home to the same share of each level.
        ASSERT_EQ(s.homeCount(), threads);
        for (int h = 0; h < threads; ++h)
            EXPECT_EQ(s.sharedTasksAt(h), 2 * SGSchedule::kTasksPerThread) << "thread " << h;
    }
}

TEST_F(Schedule, RemovingAPipeTakesItOutOfTheSchedule) {
    auto* a = add<Smear>();
    auto* b = add<Smear>();
    auto* out = add<Sink>();
    ctx.connect(SGDynSigContext::Locked(ctx), a, 0, out, 0);
    ctx.connect(SGDynSigContext::Locked(ctx), b, 0, out, 0);
    // Deleting the pipe while it is still in the context takes its step out, leaving a and out.
    delete b;
    EXPECT_EQ(stepOf(b), -1);
    EXPECT_EQ(schedule().stepCount(), 2);
    // A block still runs after the deletion.
    ctx.processBlock();
}

}  // namespace
