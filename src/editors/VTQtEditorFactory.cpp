// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/VTQtEditorFactory.h"

#include "contraptions/VTContraptionMaker.h"
#include "editors/TContraptionForm.h"
#include "editors/VTFormFamilies.h"

// Each family registers through addForm or addFormForCategory; both overwrite by key, so a family
// registered later replaces an earlier family's form of the same name.
VTQtEditorFactory::VTQtEditorFactory(VTPropertiesPane& pane) : pane_(&pane) {
    registerGeneratorForms(*this);
    registerDeviceForms(*this);
    registerSequencerForms(*this);
    registerSynthesiserForms(*this);
    registerEffectForms(*this);
    registerSpatialiserForms(*this);
    registerFilterForms(*this);
    registerGranulatorForms(*this);
    registerMixerForms(*this);
    registerMatrixForms(*this);
    registerPluginForms(*this);
}

// Resets the current factory only while it is still this one, so destroying a factory that was
// never installed, or was replaced, leaves the other one in place.
VTQtEditorFactory::~VTQtEditorFactory() {
    if (VTEditorFactory::current() == this) VTEditorFactory::setCurrent(nullptr);
}

void VTQtEditorFactory::install() { VTEditorFactory::setCurrent(this); }

void VTQtEditorFactory::addForm(const std::string& makerName, FormMaker make) {
    forms_[makerName] = std::move(make);
}

void VTQtEditorFactory::addFormForCategory(const std::string& category, FormMaker make) {
    categoryForms_[category] = std::move(make);
}

const VTQtEditorFactory::FormMaker* VTQtEditorFactory::formFor(
    const VTContraptionMaker& maker) const {
    // The maker's own form wins over its category's.
    if (auto it = forms_.find(maker.name()); it != forms_.end()) return &it->second;
    if (auto it = categoryForms_.find(maker.category()); it != categoryForms_.end())
        return &it->second;
    return nullptr;
}

std::unique_ptr<VTEditorWindow> VTQtEditorFactory::createEditor(const VTContraptionMaker& maker,
                                                                VTContraption& contraption) {
    // Once the pane is destroyed the QPointer reads null, and no editor is made at all.
    if (!pane_) return nullptr;
    const FormMaker* make = formFor(maker);
    // Without a listed form the common TContraptionForm is used; a listed maker may still return
    // null, which is passed back unattached.
    std::unique_ptr<TContraptionForm> form =
        make ? (*make)(contraption) : std::make_unique<TContraptionForm>(contraption);
    if (form) form->attachToPane(pane_.data());
    return form;
}
