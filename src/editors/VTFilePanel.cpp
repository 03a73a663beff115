// SPDX-License-Identifier: GPL-3.0-or-later
#include "editors/VTFilePanel.h"

#include <QLabel>
#include <QPushButton>

#include "editors/TContraptionForm.h"
#include "editors/VTFileDrop.h"
#include "editors/VTPropertyControlBinding.h"
#include "editors/VTSoundFileChooser.h"
#include "params/SGCStringProperty.h"
#include "wave/VTSoundFileCheck.h"

namespace {

std::string textOf(SGProperty& property) {
    auto* text = dynamic_cast<SGCStringProperty*>(&property);
    // A property that is not a string property, or one holding a null text, gives an empty name; a
    // null pointer must never reach std::string's constructor.
    return text && text->text() ? text->text() : "";
}

}  // namespace

VTFilePanel::VTFilePanel(TContraptionForm& form, QWidget* parent, const char* property)
    : QWidget(parent), form_(form) {
    // The button and the label are children of the panel, so Qt deletes them with it.
    button_ = new QPushButton("...", this);
    button_->setToolTip("Select a Soundfile...");
    button_->setGeometry(0, 0, 28, 24);
    panel_ = new QLabel(this);
    panel_->setFrameShape(QFrame::StyledPanel);
    // The button covers pixels 0 to 27 and the label 32 to 259, leaving a 4-pixel gap and filling
    // the 260-pixel fixed width.
    panel_->setGeometry(32, 0, 228, 24);
    setFixedSize(260, 24);
    QObject::connect(button_, &QPushButton::clicked, this, [this] { chooseFile(); });
    // The binding's refresh calls show(); its property is kept so the button and drops can store
    // into the same "File".
    file_ = &form_.bindNotify([this] { show(); }, property).property;
    // Both children get their own filter with the chooser's extensions, so a drop counts the same
    // on either.
    for (QWidget* target : {static_cast<QWidget*>(button_), static_cast<QWidget*>(panel_)})
        VTFileDrop::install(*target, VTSoundFileChooser::extensions(),
                            [this](const std::string& path) { takeFile(path); });
}

void VTFilePanel::chooseFile() {
    // A cancelled or failed choice leaves the display alone and does not mark the form as edited.
    if (!VTSoundFileChooser::chooseInto(&form_, *file_)) return;
    show();
    form_.userEdited();
}

void VTFilePanel::takeFile(const std::string& path) {
    // A path that storeInto refuses changes nothing, just as a cancelled choice does.
    if (!VTSoundFileChooser::storeInto(*file_, path)) return;
    show();
    form_.userEdited();
}

void VTFilePanel::show() {
    const std::string name = textOf(*file_);
    panel_->setText(VTSoundFileChooser::caption(name));
    // The mark's reason, for whoever wonders what " !" means.
    const std::string why = soundFileProblem(name);
    // An empty problem clears the tooltip, so a readable file shows none.
    panel_->setToolTip(why.empty() ? QString() : QString::fromStdString("Cannot read: " + why));
}
