// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/KDWaveStream.h"

namespace vantrel::test {

// Stops a stream and unhooks its processor when the test's scope ends, however it ends: a
// failed ASSERT returns from the test body while the stream's thread would otherwise go on
// calling a processor that lives on that body's stack. Declare it after the processor, so it
// goes first.
class StopOnExit {
public:
    explicit StopOnExit(KDWaveStream& stream) : stream_(stream) {}
    StopOnExit(const StopOnExit&) = delete;
    StopOnExit& operator=(const StopOnExit&) = delete;
    ~StopOnExit() {
        try {
            stream_.StopStream();
        } catch (...) {
            // A server that went away is reported by the test that caused it, not here.
        }
        stream_.SetOnProcess(nullptr);
    }

private:
    KDWaveStream& stream_;
};

}  // namespace vantrel::test
