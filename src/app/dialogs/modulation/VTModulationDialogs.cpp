// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/modulation/VTModulationDialogs.h"

#include "app/dialogs/modulation/VTMidiMappingPanel.h"
#include "document/VTDocument.h"

VTModulationDialogs::VTModulationDialogs(QWidget& owner, const VTModulationContext& context)
    : owner_(owner), context_(context) {
    // Registers itself as the dialogs the editors reach.
    VTParameterDialogs::setCurrent(this);
}

VTModulationDialogs::~VTModulationDialogs() {
    // Unregisters only if it is still the current instance, so a newer one stays registered.
    if (VTParameterDialogs::current() == this) VTParameterDialogs::setCurrent(nullptr);
    // A QPointer turns null if the owner has already deleted the window, and deleting null does
    // nothing.
    delete quickMap_.data();
    delete modulation_.data();
}

TConfigAutomationForm& VTModulationDialogs::modulationForm() {
    // The window is made on first use, parented to the owner, and reused afterwards.
    if (!modulation_) modulation_ = new TConfigAutomationForm(context_, &owner_);
    return *modulation_;
}

TQuickMapMIDIForm& VTModulationDialogs::quickMapForm() {
    if (!quickMap_) quickMap_ = new TQuickMapMIDIForm(context_, &owner_);
    return *quickMap_;
}

void VTModulationDialogs::setupModulation(VTContraption& contraption, int propertyIndex) {
    // A parameter that is not listed opens the window without a selection.
    if (!VTMappedParameter::isListed(contraption, propertyIndex)) {
        showModulation();
        return;
    }
    modulationForm().showFor(VTMappedParameter(contraption, propertyIndex));
}

void VTModulationDialogs::quickMapMidi(VTContraption& contraption, int propertyIndex,
                                       const SGPropertyInfo&) {
    // A parameter without a range has nothing to map.
    if (propertyIndex < 0 || !VTMappedParameter::isListed(contraption, propertyIndex)) return;
    runQuickMap(VTMappedParameter(contraption, propertyIndex));
}

void VTModulationDialogs::showModulation() { modulationForm().showFor(std::nullopt); }

void VTModulationDialogs::showQuickMapForSelection() {
    // Without a modulation window there is no selection to map.
    if (!modulation_) return;
    const std::optional<VTMappedParameter> parameter = modulation_->selectedParameter();
    if (!parameter || !parameter->isLiveIn(context_.document ? context_.document() : nullptr))
        return;
    runQuickMap(*parameter);
}

void VTModulationDialogs::runQuickMap(const VTMappedParameter& parameter) {
    TQuickMapMIDIForm& form = quickMapForm();
    // A visible window is already inside exec(), so a second call does not enter it again.
    if (form.isVisible()) return;
    // One window learns at a time: the quick-map takes over the server's learn request.
    if (modulation_) modulation_->panel().releaseLearn();
    form.setParameter(parameter);
    // exec() blocks until the window closes, so quickMapMidi returns only then.
    form.exec();
}
