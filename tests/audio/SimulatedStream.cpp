// SPDX-License-Identifier: GPL-3.0-or-later
#include "SimulatedStream.h"

#include <chrono>
#include <future>
#include <thread>

#include "audio/EWaveError.h"

namespace vantrel::test {

// StopStream blocks until the queued buffers play, so it runs on its own thread with first just
// before it, and an EWaveError comes back as its text instead of being thrown. Meanwhile this
// thread advances the devices one output buffer every 2 ms, giving up after 10 s.
std::string SimulatedStreamTest::StopWhileAdvancing(const std::function<void()>& first) {
    auto stopped = std::async(std::launch::async, [this, &first]() -> std::string {
        if (first) first();
        try {
            stream->StopStream();
        } catch (const EWaveError& e) {
            return e.what();
        }
        return "";
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (stopped.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
        sim.Advance(frames());
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "StopStream did not return";
            break;
        }
    }
    return stopped.get();
}

}  // namespace vantrel::test
