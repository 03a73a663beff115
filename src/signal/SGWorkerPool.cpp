#include "signal/SGWorkerPool.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <optional>

#include "signal/SGLiveThread.h"
#include "signal/SGSchedule.h"

namespace {

constexpr std::uint64_t kStepMask = 0xffffffffu;
// About 20 to 50 microseconds of spinning: long enough to catch the next block of an off-line
// render, short enough to leave the core to others between live blocks.
constexpr int kSpinsBeforeSleep = 4000;
inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waiting inside a block for a step another thread is running. After a while the core is
// offered to others, and at last given up for a moment: a worker that did not get real-time
// priority may be waiting for the very core a real-time driving thread spins on.
void backOff(int& idle) {
    ++idle;
    if (idle < 256) {
        spinPause();
    } else if (idle < 512) {
        sched_yield();
    } else {
        timespec nap{0, 20000};
        nanosleep(&nap, nullptr);
    }
}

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
    for (int w = 0; w < workers; ++w) threads_.emplace_back([this] { workerMain(); });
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
    const std::int32_t needed = schedule.stepCount();
    if (needed <= capacity_) return;
    capacity_ = needed;
    pending_ = std::make_unique<std::atomic<std::int32_t>[]>(static_cast<std::size_t>(needed));
    slots_ = std::make_unique<std::atomic<std::uint64_t>[]>(static_cast<std::size_t>(needed));
    // No block has this number: an untouched slot is never taken.
    for (std::int32_t i = 0; i < needed; ++i) slots_[i].store(~std::uint64_t(0));
}

void SGWorkerPool::run() {
    const SGSchedule& schedule = *schedule_;
    const std::int32_t total = schedule.stepCount();
    const std::uint32_t block = ++lastBlock_ & ~kClosed;
    for (std::int32_t s = 0; s < total; ++s)
        pending_[s].store(schedule.step(s).dependencyCount, std::memory_order_relaxed);
    completed_.store(0, std::memory_order_relaxed);
    drivingReady_.store(-1, std::memory_order_relaxed);
    writeIndex_.store(0, std::memory_order_relaxed);
    readIndex_.store(std::uint64_t(block) << 32, std::memory_order_relaxed);
    live_.store(SGLiveThread::isCurrent(), std::memory_order_relaxed);
    for (std::int32_t s = 0; s < total; ++s)
        if (schedule.step(s).dependencyCount == 0) makeReady(block, s);
    publishGeneration(block);

    int idle = 0;
    while (completed_.load(std::memory_order_acquire) != total) {
        std::int32_t s = drivingReady_.exchange(-1, std::memory_order_acquire);
        if (s >= 0 || takeShared(block, s)) {
            execute(block, s);
            idle = 0;
        } else {
            backOff(idle);
        }
    }
    generation_.store(kClosed | block);
}

void SGWorkerPool::makeReady(std::uint32_t block, std::int32_t step) {
    if (schedule_->step(step).onDrivingThread) {
        drivingReady_.store(step, std::memory_order_release);
        return;
    }
    const std::uint32_t at = writeIndex_.fetch_add(1, std::memory_order_relaxed);
    slots_[at].store((std::uint64_t(block) << 32) | std::uint32_t(step),
                     std::memory_order_release);
}

bool SGWorkerPool::takeShared(std::uint32_t block, std::int32_t& step) {
    std::uint64_t r = readIndex_.load(std::memory_order_acquire);
    for (;;) {
        if ((r >> 32) != block) return false;
        const std::uint32_t at = std::uint32_t(r & kStepMask);
        if (at >= std::uint32_t(schedule_->sharedStepCount())) return false;
        const std::uint64_t slot = slots_[at].load(std::memory_order_acquire);
        if ((slot >> 32) != block) return false;  // reserved, not yet written
        if (readIndex_.compare_exchange_weak(r, r + 1, std::memory_order_acq_rel,
                                             std::memory_order_acquire)) {
            step = std::int32_t(slot & kStepMask);
            return true;
        }
    }
}

void SGWorkerPool::execute(std::uint32_t block, std::int32_t step) {
    schedule_->runStep(step);
    const SGSchedule::Step& done = schedule_->step(step);
    const std::int32_t* next = schedule_->successorsOf(done);
    for (std::int32_t k = 0; k < done.successorCount; ++k)
        if (pending_[next[k]].fetch_sub(1, std::memory_order_acq_rel) == 1)
            makeReady(block, next[k]);
    completed_.fetch_add(1, std::memory_order_release);
}

void SGWorkerPool::workerMain() {
    raisePriority();
    std::uint32_t seen = generation_.load();
    int spins = 0;
    while (!quit_.load(std::memory_order_relaxed)) {
        const std::uint32_t g = generation_.load(std::memory_order_acquire);
        if ((g & kClosed) || g == seen) {
            if (++spins < kSpinsBeforeSleep) {
                spinPause();
                continue;
            }
            sleepers_.fetch_add(1);
            if (generation_.load() == g && !quit_.load()) futex(generation_, FUTEX_WAIT, g);
            sleepers_.fetch_sub(1);
            spins = 0;
            continue;
        }
        inside_.fetch_add(1);
        if (generation_.load() == g) {
            seen = g;
            work(g);
        }
        inside_.fetch_sub(1, std::memory_order_release);
        spins = 0;
    }
}

void SGWorkerPool::work(std::uint32_t block) {
    // Processors that hand slow work to the loader when run live do the same here.
    std::optional<SGLiveThread::Scope> live;
    if (live_.load(std::memory_order_relaxed)) live.emplace();
    int idle = 0;
    for (;;) {
        std::int32_t s;
        if (takeShared(block, s)) {
            execute(block, s);
            idle = 0;
            continue;
        }
        const std::uint64_t r = readIndex_.load(std::memory_order_acquire);
        if ((r >> 32) != block || (r & kStepMask) >= std::uint64_t(schedule_->sharedStepCount()))
            return;
        backOff(idle);
    }
}
