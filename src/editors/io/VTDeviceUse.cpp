// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/io/VTDeviceUse.h"

namespace VTDeviceUse {
namespace {

// A function-local static holds the one listener. Each setListener call replaces the previous one.
std::function<void()>& listener() {
    static std::function<void()> installed;
    return installed;
}

}  // namespace

void setListener(std::function<void()> l) { listener() = std::move(l); }

void changed() {
    // With no listener set, changed does nothing.
    if (listener()) listener()();
}

}  // namespace VTDeviceUse
