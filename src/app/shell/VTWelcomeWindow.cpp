// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell/VTWelcomeWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/shell/VTHelpTopics.h"
#include "platform/VTHelpViewer.h"
#include "platform/VTSettingsKeys.h"
#include "platform/VTSettingsStore.h"

// The buttons and box are children of the dialog, so Qt deletes them with it.
VTWelcomeWindow::VTWelcomeWindow(QWidget* parent)
    : QDialog(parent),
      yes_(new QPushButton("&Yes", this)),
      no_(new QPushButton("&No", this)),
      dontDisplay_(new QCheckBox(kDontDisplayText, this)) {
    setWindowTitle(kCaption);
    setModal(true);
    auto* text = new QLabel(
        tr("Vantrel builds sound from contraptions that you place on the patcher and wire "
           "together.\n\nWould you like to read the introduction now?"),
        this);
    text->setWordWrap(true);

    // Enter presses Yes.
    yes_->setDefault(true);
    // Yes opens the introduction after the window has gone, so the help is not behind it.
    connect(yes_, &QPushButton::clicked, this, &QDialog::accept);
    // Escape and closing the window also reject, so they count as No.
    connect(no_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes_);
    buttons->addWidget(no_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(dontDisplay_);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

// Any value under the marker key suppresses the window; only its presence is tested.
bool VTWelcomeWindow::offer(VTSettingsStore& store, QWidget* parent) {
    if (store.keyExists(VTSettingsKeys::DontRequestInitialHelp)) return false;
    // The dialog lives on the stack: exec runs its own loop until a button closes it, and the
    // dialog is destroyed when offer returns.
    VTWelcomeWindow window(parent);
    const bool yes = window.exec() == QDialog::Accepted;
    // The box counts whichever button was pressed. The flush stores the marker at once rather than
    // waiting for the shut-down.
    if (window.dontDisplay_->isChecked()) {
        store.createKey(VTSettingsKeys::DontRequestInitialHelp);
        store.flush();
    }
    if (yes) VTHelpViewer::show(VTHelpTopics::kIntroduction);
    // True even when No was chosen: it reports only that the window was shown.
    return true;
}
