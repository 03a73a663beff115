// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <future>

#include "signal/SGMutex.h"

namespace vantrel::test {

// Whether some thread holds the lock now. The lock is recursive, so asking on the calling
// thread would always succeed: another thread tries it instead.
inline bool heldByAnyone(SGMutex& mutex) {
    return !std::async(std::launch::async, [&mutex] {
                if (!mutex.try_lock()) return false;
                mutex.unlock();
                return true;
            }).get();
}

}  // namespace vantrel::test
