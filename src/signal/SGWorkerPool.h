// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class SGSchedule;

// Worker threads that run a schedule's tasks beside the thread driving the block. The driving
// thread holds the context's lock for the block and works too; it alone runs the tasks bound
// to it. Hand-off is lock-free: each task has a counter of unfinished dependencies, reset at
// the start of every block, and a task whose counter reaches zero goes into its home thread's
// fixed array, which the threads take from with one compare-and-swap. A thread takes from its
// own array; from the others' only once its own is used up, or when it has found nothing for
// a while (a worker the system has not woken yet must not hold the block up). Every counter
// and index that several threads write has a cache line of its own, so that one thread's
// hand-off does not steal the line another is reading.
//
// Waiting is spinning first, for a few tens of microseconds: a task another thread runs takes
// that long, and an off-line render's next block follows at once. Then a thread gives up its
// core: inside a block with short naps, between blocks on a futex, so that between live blocks,
// which come every few milliseconds, no core is burnt, and a driving thread with real-time
// priority never keeps a worker without it from the core it needs.
//
// Nothing on the audio path allocates or locks. A block's shared state is tagged with its
// number, so a worker that is late for a block can never touch the next one.
class SGWorkerPool {
public:
    static constexpr int kMaxThreads = 8;
    // "Processing threads" unless the user chose: one fewer than the processor's cores, so the
    // user interface and the sound server keep one, from 1 to kMaxThreads.
    static int defaultThreadCount();

    SGWorkerPool() = default;
    ~SGWorkerPool();
    SGWorkerPool(const SGWorkerPool&) = delete;
    SGWorkerPool& operator=(const SGWorkerPool&) = delete;

    // UI thread, no block running (the context's lock held): `workers` threads beside the
    // driving one, 0 to kMaxThreads - 1.
    void setWorkerCount(int workers);
    int workerCount() const { return static_cast<int>(threads_.size()); }

    // UI thread, no block running: waits until no worker looks at the schedule any more, so
    // that it can be rebuilt.
    void quiesce();
    // UI thread, no block running, after quiesce: the counters sized for this schedule, which
    // is the one every later run passes.
    void prepare(const SGSchedule& schedule);

    // The driving thread (audio thread, context's lock held): every task of the schedule
    // given to prepare, on this thread and the workers; returns when all are done.
    void run();

private:
    static constexpr std::uint32_t kClosed = 0x80000000u;
    static constexpr std::size_t kLine = 64;

    struct alignas(kLine) Counter {
        std::atomic<std::int32_t> value{0};
    };
    struct alignas(kLine) Slot {
        std::atomic<std::uint64_t> value{0};
    };

    struct alignas(kLine) ReadIndex {
        // (block << 32) | index of the next slot to take.
        std::atomic<std::uint64_t> value{0};
    };
    struct alignas(kLine) WriteIndex {
        std::atomic<std::uint32_t> value{0};
    };
    // The ready tasks of one home thread: slots_[first] onwards, `count` in a block.
    struct Home {
        std::int32_t first = 0;
        std::int32_t count = 0;
    };

    void workerMain(int home);
    void work(std::uint32_t block, int home);
    // A ready task, from `home`'s array, or from another's when `steal` or when `home`'s is
    // used up.
    bool take(std::uint32_t block, int home, bool steal, std::int32_t& task);
    bool takeFrom(std::uint32_t block, int home, std::int32_t& task);
    bool usedUp(std::uint32_t block, int home) const;
    bool allTaken(std::uint32_t block) const;
    void execute(std::uint32_t block, std::int32_t task);
    void makeReady(std::uint32_t block, std::int32_t task);
    void stopWorkers();
    void publishGeneration(std::uint32_t value);

    const SGSchedule* schedule_ = nullptr;
    std::int32_t capacity_ = 0;
    std::unique_ptr<Counter[]> pending_;
    // (block << 32) | task, written once per block each; grouped by home.
    std::unique_ptr<Slot[]> slots_;
    int homes_ = 1;
    Home home_[kMaxThreads];
    ReadIndex readIndex_[kMaxThreads];
    WriteIndex writeIndex_[kMaxThreads];
    alignas(kLine) std::atomic<std::int32_t> drivingReady_{-1};
    alignas(kLine) std::atomic<std::int32_t> completed_{0};

    // The running block's number, with kClosed set between blocks. Workers sleep on it.
    alignas(kLine) std::atomic<std::uint32_t> generation_{kClosed};
    std::atomic<bool> live_{false};
    std::uint32_t lastBlock_ = 0;
    alignas(kLine) std::atomic<std::int32_t> inside_{0};
    std::atomic<std::int32_t> sleepers_{0};
    std::atomic<bool> quit_{false};
    std::vector<std::thread> threads_;
};
