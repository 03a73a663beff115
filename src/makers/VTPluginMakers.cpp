// SPDX-License-Identifier: GPL-3.0-or-later
#include "makers/VTPluginMakers.h"

#include "contraptions/VTContraptionFactory.h"
#include "control/VTMidiControlServer.h"
#include "library/plugins/VSTPluginRegistry.h"
#include "library/plugins/VSTPluginScan.h"
#include "library/plugins/lv2/LV2MidiHub.h"
#include "library/plugins/lv2/LV2PluginRegistry.h"
#include "library/plugins/lv2/LV2World.h"
#include "makers/VTMakerTable.h"

namespace {

// Notes and controllers of the MIDI input, passed on to the LV2 plug-ins.
class LV2MidiTap : public KDMidiMessageHandler {
public:
    void midiMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
        LV2MidiHub::instance().push(status, data1, data2);
    }
};

// The table's kinds and the VST plug-ins, registered once.
const VSTPluginFolder& tableAndVST() {
    static const VSTPluginFolder vst = [] {
        registerAllMakers();
        return VSTPluginRegistry::instance().scanAndRegister(VSTPluginScan::defaultFolders());
    }();
    return vst;
}

// The LV2 plug-ins, scanned and registered once, after the VST plug-ins.
const VSTPluginFolder& lv2() {
    static const VSTPluginFolder registered = [] {
        tableAndVST();
        VSTPluginFolder tree =
            LV2PluginRegistry::instance().scanAndRegister(LV2World::defaultFolders());
        static LV2MidiTap tap;
        VTMidiControlServer::global().setChannelTap(&tap);
        return tree;
    }();
    return registered;
}

}  // namespace

const VSTPluginFolder& registerPluginMakers() {
    lv2();
    return tableAndVST();
}

const VSTPluginFolder& registeredLV2Plugins() { return lv2(); }

void registerMakersScanningLV2OnDemand() {
    tableAndVST();
    VTContraptionFactory::instance().setLateMakerSource([] { lv2(); });
}
