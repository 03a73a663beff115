// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/lv2/LV2Worker.h"

// responseBuffer_ is as large as a whole ring, so any answer fits without allocating on the audio
// thread.
LV2Worker::LV2Worker() : schedule_{this, &scheduleCallback}, responseBuffer_(kRingBytes) {}

// stopping_ is set before the release, so the woken thread sees the flag and returns before join
// waits for it. Nothing happens when no thread was started.
void LV2Worker::stop() {
    if (!thread_.joinable()) return;
    stopping_.store(true);
    pending_.release();
    thread_.join();
}

// A plug-in without a work function gets no thread and interface_ stays null. scheduleCallback
// then refuses every request and active() is false.
void LV2Worker::start(LV2_Handle instance, const LV2_Worker_Interface* interface) {
    if (interface == nullptr || interface->work == nullptr) return;
    instance_ = instance;
    interface_ = interface;
    thread_ = std::thread([this] { threadMain(); });
}

// inRun_ picks the path. Outside run, the work is done at once and answered through respondAtOnce.
// Inside run, the request is copied into the ring and the semaphore is released once per request,
// so the thread takes one message per wake. A full ring gives NO_SPACE.
LV2_Worker_Status LV2Worker::scheduleCallback(LV2_Worker_Schedule_Handle handle,
                                              std::uint32_t size, const void* data) {
    auto* self = static_cast<LV2Worker*>(handle);
    if (self->interface_ == nullptr) return LV2_WORKER_ERR_UNKNOWN;
    if (!self->inRun_) {
        // Not on the audio path: nothing runs the instance meanwhile, so the work is done here.
        return self->interface_->work(self->instance_, &respondAtOnce, self, size, data);
    }
    if (!self->requests_.write(data, size)) return LV2_WORKER_ERR_NO_SPACE;
    self->pending_.release();
    return LV2_WORKER_SUCCESS;
}

// Runs on the worker thread; its answers wait in the ring until endRun hands them to the plug-in.
LV2_Worker_Status LV2Worker::respondCallback(LV2_Worker_Respond_Handle handle, std::uint32_t size,
                                             const void* data) {
    auto* self = static_cast<LV2Worker*>(handle);
    return self->responses_.write(data, size) ? LV2_WORKER_SUCCESS : LV2_WORKER_ERR_NO_SPACE;
}

LV2_Worker_Status LV2Worker::respondAtOnce(LV2_Worker_Respond_Handle handle, std::uint32_t size,
                                           const void* data) {
    auto* self = static_cast<LV2Worker*>(handle);
    if (self->interface_->work_response == nullptr) return LV2_WORKER_SUCCESS;
    return self->interface_->work_response(self->instance_, size, data);
}

// The request buffer is sized once to a whole ring. A wake that finds no message goes back to
// waiting.
void LV2Worker::threadMain() {
    std::vector<std::uint8_t> request(kRingBytes);
    while (true) {
        pending_.acquire();
        if (stopping_.load()) return;
        std::uint32_t size = 0;
        if (!requests_.peek(size)) continue;
        requests_.take(request.data(), size);
        interface_->work(instance_, &respondCallback, this, size, request.data());
    }
}

// inRun_ is cleared first, so work scheduled from here on is done at once. Then every queued
// answer is delivered in order, and only after that is end_run called.
void LV2Worker::endRun() {
    inRun_ = false;
    if (interface_ == nullptr) return;
    std::uint32_t size = 0;
    while (responses_.peek(size)) {
        responses_.take(responseBuffer_.data(), size);
        if (interface_->work_response)
            interface_->work_response(instance_, size, responseBuffer_.data());
    }
    if (interface_->end_run) interface_->end_run(instance_);
}
