// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/VTFormFamilies.h"
#include "editors/VTFormMaker.h"
#include "editors/matrices/TFMatrixForm.h"

// The routing matrices' editors.
void registerMatrixForms(VTQtEditorFactory& factory) {
    // Both sizes share one form. The caption and grid size come from the gates in the
    // contraption's property table.
    factory.addForm("4x4Matrix", formOf<TF4x4MatrixForm>());
    factory.addForm("8x8Matrix", formOf<TF8x8MatrixForm>());
}
