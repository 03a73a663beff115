// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "signal/SGDynSigPipe.h"
#include "signal/SGMutex.h"
#include "signal/SGOutletLimiter.h"
#include "signal/SGPoolGate.h"
#include "signal/SGSchedule.h"

class SGWorkerPool;

// The signal graph of one document: its pipes, the order they run in (the update list, built
// by walking back from the pipes without outlets), the limiters on outlets that close feedback
// cycles, and the transport clock the tempo-synchronised processors follow.
//
// Graph edits happen on one editing thread (the user-interface thread) under the lock;
// processBlock takes the lock itself, so the audio thread never sees a half-made change. An edit
// takes a Locked, made by a scoped hold of the lock, so an edit without the lock does not
// compile. The lock is recursive: the audio thread holds it for a whole device buffer and
// processBlock takes it again for every block inside.
//
// An edit under a Locked changes only the connection records, in a moment. The new update list,
// its limiters and its schedule (SGSchedule, by which a block runs on one thread or, with
// setThreadCount above 1, on a pool of workers beside the thread that calls processBlock) are
// built when the outermost Locked ends, after it has let go of the lock, on the editing thread
// from the graph as the edits left it; the lock is then taken again only to swap the new
// schedule in, and the old one is freed after it is let go. Many edits under one Locked (a
// document read, a paste, a selection deleted, a document closed) build once. Until the swap
// the blocks run the old schedule: a new connection is heard from the block after, and a pipe
// taken out of the context is taken out of the running schedule at once, so it may be freed as
// soon as the Locked ends. Either way every outlet comes out bit for bit as before.
// A block goes to the pool only when timing the schedule's blocks both ways shows that it pays
// (SGPoolGate).
class SGDynSigContext {
public:
    using OutletLimiter = SGOutletLimiter;

    // Holds the context's lock for its scope, and is what a graph edit takes to show that the
    // lock is held. Hold it no longer than the edit needs: the audio thread waits meanwhile.
    // The outermost hold on the editing thread builds and publishes what its edits changed
    // when it ends (see above): hold it across a batch of edits to build once.
    class Locked {
    public:
        explicit Locked(SGDynSigContext& context) : context_(context) { context.beginEdits(); }
        ~Locked() { context_.endEdits(); }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

        SGDynSigContext& context() const { return context_; }

    private:
        SGDynSigContext& context_;
    };

    // A batch of edits on the editing thread, each under a Locked of its own, that builds once
    // when the batch ends: the lock is let go between the edits, so reading a document,
    // pasting, deleting a selection or closing a document never holds the audio thread up for
    // long, and the blocks run the schedule from before the batch meanwhile. Batches nest.
    class Batch {
    public:
        explicit Batch(SGDynSigContext& context) : context_(context) { context.beginBatch(); }
        ~Batch() { context_.endBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SGDynSigContext& context_;
    };

    SGDynSigContext();
    ~SGDynSigContext();
    SGDynSigContext(const SGDynSigContext&) = delete;
    SGDynSigContext& operator=(const SGDynSigContext&) = delete;

    // For the holds that edit nothing through the context: the audio thread's hold over a
    // device buffer, a plug-in's state saved while it must not run.
    SGMutex& mutex() { return mutex_; }

    // Graph edits, user-interface thread, with this context's lock held. Pipes join and leave
    // through SGDynSigPipe::setContext and leaveContext, whose callers hold it too.
    bool connect(const Locked& held, SGDynSigPipe* src, int outlet, SGDynSigPipe* dst, int inlet);
    // connect, placing the connection at `position` among the inlet's connections (clamped to
    // their count): an inlet sums in that order, so putting a connection back where it was
    // keeps the sum bit-identical.
    bool connectAt(const Locked& held, SGDynSigPipe* src, int outlet, SGDynSigPipe* dst, int inlet,
                   int position);
    bool disconnect(const Locked& held, SGDynSigPipe* src, int outlet, SGDynSigPipe* dst,
                    int inlet);
    // The same for a note outlet and a note inlet (numbered apart from the signal ports). A note
    // inlet takes at most SGDynSigPipe::kMaxNoteSources connections; it merges their events
    // in the order the connections were made.
    bool connectNotes(const Locked& held, SGDynSigPipe* src, int noteOutlet, SGDynSigPipe* dst,
                      int noteInlet);
    bool connectNotesAt(const Locked& held, SGDynSigPipe* src, int noteOutlet, SGDynSigPipe* dst,
                        int noteInlet, int position);
    bool disconnectNotes(const Locked& held, SGDynSigPipe* src, int noteOutlet, SGDynSigPipe* dst,
                         int noteInlet);
    // The update list is built again when the hold ends.
    void rebuildUpdateList(const Locked& held);

    // The thread that drives the block: the audio thread live, the caller off-line. Both take
    // the lock themselves.
    void processBlock();
    void resetAll();

    // UI thread (takes the lock): how many threads run a block, the calling one included,
    // 1 to SGWorkerPool::kMaxThreads. One thread runs the schedule in order, with no worker.
    void setThreadCount(int threads);
    int threadCount() const { return threadCount_; }
    // How blocks use the pool when there is one: when timing shows that it pays (the default),
    // or every block, for the tests and benchmarks of the pool itself.
    enum class PoolUse { WhenItPays, Always };
    // UI thread (takes the lock).
    void setPoolUse(PoolUse use);
    // The gate's present choice, for the benchmarks' and tests' reports.
    const SGPoolGate& poolGate() const { return gate_; }
    const SGSchedule& schedule() const { return schedule_; }

    bool isListed(const SGDynSigPipe* pipe) const { return pipe->updateStamp == currentStamp_; }

    // Transport clock: plain single values, written by one thread and read by another.
    void startClock() { clockRunning_.store(true, std::memory_order_relaxed); }
    void stopClock() { clockRunning_.store(false, std::memory_order_relaxed); }
    bool isClockRunning() const { return clockRunning_.load(std::memory_order_relaxed); }
    double clockPosition() const { return clockPosition_.load(std::memory_order_relaxed); }
    void setClockPosition(double ticks) { clockPosition_.store(ticks, std::memory_order_relaxed); }
    double samplesPerTick() const { return samplesPerTick_.load(std::memory_order_relaxed); }
    void setSamplesPerTick(double value) { samplesPerTick_.store(value, std::memory_order_relaxed); }

    // How many times the update list was built: every build stamps the pipes it lists.
    std::int32_t currentStamp() const { return currentStamp_; }
    // The published list: the order of the last build, less the pipes taken out since.
    const std::vector<SGDynSigPipe*>& updateList() const { return updateList_; }
    const std::vector<SGDynSigPipe*>& allPipes() const { return allPipes_; }
    const std::vector<std::unique_ptr<OutletLimiter>>& limiters() const { return limiters_; }

private:
    // A pipe joins and leaves through these, so it keeps its records consistent with the
    // context's; and the destructor's deleted pipes disconnect through them under its own hold.
    friend class SGDynSigPipe;

    // The edits themselves. The lock is held: by the caller of a public edit, of a pipe's
    // setContext or leaveContext, or by the destructor.
    void addPipe(SGDynSigPipe* pipe);
    void removePipe(SGDynSigPipe* pipe);
    bool link(SGDynSigPipe* src, int outlet, SGDynSigPipe* dst, int inlet, int position);
    bool unlink(SGDynSigPipe* src, int outlet, SGDynSigPipe* dst, int inlet,
                bool fromBack = false);
    bool linkNotes(SGDynSigPipe* src, int outlet, SGDynSigPipe* dst, int inlet, int position);
    bool unlinkNotes(SGDynSigPipe* src, int outlet, SGDynSigPipe* dst, int inlet,
                     bool fromBack = false);
    // After a connection left a source: the order stays valid while it still feeds something.
    void sourceLostAReader(SGDynSigPipe* src);
    bool holds(const Locked& held) const { return &held.context() == this; }

    // A new update list, its limiters and its schedule, built on the editing thread without
    // the lock and published under it.
    struct Plan {
        std::uint64_t edits = 0;
        std::vector<SGDynSigPipe*> updateList;
        SGSchedule schedule;
        // For each limiter of the new list, the index of the present limiter it carries on,
        // or -1 for the fresh one beside it.
        std::vector<std::int32_t> kept;
        std::vector<std::unique_ptr<OutletLimiter>> fresh;
        std::vector<std::unique_ptr<OutletLimiter>> limiters;
    };

    // Editing thread: Locked's lock and release, Batch's begin and end.
    void beginEdits();
    void endEdits();
    void beginBatch();
    void endBatch();
    // Editing thread: the update list must be built again, at the end of the outermost hold, or
    // at once when there is none.
    void rebuild();
    // Editing thread: builds and publishes until no edit came in between.
    void rebuildAndPublish();
    Plan plan();
    // Editing thread, lock held: swaps the plan in; the plan keeps what it replaced.
    void publish(Plan& plan);
    // Editing thread, after publish and without the lock: where each published pipe sits.
    void notePositions();
    // Editing thread, lock held: the pipe is taken out of what the blocks run.
    void dropFromPublished(SGDynSigPipe* pipe);

    void visit(SGDynSigPipe* p, std::vector<SGDynSigPipe*>& list,
               std::vector<std::pair<SGDynSigPipe*, int>>& cycles);
    static bool validOutlet(const SGDynSigPipe* p, int outlet);
    static bool validInlet(const SGDynSigPipe* p, int inlet);
    void scheduleChanged();
    // The driving thread, lock held: one block on the pool or serially, as the gate says.
    void runSchedule();

    SGMutex mutex_;
    bool destroying_ = false;
    // Under the lock: the depth of Locked holds, whether a build is owed, and a count of the
    // edits so that a build overtaken by one is made again.
    int editDepth_ = 0;
    bool rebuildOwed_ = false;
    // Only the editing thread reads or writes it.
    int batchDepth_ = 0;
    std::uint64_t edits_ = 0;
    // The identity of the published build, unique across contexts.
    std::uint64_t published_ = 0;
    std::int32_t currentStamp_ = 0;
    std::vector<SGDynSigPipe*> terminalPipes_;
    std::vector<SGDynSigPipe*> updateList_;
    std::vector<SGDynSigPipe*> allPipes_;
    std::vector<std::unique_ptr<OutletLimiter>> limiters_;
    SGSchedule schedule_;
    std::unique_ptr<SGWorkerPool> pool_;
    int threadCount_ = 1;
    PoolUse poolUse_ = PoolUse::WhenItPays;
    SGPoolGate gate_;

    std::atomic<double> clockPosition_{0.0};
    std::atomic<double> samplesPerTick_{SGSampleRate * (1.0 / 48.0)};
    std::atomic<bool> clockRunning_{false};
};
