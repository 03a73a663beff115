#include "makers/VTPluginMakers.h"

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

struct PluginTrees {
    VSTPluginFolder vst;
    VSTPluginFolder lv2;
};

const PluginTrees& trees() {
    static const PluginTrees registered = [] {
        registerAllMakers();
        PluginTrees t;
        t.vst = VSTPluginRegistry::instance().scanAndRegister(VSTPluginScan::defaultFolders());
        t.lv2 = LV2PluginRegistry::instance().scanAndRegister(LV2World::defaultFolders());
        static LV2MidiTap tap;
        VTMidiControlServer::global().setChannelTap(&tap);
        return t;
    }();
    return registered;
}

}  // namespace

const VSTPluginFolder& registerPluginMakers() { return trees().vst; }

const VSTPluginFolder& registeredLV2Plugins() { return trees().lv2; }
