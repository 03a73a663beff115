// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "library/plugins/PluginDescription.h"

class PluginProperties;
class SGSignalProcessor;

// One plug-in of one format, as the program hosts it: its description and the making of its
// instances. The formats (VSTPluginType, LV2PluginType) live behind it; the maker of plug-in
// contraptions (PluginContraptionMaker) talks to it only. User-interface thread.
class PluginType {
public:
    virtual ~PluginType() = default;

    virtual const PluginDescription& description() const = 0;

    // Makes one instance, opened and activated at the program's sample rate and block size,
    // and gives the processor the patch graph runs, its properties described by `properties`
    // (which the caller keeps for as long as any of its processors lives). A plug-in that
    // cannot be made shows the user why and gives none. The description is complete after the
    // first instance made.
    virtual std::unique_ptr<SGSignalProcessor> instantiate(PluginProperties& properties) = 0;
};
