// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/VTFormFamilies.h"
#include "editors/VTFormMaker.h"
#include "editors/plugins/TLV2ContraptionForm.h"
#include "editors/plugins/TVSTContraptionForm.h"
#include "library/plugins/VSTContraptionMaker.h"
#include "library/plugins/lv2/LV2ContraptionMaker.h"

// The hosted plug-ins' editors; every plug-in maker of a standard gets its generic editor,
// whatever its name.
void registerPluginForms(VTQtEditorFactory& factory) {
    factory.addFormForCategory(VSTContraptionMaker::kCategory, formOf<TVSTContraptionForm>());
    factory.addFormForCategory(LV2ContraptionMaker::kCategory, formOf<TLV2ContraptionForm>());
}
