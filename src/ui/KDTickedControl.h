// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "ui/KDControl.h"
#include "ui/KDTicks.h"

// A control that draws tick marks along its scale: the knob and the two sliders. Changing the
// ticks redraws the control.
class KDTickedControl : public KDControl {
public:
    using KDControl::KDControl;

    double Frequency() const { return ticks_.Frequency; }
    void SetFrequency(double f) { ticks_.Frequency = f, Invalidate(); }
    KDTickStyle TickStyle() const { return ticks_.TickStyle; }
    void SetTickStyle(KDTickStyle s) { ticks_.TickStyle = s, Invalidate(); }
    void AddTick(double value) { ticks_.AddTick(value), Invalidate(); }
    void ClearTicks() { ticks_.ClearTicks(), Invalidate(); }
    const std::vector<double>& ManualTicks() const { return ticks_.ManualTicks(); }

protected:
    KDTicks ticks_;
};
