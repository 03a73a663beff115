// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

// The program's one sound-file loader: a thread that reads and converts the sound files the
// players ask for while they play live, so the audio thread never touches a file. Each player's
// file is a job (VTSoundLoadSlot); the audio thread only bumps a counter and wakes the loader,
// which serves every job that has a request waiting and frees what the players hand back.
//
// The thread starts with the first job and sleeps while there is nothing to do. The loader is
// never destroyed, so a job that goes at the very end of the run still finds it.
class VTSoundLoader {
public:
    class Job {
    public:
        virtual ~Job() = default;

    protected:
        friend class VTSoundLoader;
        // Loader thread: load what the newest request asks for, free what was handed back.
        virtual void serve() = 0;
        // Whether every request made so far has been served.
        virtual bool served() const = 0;
    };

    static VTSoundLoader& instance();

    // User-interface thread (a player's construction and destruction). remove waits until a
    // load of the job in progress has ended.
    void add(Job& job);
    void remove(Job& job);

    // Any thread, the audio thread included: never blocks, allocates or takes a lock.
    void wake() {
        signal_.fetch_add(1, std::memory_order_release);
        signal_.notify_one();
    }

    // Never on the audio thread: waits until the job's requests have all been served.
    void waitFor(const Job& job);
    // Never on the audio thread: waits until every job's requests have been served.
    void waitForAll();

private:
    VTSoundLoader() = default;
    void run();
    void serveAll();

    std::mutex mutex_;  // the job list, and every job while it is served
    std::condition_variable servedChanged_;
    std::vector<Job*> jobs_;
    bool started_ = false;
    std::atomic<std::uint32_t> signal_{0};
};
