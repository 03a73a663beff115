// SPDX-License-Identifier: GPL-3.0-or-later
// The signal context's lock as the audio thread meets it: recursive, and priority-inheriting, so
// an edit that holds it on a normal-priority thread runs at the audio thread's priority while
// the audio thread waits.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "signal/SGMutex.h"

namespace {

// The scheduling priority the kernel gives a thread now (field 18 of its stat line): 20 for a
// normal thread at nice 0, -1 - p for a real-time one at priority p, a boost included.
int effectivePriority(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 1000;
    // The name (field 2) is in parentheses and may hold spaces: count from its end.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int k = 3; k <= 18 && rest >> field; ++k) {
    }
    return std::stoi(field);
}

TEST(ContextLock, IsRecursiveAndExcludesOtherThreads) {
    SGMutex m;
    m.lock();
    m.lock();
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = m.try_lock(); }).join();
    EXPECT_FALSE(otherGotIt);
    m.unlock();
    std::thread([&] { otherGotIt = m.try_lock(); }).join();
    EXPECT_FALSE(otherGotIt) << "still held once";
    m.unlock();
    std::thread([&] {
        otherGotIt = m.try_lock();
        if (otherGotIt) m.unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

TEST(ContextLock, TheHolderRunsAtThePriorityOfTheRealTimeThreadWaitingForIt) {
    SGMutex m;
    std::atomic<pid_t> holder{0};
    std::atomic<bool> letGo{false};
    std::thread edit([&] {
        m.lock();
        holder.store(gettid());
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!letGo.load() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m.unlock();
    });
    while (holder.load() == 0) std::this_thread::yield();
    const int before = effectivePriority(holder.load());

    std::atomic<int> started{0};  // 1: waiting at real-time priority, -1: not allowed here
    std::thread audio([&] {
        sched_param param{};
        param.sched_priority = 10;
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0) {
            started.store(-1);
            return;
        }
        started.store(1);
        m.lock();
        m.unlock();
    });
    while (started.load() == 0) std::this_thread::yield();
    int boosted = before;
    if (started.load() == 1) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (boosted != -11 && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            boosted = effectivePriority(holder.load());
        }
    }
    letGo.store(true);
    audio.join();
    edit.join();
    if (started.load() != 1) GTEST_SKIP() << "real-time scheduling is not allowed here";
    EXPECT_EQ(before, 20);
    EXPECT_EQ(boosted, -11) << "the holder kept its normal priority";
}

}  // namespace
