// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <lv2/worker/worker.h>

#include <atomic>
#include <cstdint>
#include <semaphore>
#include <thread>
#include <vector>

#include "library/plugins/lv2/LV2MessageRing.h"

// The worker feature of one plug-in instance: work the plug-in schedules from run() is done
// on a thread of its own, and the answers go back to the plug-in at the end of its next run().
// Work scheduled outside run() (while state is restored) is done at once on the calling thread.
class LV2Worker {
public:
    static constexpr std::uint32_t kRingBytes = 1u << 16;

    LV2Worker();
    ~LV2Worker() { stop(); }
    // Stops the thread, if one runs; the instance must not run any more.
    void stop();
    LV2Worker(const LV2Worker&) = delete;
    LV2Worker& operator=(const LV2Worker&) = delete;

    // The feature given to the plug-in at instantiation.
    LV2_Worker_Schedule* scheduleFeature() { return &schedule_; }
    // Once the instance exists: its worker interface, or null when it has none (then nothing
    // is ever scheduled and no thread runs).
    void start(LV2_Handle instance, const LV2_Worker_Interface* interface);

    // Audio thread, around the plug-in's run().
    void beginRun() { inRun_ = true; }
    void endRun();

    bool active() const { return interface_ != nullptr; }

private:
    static LV2_Worker_Status scheduleCallback(LV2_Worker_Schedule_Handle handle, std::uint32_t size,
                                              const void* data);
    static LV2_Worker_Status respondCallback(LV2_Worker_Respond_Handle handle, std::uint32_t size,
                                             const void* data);
    static LV2_Worker_Status respondAtOnce(LV2_Worker_Respond_Handle handle, std::uint32_t size,
                                           const void* data);
    void threadMain();

    LV2_Worker_Schedule schedule_;
    LV2_Handle instance_ = nullptr;
    const LV2_Worker_Interface* interface_ = nullptr;
    LV2MessageRing requests_{kRingBytes};
    LV2MessageRing responses_{kRingBytes};
    // Audio thread's copy of one answer, sized once.
    std::vector<std::uint8_t> responseBuffer_;
    std::counting_semaphore<> pending_{0};
    std::atomic<bool> stopping_{false};
    bool inRun_ = false;
    std::thread thread_;
};
