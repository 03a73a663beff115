// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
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
// Graph edits happen on the user-interface thread under the lock; processBlock takes the lock
// itself, so the audio thread never sees a half-made change. An edit takes a Locked, made by
// a scoped hold of the lock, so an edit without the lock does not compile. The lock is
// recursive: the audio thread holds it for a whole device buffer and processBlock takes it
// again for every block inside.
//
// Every change of the update list also remakes the schedule (SGSchedule), by which a block
// runs on one thread or, with setThreadCount above 1, on a pool of workers beside the thread
// that calls processBlock. Either way every outlet comes out bit for bit the same. A block goes
// to the pool only when timing the schedule's blocks both ways shows that it pays (SGPoolGate).
class SGDynSigContext {
public:
    using OutletLimiter = SGOutletLimiter;

    // Holds the context's lock for its scope, and is what a graph edit takes to show that the
    // lock is held. Hold it no longer than the edit needs: the audio thread waits meanwhile.
    class Locked {
    public:
        explicit Locked(SGDynSigContext& context) : context_(context), hold_(context.mutex_) {}
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

        SGDynSigContext& context() const { return context_; }

    private:
        SGDynSigContext& context_;
        std::lock_guard<SGMutex> hold_;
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

    std::int32_t currentStamp() const { return currentStamp_; }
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
    bool unlink(SGDynSigPipe* src, int outlet, SGDynSigPipe* dst, int inlet);
    void rebuild();
    bool holds(const Locked& held) const { return &held.context() == this; }

    void visit(SGDynSigPipe* p);
    void keepLimiter(SGDynSigPipe* source, int outlet);
    static bool validOutlet(const SGDynSigPipe* p, int outlet);
    static bool validInlet(const SGDynSigPipe* p, int inlet);
    void scheduleChanged();
    // The driving thread, lock held: one block on the pool or serially, as the gate says.
    void runSchedule();

    SGMutex mutex_;
    bool destroying_ = false;
    std::int32_t currentStamp_ = 0;
    std::vector<SGDynSigPipe*> terminalPipes_;
    std::vector<SGDynSigPipe*> updateList_;
    std::vector<SGDynSigPipe*> allPipes_;
    std::vector<std::unique_ptr<OutletLimiter>> limiters_;
    std::vector<std::unique_ptr<OutletLimiter>> spareLimiters_;
    SGSchedule schedule_;
    std::unique_ptr<SGWorkerPool> pool_;
    int threadCount_ = 1;
    PoolUse poolUse_ = PoolUse::WhenItPays;
    SGPoolGate gate_;

    std::atomic<double> clockPosition_{0.0};
    std::atomic<double> samplesPerTick_{SGSampleRate * (1.0 / 48.0)};
    std::atomic<bool> clockRunning_{false};
};
