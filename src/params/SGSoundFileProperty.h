// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "params/SGCStringProperty.h"

// A text naming a sound file, stored short and resolved along the sound-file folders. Its own
// type lets a document find every such name when it moves to another folder (Save As) and must
// rewrite them; in every other way it is a plain text.
class SGSoundFileProperty : public SGCStringProperty {
public:
    using SGCStringProperty::SGCStringProperty;

    std::unique_ptr<SGProperty> clone() const override {
        const Reading reading(*this);
        return std::make_unique<SGSoundFileProperty>(reading.text());
    }
};
