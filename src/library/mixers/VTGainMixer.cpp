// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/mixers/VTGainMixer.h"

#include <string>

#include "params/SGPropertyUnits.h"

// The channel count is kept apart from the port counts; only it decides how many gain properties
// the table lists.
VTGainMixer::VTGainMixer(int channels, int inlets, int outlets)
    : SGSignalProcessor(inlets, outlets), channels_(channels) {}

SGPropertyTable& VTGainMixer::bindTable(SGStaticPropertyTable::ClassInfo& info) {
    // The lambda fills the shared class description only on the first build; later instances just
    // bind to it.
    info.buildOnce([this](auto& add) {
        add(table_, masterGain, "MasterGain", SGGainUnits::instance(), 0.0, 1.0);
        // For four channels this adds "Gain_0" to "Gain_3"; the remaining gains stay out of the
        // table.
        for (int k = 0; k < channels_; ++k)
            add(table_, gains[k], "Gain_" + std::to_string(k), SGGainUnits::instance(), 0.0, 1.0);
    });
    return table_.bind(info);
}
