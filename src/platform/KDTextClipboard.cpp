// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KDTextClipboard.h"

#include "platform/KDMemoryClipboard.h"

namespace {
KDTextClipboard* installed = nullptr;
}

KDTextClipboard& KDTextClipboard::current() {
    // Made on first use, this fallback is returned whenever install() has never been called or
    // last received nullptr.
    static KDMemoryClipboard fallback;
    return installed != nullptr ? *installed : fallback;
}

void KDTextClipboard::install(KDTextClipboard* clipboard) { installed = clipboard; }
