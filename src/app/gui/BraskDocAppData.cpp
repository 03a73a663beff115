// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/BraskDocAppData.h"

#include "app/gui/TMainForm.h"
#include "ui/qt/KDQtPatcherWidget.h"

void BraskDocAppData::TakeFromWindow() {
    // A negative width is clamped to 0 before the unsigned cast.
    patcherWidth = static_cast<std::uint32_t>(std::max(0, form_.PatcherWidth()));
    patcherShown = form_.PatcherPaneShown();
    propertiesShown = form_.PropertiesPaneShown();
    maxWidth = static_cast<std::uint32_t>(std::max(0, form_.MaxPatcherWidth()));
    zoom = static_cast<std::uint32_t>(form_.PatcherWidget().Zoom());
}

bool BraskDocAppData::ReadSection(const std::string& name, std::istream& in) {
    // Filled from the window first, so sections the stream does not touch keep the window's
    // current values.
    TakeFromWindow();
    if (!VTPaneLayoutDocAppData::ReadSection(name, in)) return false;
    // Panes and zoom are applied only for "visual1:"; other sections do not set them.
    if (name == "visual1:") {
        form_.ShowPatcherPane(patcherShown);
        form_.ShowPropertiesPane(propertiesShown);
        form_.PatcherWidget().SetZoom(static_cast<int>(zoom));
    }
    // The width is pushed back after every section read, whichever one it was.
    form_.SetPatcherWidth(static_cast<int>(patcherWidth));
    return true;
}

void BraskDocAppData::WriteSections(std::ostream& out) {
    TakeFromWindow();
    // The fields are filled from the window just before the base class writes them out.
    VTPaneLayoutDocAppData::WriteSections(out);
    form_.StoreNodePositions();
}
