// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "signal/SGDynSigContext.h"

// Holds the signal context's lock for a scope, when there is a context: the editors' changes
// that the audio thread must not see half made.
class VTSignalLock {
public:
    explicit VTSignalLock(SGDynSigContext* context) {
        if (context) held_.emplace(*context);
    }
    VTSignalLock(const VTSignalLock&) = delete;
    VTSignalLock& operator=(const VTSignalLock&) = delete;

private:
    std::optional<SGDynSigContext::Locked> held_;
};
