// SPDX-License-Identifier: GPL-3.0-or-later
#include "wave/VTSoundLoader.h"

#include <algorithm>
#include <thread>

// The loader is allocated on first use and never deleted, so the detached thread started in add
// can keep using it until the process ends.
VTSoundLoader& VTSoundLoader::instance() {
    // Never destroyed: players that outlive static destruction's order still find it.
    static VTSoundLoader* loader = new VTSoundLoader;
    return *loader;
}

void VTSoundLoader::add(Job& job) {
    std::lock_guard<std::mutex> hold(mutex_);
    jobs_.push_back(&job);
    if (started_) return;
    started_ = true;
    // The flag is set under the mutex, so only one thread is ever started however many jobs arrive
    // at once; it is detached and never joined.
    std::thread([this] { run(); }).detach();
}

void VTSoundLoader::remove(Job& job) {
    std::lock_guard<std::mutex> hold(mutex_);
    // This takes the mutex that serveAll holds while it serves every job, so a serve of this job
    // already under way ends before the job leaves the list.
    jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), &job), jobs_.end());
}

void VTSoundLoader::run() {
    for (;;) {
        // The counter is read before serving, so a wake that comes during serveAll changes it and
        // the wait returns at once instead of missing that request.
        const std::uint32_t seen = signal_.load(std::memory_order_acquire);
        serveAll();
        signal_.wait(seen, std::memory_order_acquire);
    }
}

void VTSoundLoader::serveAll() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        for (Job* job : jobs_) job->serve();
    }
    // Waiters are told after the lock is released, so they can take it at once to recheck
    // served().
    servedChanged_.notify_all();
}

void VTSoundLoader::waitFor(const Job& job) {
    std::unique_lock<std::mutex> hold(mutex_);
    servedChanged_.wait(hold, [&job] { return job.served(); });
}

void VTSoundLoader::waitForAll() {
    std::unique_lock<std::mutex> hold(mutex_);
    servedChanged_.wait(hold, [this] {
        return std::all_of(jobs_.begin(), jobs_.end(), [](const Job* j) { return j->served(); });
    });
}
