// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/VTFormFamilies.h"
#include "editors/VTFormMaker.h"
#include "editors/granulators/TBubbleBlowerForm.h"
#include "editors/granulators/TDLGranulatorForm.h"

// The granulators' editors.
void registerGranulatorForms(VTQtEditorFactory& factory) {
    // Both granulators' forms use VTQuantizeList for their onset quantisation list.
    factory.addForm("DLGranulator", formOf<TDLGranulatorForm>());
    // The bubble blower's form also carries the file panel.
    factory.addForm("BubbleBlower", formOf<TBubbleBlowerForm>());
}
