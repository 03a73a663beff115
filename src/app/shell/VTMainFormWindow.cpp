// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell/VTMainFormWindow.h"

#include "app/dialogs/VTDialogWindows.h"
#include "app/gui/TMainForm.h"
#include "audio/VTRealTimeEngine.h"

// Members are built in declaration order: link_ first, because the form is given it, then the
// form, then the dialogs over the form and the engine; the form then learns of the dialogs.
VTMainFormWindow::VTMainFormWindow(VTRealTimeEngine& engine, VTSettingsStore& settings)
    : link_(engine),
      form_(std::make_unique<TMainForm>(link_, settings)),
      dialogs_(std::make_unique<VTDialogWindows>(*form_, engine)) {
    form_->SetSecondaryWindows(dialogs_.get());
}

VTMainFormWindow::~VTMainFormWindow() {
    // The dialogs go first: they are the window's children and hold on to it.
    form_->SetSecondaryWindows(nullptr);
    dialogs_.reset();
    form_.reset();
}

QMainWindow& VTMainFormWindow::window() { return *form_; }

void VTMainFormWindow::openPath(const std::string& path) { form_->OpenPath(path); }

// The form's EnableAudio toggles, so it is called only while audio is off; a running engine is
// left as it is.
void VTMainFormWindow::enableAudio() {
    if (!link_.IsAudioRunning()) form_->EnableAudio();
}

void VTMainFormWindow::playFromStart() { form_->PlayFromStart(); }

void VTMainFormWindow::setAboutHandler(std::function<void()> handler) {
    form_->SetAboutHandler(std::move(handler));
}

// The maker uses only the engine and the settings of the services, and hands the start-up
// ownership of a new window.
VTStartup::MainWindowMaker VTMainFormWindow::maker() {
    return [](VTStartup::Services& services) -> std::unique_ptr<VTStartupMainWindow> {
        return std::make_unique<VTMainFormWindow>(services.engine, services.settings);
    };
}
