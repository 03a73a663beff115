// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI byte parser, with what it feeds: any bytes delivered to an open MIDI input, in
// deliveries of sizes and times the input chooses. Its channel messages reach the controllers
// of a contraption mapped to control changes, 14-bit pairs, program change, channel pressure
// and pitch bend; its system messages reach the clock receiver. No parameter may become NaN or
// infinite and the clock's tempo and position must stay finite and in range.
//
// Input: deliveries, each [size][time step][size bytes]; a time step of n means n * n / 4 ms.
#include <cmath>
#include <string>

#include "VTFuzzHarness.h"
#include "contraptions/VTContraption.h"
#include "contraptions/VTPropControllerTable.h"
#include "control/KDMidiIn.h"
#include "control/VTMidiControlServer.h"
#include "control/VTMidiPropertyController.h"
#include "platform/midi/KDSimulatedMidiDriver.h"

namespace {

const char* const kDevice = "fuzz";

// A contraption with every kind of parameter, each mapped to a source on the first two
// channels, and its defaults in preset slot 0 so each input starts from them.
VTContraption& mappedContraption() {
    static VTContraption* c = [] {
        VTContraption* made = VTFuzzHarness::addContraption("BubbleBlower");
        if (!made) VTFuzzHarness::fail("no BubbleBlower");
        VTPropControllerTable& table = made->controllers();
        VTMidiPropertyController::from(table.presetController())
            ->primarySource()
            .setSource(VTMidiControlServer::kProgramChange, 0, 0);
        const std::uint8_t types[] = {VTMidiControlServer::kControlChange7,
                                      VTMidiControlServer::kControlChange14,
                                      VTMidiControlServer::kChannelPressure,
                                      VTMidiControlServer::kPitchBend};
        for (int i = 0; i < made->processor().propertyTable().count(); ++i) {
            VTMidiPropertyController* controller =
                VTMidiPropertyController::from(table.controllerFor(i));
            if (!controller) continue;
            const std::uint8_t type = types[i % 4];
            const int number = type == VTMidiControlServer::kControlChange7    ? i
                               : type == VTMidiControlServer::kControlChange14 ? i % 32
                                                                               : 0;
            controller->primarySource().setSource(type, i % 2, number);
            if (VTMidiControlClient* width = controller->secondarySource())
                width->setSource(VTMidiControlServer::kControlChange7, 1, 64 + i % 32);
        }
        made->storePreset(0);
        return made;
    }();
    return *c;
}

void checkClock(const KDMidiClockReceiver::State& s) {
    if (!std::isfinite(s.positionTime) || !std::isfinite(s.tempoEstimate) ||
        !(s.tempoEstimate > 0.0) || s.tempoEstimate > KDMidiClockReceiver::kMaxTempo)
        VTFuzzHarness::fail("clock state: tempo " + std::to_string(s.tempoEstimate) +
                            ", position time " + std::to_string(s.positionTime));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VTContraption& c = mappedContraption();
    c.forgetCurrentPreset();
    c.recallPreset(0);

    static KDSimulatedMidiDriver driver({kDevice});
    KDMidiIn input(driver);
    input.setTimeSource([] { return std::uint32_t(1000); });
    input.setMessageHandler(&VTMidiControlServer::global());
    input.openPort();
    double stamp = 0.0;
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 2);
        const double step = data[at + 1];
        stamp += step * step / 4.0;
        driver.send(kDevice, data + at + 2, length, stamp);
        at += 2 + length;
        checkClock(input.syncState());
    }
    input.closePort();

    const std::string bad = VTFuzzHarness::nonFiniteProperty(c.processor().propertyTable());
    if (!bad.empty()) VTFuzzHarness::fail("after MIDI: " + bad);
    return 0;
}
