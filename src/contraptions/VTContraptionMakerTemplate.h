// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionMaker.h"

// The maker of an ordinary kind: builds a Processor(args...) with no context and a contraption
// that owns it; most kinds take no arguments, the busses their inlet count. The editor comes from
// the editor factory that the user interface installs (VTContraptionMaker::createEditor).
template <typename Processor, auto... args>
class VTContraptionMakerTemplate : public VTContraptionMaker {
public:
    using VTContraptionMaker::VTContraptionMaker;

    std::unique_ptr<VTContraption> create(std::string_view requestedName) override {
        if (!hasFreeName()) return nullptr;
        return std::make_unique<VTContraption>(*this, requestedName,
                                               std::make_unique<Processor>(args...));
    }
};
