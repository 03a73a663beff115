// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "library/plugins/PluginType.h"
#include "library/plugins/VSTPluginABI.h"

// A VST 2 plug-in library found by the scan. Instantiating loads the library (once, kept until
// the type goes), calls its entry point, checks the descriptor, opens and resumes the plug-in
// and wraps it in a VSTSignalProcessor. Every failed check shows its message, then the common
// one, and gives nothing. VST 2 tells nothing of a plug-in without running it: the first
// instance completes the description (its vendor, parameters' names, ports and note ports).
class VSTPluginType : public PluginType {
public:
    // The exported entry points tried, in this order.
    static constexpr const char* kEntryPointNames[] = {"VSTPluginMain", "main", "Main"};

    VSTPluginType(std::string name, std::string path);
    // Unloads the library; every instance must be gone by then.
    ~VSTPluginType() override;

    const PluginDescription& description() const override { return description_; }
    std::unique_ptr<SGSignalProcessor> instantiate(PluginProperties& properties) override;

    const std::string& path() const { return description_.location; }
    bool isLoaded() const { return library_ != nullptr; }

private:
    bool loadLibrary();
    bool findEntryPoint();
    VSTABI::Effect* makeEffect();
    static bool passesChecks(VSTABI::Effect& effect);
    static void open(VSTABI::Effect& effect);
    // The vendor and the parameters' names, from the first instance.
    void describe(VSTABI::Effect& effect);
    static void showFailure();

    PluginDescription description_;
    void* library_ = nullptr;
    VSTABI::EntryPoint entryPoint_ = nullptr;
};
