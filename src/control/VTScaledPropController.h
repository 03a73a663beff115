// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "control/VTControllerPoints.h"
#include "control/VTMidiPropertyController.h"
#include "params/SGDoubleProperty.h"
#include "params/SGIntProperty.h"

class VTStaleControls;

// Sets a number parameter from v / 16383 * (max - min) + min, with min and max the parameter's
// range when the controller was made, turned into the parameter's type: a double as it is, an
// integer truncated.
template <typename Property, typename Point>
class VTScaledPropController : public VTMidiPropertyController {
public:
    VTScaledPropController(VTPropControllerTable& table, VTMidiControlServer& server, int index,
                           Property& property, double minimum, double maximum);
    ~VTScaledPropController() override { stopListening(); }

    void sourceValue(int which, int value) override;

    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    std::vector<Point> automationPoints;

protected:
    void writePoints(std::ostream& out) const override;
    bool readPoints(std::istream& in) override;

private:
    int index_;
    Property* property_;
    VTStaleControls* stale_;
    double minimum_;
    double maximum_;
};

using VTDoublePropController = VTScaledPropController<SGDoubleProperty, VTDoubleBreakpoint>;
using VTIntegerPropController = VTScaledPropController<SGIntProperty, VTIntegerBreakpoint>;

extern template class VTScaledPropController<SGDoubleProperty, VTDoubleBreakpoint>;
extern template class VTScaledPropController<SGIntProperty, VTIntegerBreakpoint>;
