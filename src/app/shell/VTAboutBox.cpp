// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/shell/VTAboutBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "app/shell/VTSplashWindow.h"

// Each label and the button box is made with this dialog as its parent, so Qt deletes them with
// it; the layout stacks them top to bottom.
VTAboutBox::VTAboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(kCaption);
    auto* name = new QLabel("<h2>Vantrel</h2>", this);
    auto* version = new QLabel(VTSplashWindow::kVersionText, this);
    // The object name lets the version label be found by name, apart from the other labels.
    version->setObjectName("version");
    auto* text = new QLabel(tr("A program for building and playing modular audio patches in "
                               "real time."),
                            this);
    text->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The only button accepts, so exec ends with Accepted.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addWidget(text);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}
