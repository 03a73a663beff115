// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/VSTPluginType.h"

#include <dlfcn.h>

#include <fenv.h>

#include "library/plugins/PluginProperties.h"
#include "library/plugins/VSTHostCallback.h"
#include "library/plugins/VSTPluginText.h"
#include "library/plugins/VSTSignalProcessor.h"
#include "platform/VTMessageBox.h"
#include "signal/SGConstants.h"

namespace {

constexpr std::size_t kNameLimit = 8;
// The interface gives a vendor's name 64 bytes with its end.
constexpr std::size_t kVendorLimit = 63;

void showStep(const std::string& text, const std::string& caption = {}) {
    VTMessageBox::show(text, caption, VTMessageButtons::Ok, VTMessageIcon::None);
}

}  // namespace

VSTPluginType::VSTPluginType(std::string name, std::string path) {
    description_.id = name;
    description_.name = std::move(name);
    description_.location = std::move(path);
    description_.complete = false;
}

VSTPluginType::~VSTPluginType() {
    if (library_ != nullptr) dlclose(library_);
}

std::unique_ptr<SGSignalProcessor> VSTPluginType::instantiate(PluginProperties& properties) {
    // Plug-ins are written for hosts that never trap on floating-point faults; keep every
    // exception masked for the rest of the run.
    fedisableexcept(FE_ALL_EXCEPT);
    VSTABI::Effect* effect = nullptr;
    if (!loadLibrary() || !findEntryPoint() || (effect = makeEffect()) == nullptr ||
        !passesChecks(*effect)) {
        showFailure();
        return nullptr;
    }
    open(*effect);
    if (!description_.complete) describe(*effect);
    auto processor = std::make_unique<VSTSignalProcessor>(*effect, properties.of(description_));
    if (!description_.complete) {
        // The processor has asked the plug-in for its note ports; asking again would only
        // repeat the calls.
        description_.audioInputs.assign(std::size_t(processor->inletCount()), std::string());
        description_.audioOutputs.assign(std::size_t(processor->outletCount()), std::string());
        description_.noteInputs = processor->noteInletCount();
        description_.noteOutputs = processor->noteOutletCount();
        description_.complete = true;
    }
    return processor;
}

bool VSTPluginType::loadLibrary() {
    if (library_ != nullptr) return true;
    library_ = dlopen(path().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) showStep(path(), "bad dll handle");
    return library_ != nullptr;
}

bool VSTPluginType::findEntryPoint() {
    // A failed look-up is not kept, so the next attempt looks again.
    if (entryPoint_ != nullptr) return true;
    for (const char* name : kEntryPointNames) {
        if (void* symbol = dlsym(library_, name)) {
            entryPoint_ = reinterpret_cast<VSTABI::EntryPoint>(symbol);
            return true;
        }
    }
    showStep("main didn't return a ptr");
    return false;
}

VSTABI::Effect* VSTPluginType::makeEffect() {
    VSTHostCallback::setCurrentPluginId(0);
    VSTABI::Effect* effect = entryPoint_(&VSTHostCallback::dispatch);
    if (effect == nullptr || effect->dispatcher == nullptr) {
        showStep("no dispatcher");
        return nullptr;
    }
    VSTHostCallback::setCurrentPluginId(effect->uniqueID);
    // The descriptor of a live contraption again: it is neither closed nor touched.
    if (VSTSignalProcessor::isWrapped(effect)) return nullptr;
    // The field is the host's; nothing is wrapped yet, whatever the plug-in left there.
    effect->hostReserved1 = 0;
    return effect;
}

bool VSTPluginType::passesChecks(VSTABI::Effect& effect) {
    if (effect.magic != VSTABI::kEffectMagic) {
        showStep("bad magic");
        effect.dispatcher(&effect, VSTABI::effClose, 0, 0, nullptr, 0.0f);
        return false;
    }
    // Plug-ins written after the first version of the interface no longer know this request
    // and answer 0 like any unknown one; only a different answer marks a foreign descriptor.
    std::intptr_t answer = effect.dispatcher(&effect, VSTABI::effIdentify, 0, 0, nullptr, 0.0f);
    if (answer != VSTABI::kIdentifyAnswer && answer != 0) {
        showStep("bad id");
        effect.dispatcher(&effect, VSTABI::effClose, 0, 0, nullptr, 0.0f);
        return false;
    }
    return true;
}

void VSTPluginType::open(VSTABI::Effect& effect) {
    effect.dispatcher(&effect, VSTABI::effOpen, 0, 0, nullptr, 0.0f);
    effect.dispatcher(&effect, VSTABI::effSetSampleRate, 0, 0, nullptr,
                      static_cast<float>(SGSampleRate));
    effect.dispatcher(&effect, VSTABI::effSetBlockSize, 0, static_cast<std::intptr_t>(SGBlockSize),
                      nullptr, 0.0f);
    effect.dispatcher(&effect, VSTABI::effSetProgram, 0, 0, nullptr, 0.0f);
    effect.dispatcher(&effect, VSTABI::effMainsChanged, 0, 1, nullptr, 0.0f);
}

void VSTPluginType::describe(VSTABI::Effect& effect) {
    description_.vendor = VSTPluginText::read(effect, VSTABI::effGetVendorString, 0, kVendorLimit);
    for (std::int32_t i = 0; i < effect.numParams; ++i) {
        PluginParameter parameter;
        parameter.name = VSTPluginText::read(effect, VSTABI::effGetParamName, i, kNameLimit);
        description_.parameters.push_back(std::move(parameter));
    }
}

void VSTPluginType::showFailure() {
    VTMessageBox::show("An error occured while creating a VST Plugin contraption.",
                       "Unsupported VST Plugin", VTMessageButtons::Ok, VTMessageIcon::Warning);
}
