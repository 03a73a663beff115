// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// How one kind of contraption names its inlets and outlets for the patcher's hints ("Left In",
// "Ch 3 Right"). A rule is given the port's index and the side's port count, so a family whose
// members differ only in their number of channels shares one rule.
class VTPortNames {
public:
    using Rule = std::function<std::string(int index, int count)>;

    VTPortNames() = default;
    VTPortNames(Rule inlets, Rule outlets)
        : inlets_(std::move(inlets)), outlets_(std::move(outlets)) {}

    // The name of a port; empty when the kind has no rule for that side or the rule has no
    // name for the index.
    std::string inlet(int index, int count) const { return apply(inlets_, index, count); }
    std::string outlet(int index, int count) const { return apply(outlets_, index, count); }
    bool empty() const { return !inlets_ && !outlets_; }

    // The names in port order.
    static Rule list(std::initializer_list<const char*> names);
    static Rule list(std::vector<std::string> names);
    // "Left <what>" and "Right <what>".
    static Rule leftRight(const std::string& what);
    // "<prefix> 1", "<prefix> 2", ...
    static Rule numbered(std::string prefix);
    // Channels that come as left and right pairs: "Ch 1 Left", "Ch 1 Right", "Ch 2 Left", ...
    static Rule stereoChannels();
    // One port is "<what>", two are "Left <what>" and "Right <what>", more are numbered
    // "<what> 1" ... (a plug-in's ports whose count is only known once it is loaded).
    static Rule byCount(std::string what);

private:
    static std::string apply(const Rule& rule, int index, int count) {
        return rule && index >= 0 && index < count ? rule(index, count) : std::string();
    }

    Rule inlets_;
    Rule outlets_;
};
