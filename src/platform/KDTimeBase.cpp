// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KDTimeBase.h"

#include <chrono>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;

// Taken while the program's static objects are made, or earlier if one of them asks the time
// from its constructor: a plain static here could still be unset then.
Clock::time_point programStart() {
    static const Clock::time_point start = Clock::now();
    return start;
}
[[maybe_unused]] const Clock::time_point startedWithTheProgram = programStart();

Clock::duration sinceStart() { return Clock::now() - programStart(); }

}  // namespace

std::uint32_t kdTimeGetTime() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart()).count();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

double kdTimeNowMs() {
    return std::fmod(std::chrono::duration<double, std::milli>(sinceStart()).count(), 4294967296.0);
}
