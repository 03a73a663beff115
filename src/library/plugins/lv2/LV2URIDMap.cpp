// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/lv2/LV2URIDMap.h"

// A function-local static, so it is built once, on first use, with initialisation the language
// makes thread-safe.
LV2URIDMap& LV2URIDMap::instance() {
    static LV2URIDMap map;
    return map;
}

LV2URIDMap::LV2URIDMap() : map_{this, &mapCallback}, unmap_{this, &unmapCallback} {}

// Numbers start at 1 and rise in the order URIs are first mapped, so 0 is never given out.
// try_emplace keeps the number of a URI seen before: mapping the same URI a second time gives the
// same number again.
LV2_URID LV2URIDMap::map(const char* uri) {
    if (uri == nullptr) return 0;
    std::lock_guard hold(mutex_);
    auto [it, added] = numbers_.try_emplace(uri, static_cast<LV2_URID>(uris_.size() + 1));
    if (added) uris_.emplace_back(uri);
    return it->second;
}

// The number n is found at uris_[n - 1]. The returned pointer stays valid because the deque never
// moves its strings.
const char* LV2URIDMap::unmap(LV2_URID urid) {
    std::lock_guard hold(mutex_);
    if (urid == 0 || urid > uris_.size()) return nullptr;
    return uris_[urid - 1].c_str();
}

LV2_URID LV2URIDMap::mapCallback(LV2_URID_Map_Handle handle, const char* uri) {
    return static_cast<LV2URIDMap*>(handle)->map(uri);
}

const char* LV2URIDMap::unmapCallback(LV2_URID_Unmap_Handle handle, LV2_URID urid) {
    return static_cast<LV2URIDMap*>(handle)->unmap(urid);
}
