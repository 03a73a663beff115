// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "params/SGValueProperty.h"

// Passes itself as the last template argument, with IntType as its code. Only reading and writing
// the text are its own.
class SGIntProperty : public SGValueProperty<std::int32_t, SGProperty::IntType, SGIntProperty> {
public:
    explicit SGIntProperty(std::int32_t initial = 0) : SGValueProperty(initial) {}
    void read(std::istream& in) override;
    void write(std::ostream& out) const override;
};
