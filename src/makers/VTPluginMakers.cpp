// SPDX-License-Identifier: GPL-3.0-or-later
#include "makers/VTPluginMakers.h"

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTNameToken.h"
#include "control/VTMidiControlServer.h"
#include "library/plugins/VSTPluginRegistry.h"
#include "library/plugins/lv2/LV2MidiHub.h"
#include "library/plugins/lv2/LV2PluginRegistry.h"
#include "makers/VTMakerTable.h"

namespace {

// Notes and controllers of the MIDI input, passed on to the LV2 plug-ins.
class LV2MidiTap : public KDMidiMessageHandler {
public:
    void midiMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
        LV2MidiHub::instance().push(status, data1, data2);
    }
};

void tapMidiForLV2() {
    static LV2MidiTap tap;
    VTMidiControlServer::global().setChannelTap(&tap);
}

// A kind no other maker has may be an LV2 plug-in's URI: only the bundles whose manifests
// declare it are loaded (every bundle when none does), and only for names that can be URIs.
void registerLV2Plugin(std::string_view name) {
    if (name.find(':') == std::string_view::npos || !VTNameToken::isUsable(name))
        return;
    LV2PluginRegistry& lv2 = LV2PluginRegistry::instance();
    if (lv2.registerPlugin(std::string(name), lv2.defaultFolders())) tapMidiForLV2();
}

// The table's kinds and the VST plug-ins, registered once; the LV2 plug-ins as they are named.
const PluginFolder& tableAndVST() {
    static const PluginFolder vst = [] {
        registerAllMakers();
        PluginFormat& vst = VSTPluginRegistry::instance();
        PluginFolder tree = vst.scanAndRegister(vst.defaultFolders());
        VTContraptionFactory::instance().setLateMakerSource(registerLV2Plugin);
        return tree;
    }();
    return vst;
}

struct LV2Scan {
    std::vector<std::string> folders;
    std::future<std::vector<LV2PluginInfo>> described;
    std::optional<PluginFolder> tree;
};

LV2Scan& lv2Scan() {
    static LV2Scan scan;
    return scan;
}

const PluginFolder& registerDescribed() {
    LV2Scan& scan = lv2Scan();
    tableAndVST();
    scan.tree = LV2PluginRegistry::instance().registerScanned(scan.described.get(), scan.folders);
    tapMidiForLV2();
    return *scan.tree;
}

}  // namespace

const PluginFolder& registerPluginMakers() { return tableAndVST(); }

void registerMakersScanningLV2OnDemand() { tableAndVST(); }

void startLV2PluginScan() {
    LV2Scan& scan = lv2Scan();
    if (scan.tree || scan.described.valid()) return;
    scan.folders = LV2PluginRegistry::instance().defaultFolders();
    // A world of its own: the program's stays with the user-interface thread.
    scan.described = std::async(std::launch::async, &LV2PluginRegistry::scan, scan.folders);
}

const PluginFolder* readyLV2Plugins() {
    LV2Scan& scan = lv2Scan();
    if (scan.tree) return &*scan.tree;
    if (!scan.described.valid() ||
        scan.described.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return nullptr;
    return &registerDescribed();
}

void finishLV2PluginScan() {
    LV2Scan& scan = lv2Scan();
    if (scan.described.valid()) scan.described.wait();
}

const PluginFolder& registeredLV2Plugins() {
    LV2Scan& scan = lv2Scan();
    if (scan.tree) return *scan.tree;
    startLV2PluginScan();
    return registerDescribed();
}
