// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/plugins/lv2/LV2PluginInfo.h"
#include "params/SGPropertyUnits.h"

// Formats the value of one plug-in control port as its description says: a scale point's
// label, "on" or "off" for a toggle, whole numbers for an integer port, otherwise the value
// with the port's unit symbol. One object per port, kept by the plug-in's maker.
class LV2PortUnits : public SGPropertyUnits {
public:
    explicit LV2PortUnits(const LV2PortInfo& port) : port_(port) {}

    std::string sampleText(double minimum, double maximum) const override;
    std::string format(double value) const override;

    const LV2PortInfo& port() const { return port_; }

private:
    const LV2PortInfo& port_;
};
