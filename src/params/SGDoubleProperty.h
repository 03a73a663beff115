// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "params/SGValueProperty.h"

// Passes itself as the last template argument, with DoubleType as its code. Only the text form is
// its own code.
class SGDoubleProperty : public SGValueProperty<double, SGProperty::DoubleType, SGDoubleProperty> {
public:
    explicit SGDoubleProperty(double initial = 0.0) : SGValueProperty(initial) {}
    void read(std::istream& in) override;
    void write(std::ostream& out) const override;
};
