// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionMakerTemplate.h"
#include "control/VTMidiControlServer.h"
#include "control/VTMidiControllerFactory.h"
#include "control/VTMidiPropertyController.h"
#include "params/SGBoolProperty.h"
#include "params/SGCStringProperty.h"
#include "params/SGDoubleProperty.h"
#include "params/SGIntProperty.h"
#include "params/SGPropertyUnits.h"
#include "params/SGRangeProperty.h"
#include "params/SGSignalProcessor.h"
#include "params/SGStaticPropertyTable.h"

namespace vantrel::test {

// One parameter of every kind a controller can follow, and two that none can.
class MappedParams : public SGSignalProcessor {
public:
    // The enumerators serve as parameter indices in the order propertyTable adds the parameters,
    // so the tests' kSwitch to kName must keep that order and kCount counts the six.
    enum { kSwitch, kSteps, kCutoff, kBand, kFixed, kName, kCount };

    MappedParams() : SGSignalProcessor(0, 1) {}
    SGPropertyTable& propertyTable() override {
        // The ClassInfo is static, so the description is built once for the class and each
        // instance binds its own table to it on the return line.
        static SGStaticPropertyTable::ClassInfo info;
        info.buildOnce([this](auto& add) {
            const SGPropertyUnits* units = SGAbstractUnits::instance();
            add(table, on, "Switch", units, 0.0, 1.0);
            add(table, steps, "Steps", units, 0.0, 127.0);
            add(table, cutoff, "Cutoff", units, 10.0, 22000.0);
            add(table, band, "Band", units, 0.0, 1.0);
            // Minimum equals maximum here, and the damaged-text test expects reading a controller
            // for this slot to fail.
            add(table, fixed, "Fixed", units, 3.0, 3.0);
            // A text parameter; the damaged-text test expects reading a controller for this slot
            // to fail as well.
            add(table, name, "Name", units, 0.0, 1.0);
        });
        return table.bind(info);
    }
    // Nothing is processed; only the parameters matter to the tests.
    void process() override {}

    SGBoolProperty on{false};
    SGIntProperty steps{0};
    SGDoubleProperty cutoff{1000.0};
    SGRangeProperty band{0.2f, 0.4f};
    SGDoubleProperty fixed{3.0};
    SGCStringProperty name{"x"};
    SGStaticPropertyTable table;
};

using MappedMaker = VTContraptionMakerTemplate<MappedParams>;

// A contraption whose controllers listen to a server of the test's own.
struct ControllerFixture {
    // The member initializers, creating the contraption among them, run before this body, so only
    // controllers made later through controllerFor get this factory.
    ControllerFixture() { VTPropertyControllerFactory::install(&factory); }
    ~ControllerFixture() {
        // The contraption goes first, so its controllers are released while the factory is still
        // installed and the server still exists.
        contraption.reset();
        VTPropertyControllerFactory::install(nullptr);
    }

    // The cast holds only because the maker below builds MappedParams.
    MappedParams& params() { return static_cast<MappedParams&>(contraption->processor()); }
    VTPropControllerTable& table() { return contraption->controllers(); }
    VTMidiPropertyController& controller(int i) {
        // Dereferenced unchecked: the installed factory is expected to have made a MIDI controller
        // for every index asked for.
        return *VTMidiPropertyController::from(table().controllerFor(i));
    }
    VTMidiPropertyController& presetController() {
        return *VTMidiPropertyController::from(table().presetController());
    }
    std::string tableText() {
        std::ostringstream out;
        table().write(out);
        return out.str();
    }

    // Declaration order matters: the factory keeps the server, and the contraption is created last
    // from the maker.
    VTMidiControlServer server;
    VTMidiControllerFactory factory{server};
    MappedMaker maker{"Mapped", "Effects", 1};
    std::unique_ptr<VTContraption> contraption = maker.create({});
};

}  // namespace vantrel::test
