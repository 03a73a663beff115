// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A plug-in instance's own state (what its state interface saves) as one token of document
// text: records "key,type,flags,value" separated by ';', the key and type as URIs with every
// character outside a safe set written as %XX, the value in hexadecimal. File paths pass
// through the state:mapPath feature, which keeps them as absolute paths.
namespace LV2StateText {

struct Property {
    std::string key;
    std::string type;
    std::uint32_t flags = 0;
    std::vector<std::uint8_t> value;
};

// Asks the instance to save its state; empty when it has no state interface or stores nothing.
// Not on the audio thread.
std::string save(LV2_Handle instance, const LV2_State_Interface& interface);

// Gives the instance the state of a token. False when the token does not parse or the plug-in
// refuses it (its restore says so).
bool restore(LV2_Handle instance, const LV2_State_Interface& interface, const std::string& text);

std::string encode(const std::vector<Property>& properties);
std::optional<std::vector<Property>> decode(const std::string& text);

}  // namespace LV2StateText
