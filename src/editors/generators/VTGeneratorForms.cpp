// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/VTFormFamilies.h"
#include "editors/VTFormMaker.h"
#include "editors/generators/TAdditive10Form.h"
#include "editors/generators/TTestGenForm.h"

// The signal generators' editors.
void registerGeneratorForms(VTQtEditorFactory& factory) {
    // Each call ties a contraption's name to the form made for editing it.
    factory.addForm("TestGen", formOf<TTestGenForm>());
    // The harmonics form, with its waveform picture.
    factory.addForm("10Harmonics", formOf<TAdditive10Form>());
}
