// SPDX-License-Identifier: GPL-3.0-or-later
#include "signal/SGWorkerPool.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <optional>

#include "signal/SGLiveThread.h"
#include "signal/SGSchedule.h"

namespace {

constexpr std::uint64_t kStepMask = 0xffffffffu;

// How long a thread spins before it gives up its core, in nanoseconds. The driving thread
// waits inside a block for a task a worker is running; a worker waits for the tasks still to
// come and, between blocks, for the next block, which an off-line render starts within a few
// microseconds. Longer spins win nothing on an idle machine and lose much on a busy one: a
// worker spinning at real-time priority keeps its core from the driving thread it waits for.
constexpr std::int64_t kDrivingSpin = 50000;
constexpr std::int64_t kWorkerSpin = 20000;
// How many times a thread looks for a task of its own, a pause apart (some microseconds in
// all), before it takes another thread's.
constexpr unsigned kPatience = 128;

inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

std::int64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Spins until `limit` nanoseconds have gone by since the first call, then naps: a thread with
// real-time priority lets others have the core only by sleeping, and one without it gets no
// better turn from the scheduler by yielding.
class Waiter {
public:
    explicit Waiter(std::int64_t limit) : limit_(limit) {}
    // Whether the spin is over; the caller then naps or sleeps.
    bool spin() {
        spinPause();
        if ((++count_ & 63) != 0) return false;
        const std::int64_t now = nowNs();
        if (start_ == 0) start_ = now;
        return now - start_ > limit_;
    }
    void wait() {
        if (!spin()) return;
        timespec nap{0, 20000};
        nanosleep(&nap, nullptr);
    }
    void reset() { count_ = 0, start_ = 0; }

private:
    std::int64_t limit_;
    std::int64_t start_ = 0;
    unsigned count_ = 0;
};

long futex(std::atomic<std::uint32_t>& word, int op, std::uint32_t value) {
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
    return syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), op | FUTEX_PRIVATE_FLAG,
                   value, nullptr, nullptr, 0);
}

// The workers run at the audio threads' priority where the system grants it.
void raisePriority() {
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 60;
    const int maxPriority = sched_get_priority_max(SCHED_FIFO);
    if (param.sched_priority > maxPriority) param.sched_priority = maxPriority;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

}  // namespace

SGWorkerPool::~SGWorkerPool() { stopWorkers(); }

int SGWorkerPool::defaultThreadCount() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return cores - 1 < 1 ? 1 : cores - 1 > kMaxThreads ? kMaxThreads : cores - 1;
}

void SGWorkerPool::setWorkerCount(int workers) {
    if (workers < 0) workers = 0;
    if (workers > kMaxThreads - 1) workers = kMaxThreads - 1;
    if (workers == workerCount()) return;
    stopWorkers();
    quit_.store(false);
    for (int w = 0; w < workers; ++w) threads_.emplace_back([this, w] { workerMain(w + 1); });
}

void SGWorkerPool::stopWorkers() {
    if (threads_.empty()) return;
    quit_.store(true);
    // A new value, still closed, so that a worker on its way to sleep does not sleep.
    publishGeneration(kClosed | (++lastBlock_ & ~kClosed));
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

void SGWorkerPool::publishGeneration(std::uint32_t value) {
    generation_.store(value);
    if (sleepers_.load() > 0) futex(generation_, FUTEX_WAKE, INT_MAX);
}

void SGWorkerPool::quiesce() {
    // Between blocks the generation is closed, so no worker joins; those still inside leave
    // as soon as they see the block's steps all taken.
    while (inside_.load() != 0) std::this_thread::yield();
}

void SGWorkerPool::prepare(const SGSchedule& schedule) {
    schedule_ = &schedule;
    // Tasks cut for more threads than there are go to the driving thread's array.
    homes_ = std::clamp(schedule.homeCount(), 1, workerCount() + 1);
    std::int32_t first = 0;
    for (int h = 0; h < kMaxThreads; ++h) home_[h] = Home{first, 0};
    for (int h = 0; h < schedule.homeCount(); ++h) {
        Home& to = home_[h < homes_ ? h : 0];
        to.count += schedule.sharedTasksAt(h);
    }
    for (int h = 0; h < homes_; ++h) {
        home_[h].first = first;
        first += home_[h].count;
    }
    const std::int32_t needed = schedule.taskCount();
    if (needed <= capacity_) return;
    capacity_ = needed;
    pending_ = std::make_unique<Counter[]>(static_cast<std::size_t>(needed));
    slots_ = std::make_unique<Slot[]>(static_cast<std::size_t>(needed));
    // No block has this number: an untouched slot is never taken.
    for (std::int32_t i = 0; i < needed; ++i) slots_[i].value.store(~std::uint64_t(0));
}

void SGWorkerPool::run() {
    const SGSchedule& schedule = *schedule_;
    const std::int32_t total = schedule.taskCount();
    const std::uint32_t block = ++lastBlock_ & ~kClosed;
    for (std::int32_t t = 0; t < total; ++t)
        pending_[t].value.store(schedule.task(t).dependencyCount, std::memory_order_relaxed);
    completed_.store(0, std::memory_order_relaxed);
    drivingReady_.store(-1, std::memory_order_relaxed);
    for (int h = 0; h < homes_; ++h) {
        writeIndex_[h].value.store(0, std::memory_order_relaxed);
        readIndex_[h].value.store(std::uint64_t(block) << 32, std::memory_order_relaxed);
    }
    live_.store(SGLiveThread::isCurrent(), std::memory_order_relaxed);
    for (std::int32_t t = 0; t < total; ++t)
        if (schedule.task(t).dependencyCount == 0) makeReady(block, t);
    publishGeneration(block);

    Waiter waiter(kDrivingSpin);
    unsigned idle = 0;
    while (completed_.load(std::memory_order_acquire) != total) {
        std::int32_t t = drivingReady_.exchange(-1, std::memory_order_acquire);
        if (t >= 0 || take(block, 0, idle >= kPatience, t)) {
            execute(block, t);
            waiter.reset();
            idle = 0;
        } else {
            ++idle;
            waiter.wait();
        }
    }
    generation_.store(kClosed | block);
}

void SGWorkerPool::makeReady(std::uint32_t block, std::int32_t task) {
    if (schedule_->task(task).onDrivingThread) {
        drivingReady_.store(task, std::memory_order_release);
        return;
    }
    int h = schedule_->task(task).home;
    if (h >= homes_) h = 0;
    const std::uint32_t at = writeIndex_[h].value.fetch_add(1, std::memory_order_relaxed);
    slots_[home_[h].first + std::int32_t(at)].value.store(
        (std::uint64_t(block) << 32) | std::uint32_t(task), std::memory_order_release);
}

bool SGWorkerPool::take(std::uint32_t block, int home, bool steal, std::int32_t& task) {
    if (takeFrom(block, home, task)) return true;
    if (!steal && !usedUp(block, home)) return false;
    for (int h = 0; h < homes_; ++h)
        if (h != home && takeFrom(block, h, task)) return true;
    return false;
}

bool SGWorkerPool::takeFrom(std::uint32_t block, int home, std::int32_t& task) {
    std::atomic<std::uint64_t>& index = readIndex_[home].value;
    const Home& at = home_[home];
    std::uint64_t r = index.load(std::memory_order_acquire);
    for (;;) {
        if ((r >> 32) != block) return false;
        const std::uint32_t next = std::uint32_t(r & kStepMask);
        if (next >= std::uint32_t(at.count)) return false;
        const std::uint64_t slot = slots_[at.first + std::int32_t(next)].value.load(
            std::memory_order_acquire);
        if ((slot >> 32) != block) return false;  // reserved, not yet written
        if (index.compare_exchange_weak(r, r + 1, std::memory_order_acq_rel,
                                        std::memory_order_acquire)) {
            task = std::int32_t(slot & kStepMask);
            return true;
        }
    }
}

bool SGWorkerPool::usedUp(std::uint32_t block, int home) const {
    const std::uint64_t r = readIndex_[home].value.load(std::memory_order_acquire);
    return (r >> 32) != block || (r & kStepMask) >= std::uint64_t(home_[home].count);
}

bool SGWorkerPool::allTaken(std::uint32_t block) const {
    for (int h = 0; h < homes_; ++h)
        if (!usedUp(block, h)) return false;
    return true;
}

void SGWorkerPool::execute(std::uint32_t block, std::int32_t task) {
    schedule_->runTask(task);
    const SGSchedule::Task& done = schedule_->task(task);
    const std::int32_t* next = schedule_->successorsOf(done);
    for (std::int32_t k = 0; k < done.successorCount; ++k)
        if (pending_[next[k]].value.fetch_sub(1, std::memory_order_acq_rel) == 1)
            makeReady(block, next[k]);
    completed_.fetch_add(1, std::memory_order_release);
}

void SGWorkerPool::workerMain(int home) {
    raisePriority();
    std::uint32_t seen = generation_.load();
    Waiter waiter(kWorkerSpin);
    while (!quit_.load(std::memory_order_relaxed)) {
        const std::uint32_t g = generation_.load(std::memory_order_acquire);
        if ((g & kClosed) || g == seen) {
            if (!waiter.spin()) continue;
            sleepers_.fetch_add(1);
            if (generation_.load() == g && !quit_.load()) futex(generation_, FUTEX_WAIT, g);
            sleepers_.fetch_sub(1);
            waiter.reset();
            continue;
        }
        inside_.fetch_add(1);
        if (generation_.load() == g) {
            seen = g;
            work(g, home);
        }
        inside_.fetch_sub(1, std::memory_order_release);
        waiter.reset();
    }
}

void SGWorkerPool::work(std::uint32_t block, int home) {
    // Processors that hand slow work to the loader when run live do the same here.
    std::optional<SGLiveThread::Scope> live;
    if (live_.load(std::memory_order_relaxed)) live.emplace();
    // A worker beyond the tasks' homes (the schedule not yet cut for it) only helps out.
    const bool guest = home >= homes_;
    Waiter waiter(kWorkerSpin);
    unsigned idle = 0;
    for (;;) {
        std::int32_t t;
        if (take(block, guest ? 0 : home, guest || idle >= kPatience, t)) {
            execute(block, t);
            waiter.reset();
            idle = 0;
            continue;
        }
        if (allTaken(block)) return;
        ++idle;
        waiter.wait();
    }
}
