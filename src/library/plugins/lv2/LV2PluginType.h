// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/plugins/PluginType.h"
#include "library/plugins/lv2/LV2PluginInfo.h"

// An LV2 plug-in the scan described. Its description comes whole from its metadata: inputs and
// outputs are its audio and CV ports, note inputs and outputs its MIDI atom ports, parameters
// its control inputs, all in port order. Instantiating makes an LV2SignalProcessor through the
// program's plug-in world; a plug-in that cannot be hosted or refuses to start shows a message
// and gives nothing.
class LV2PluginType : public PluginType {
public:
    explicit LV2PluginType(LV2PluginInfo info);

    const PluginDescription& description() const override { return description_; }
    std::unique_ptr<SGSignalProcessor> instantiate(PluginProperties& properties) override;

    const LV2PluginInfo& info() const { return info_; }
    // A control port as a parameter (named as the port is).
    static PluginParameter parameterOf(const LV2PortInfo& port);

private:
    void describe();

    LV2PluginInfo info_;
    PluginDescription description_;
};
