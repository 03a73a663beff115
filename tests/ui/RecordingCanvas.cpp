// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingCanvas.h"

#include "ui/KDControl.h"

// Focus reaches the control only while grantFocus is set and a control was given.
void RecordingHost::RequestFocus() {
    if (grantFocus && control) control->SetFocused(true);
}

void RecordingHost::RequestSize(int w, int h) {
    if (control) control->Resize(w, h);
}
