// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

// How a test holds the fixture plug-in inside its save(): while `held` is set, save() waits
// (for at most twenty seconds), and `saving` is set for as long as it is inside.
struct LV2FixtureSaveGate {
    std::atomic<bool> held{false};
    std::atomic<bool> saving{false};
};
