// SPDX-License-Identifier: GPL-3.0-or-later
#include "contraptions/VTContraptionFormState.h"

#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionMaker.h"

VTContraptionFormState::~VTContraptionFormState() {
    // The contraption is going away with its window; there is no document change to record.
    form_.reset();
}

void VTContraptionFormState::showEditor() {
    if (!form_) {
        // A new window shows the present values; earlier controller moves need no redraw.
        contraption_->staleControls().clear();
        form_ = contraption_->maker().createEditor(*contraption_);
        if (form_ && editorPlaced_)
            form_->open(contraption_->name(), editorLeft_, editorTop_);
        else if (form_)
            form_->openAtFreePlace(contraption_->name());
    }
    if (form_) form_->bringIntoView();
}

void VTContraptionFormState::closeEditor() {
    if (!form_) return;
    savePosition(*form_);
    form_.reset();
    // Which editors are open, and where, is written with the document but is no edit of the
    // patch: looking at a document and closing its editors must not end in a question to save.
}

void VTContraptionFormState::nameChanged() {
    if (form_) form_->setCaption(contraption_->name());
}

void VTContraptionFormState::savePosition(const VTEditorWindow& window) {
    editorLeft_ = window.contentLeft();
    editorTop_ = window.contentTop();
    editorPlaced_ = true;
}

std::int32_t VTContraptionFormState::editorLeft() const {
    return form_ ? form_->contentLeft() : editorLeft_;
}

std::int32_t VTContraptionFormState::editorTop() const {
    return form_ ? form_->contentTop() : editorTop_;
}
