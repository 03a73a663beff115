// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/plugins/PluginParameter.h"
#include "params/SGPropertyUnits.h"

// Formats the value of one plug-in parameter as its description says: a scale point's label,
// "on" or "off" for a toggle, whole numbers for an integer parameter, otherwise the value with
// the parameter's unit symbol.
class PluginParameterUnits : public SGPropertyUnits {
public:
    explicit PluginParameterUnits(PluginParameter parameter) : parameter_(std::move(parameter)) {}

    std::string sampleText(double minimum, double maximum) const override;
    std::string format(double value) const override;

    const PluginParameter& parameter() const { return parameter_; }

private:
    PluginParameter parameter_;
};
