// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "control/VTControllerPoints.h"
#include "control/VTMidiPropertyController.h"
#include "params/SGBoolProperty.h"

// Only a pointer to it is kept, so a declaration is enough.
class VTStaleControls;

// Sets a boolean parameter: values above 8191 (7-bit values 64 ... 127) give true.
class VTBoolPropController : public VTMidiPropertyController {
public:
    VTBoolPropController(VTPropControllerTable& table, VTMidiControlServer& server, int index,
                         SGBoolProperty& property);
    // Stops listening in this class's own destructor, where calls to sourceValue still reach this
    // override.
    ~VTBoolPropController() override { stopListening(); }

    void sourceValue(int which, int value) override;

    // The list writePoints saves and readPoints fills.
    std::vector<VTBoolTimepoint> automationPoints;

protected:
    void writePoints(std::ostream& out) const override;
    bool readPoints(std::istream& in) override;

private:
    // The index sourceValue marks in the stale controls; the two pointers below are not owned.
    int index_;
    SGBoolProperty* property_;
    VTStaleControls* stale_;
};
