// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include <lv2/urid/urid.h>

// The host's one URI-to-number map, shared by every plug-in instance and the host itself, and
// the two features that hand it to plug-ins. Plug-ins map their URIs while they are created;
// the map is safe from any thread but takes a lock, so the audio path uses only numbers mapped
// beforehand.
class LV2URIDMap {
public:
    static LV2URIDMap& instance();

    LV2_URID map(const char* uri);
    // The URI of a number; null for a number never given out.
    const char* unmap(LV2_URID urid);

    LV2_URID_Map* mapFeature() { return &map_; }
    LV2_URID_Unmap* unmapFeature() { return &unmap_; }

private:
    LV2URIDMap();
    static LV2_URID mapCallback(LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapCallback(LV2_URID_Unmap_Handle handle, LV2_URID urid);

    std::mutex mutex_;
    std::unordered_map<std::string, LV2_URID> numbers_;
    // A deque keeps each URI's characters where they are while it grows.
    std::deque<std::string> uris_;
    LV2_URID_Map map_;
    LV2_URID_Unmap unmap_;
};
