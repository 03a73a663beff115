// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/modulation/TQuickMapMIDIForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/dialogs/modulation/VTMidiMappingPanel.h"
#include "document/VTDocument.h"

// Builds the panel, the OK and Cancel buttons and the single-shot timer that later learns a
// range's width. Every child is parented to the dialog, so it is deleted with it.
TQuickMapMIDIForm::TQuickMapMIDIForm(const VTModulationContext& context, QWidget* parent)
    : QDialog(parent),
      context_(context),
      panel_(new VTMidiMappingPanel(context, this)),
      okButton_(new QPushButton("OK", this)),
      cancelButton_(new QPushButton("Cancel", this)),
      secondLearn_(new QTimer(this)) {
    setObjectName("QuickMapMIDIForm");
    setWindowTitle("Quick-Map MIDI Controller");
    setModal(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(4);
    column->addWidget(panel_, 1);
    column->addLayout(buttons);
    okButton_->setDefault(true);

    secondLearn_->setSingleShot(true);
    secondLearn_->setInterval(kSecondLearnDelayMs);
    // When the timer fires, the width group (1) starts learning. Group 0 has already been learned
    // and released by then.
    connect(secondLearn_, &QTimer::timeout, this, [this] { panel_->pressLearn(1); });
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(panel_, &VTMidiMappingPanel::sourceLearned, this, &TQuickMapMIDIForm::learned);
    connect(panel_, &VTMidiMappingPanel::mappingChanged, this, &TQuickMapMIDIForm::markModified);
    // A hand press ends automatic mode and cancels any pending width learn, so the next learned
    // source no longer closes the window.
    connect(panel_, &VTMidiMappingPanel::learnPressedByHand, this, [this] {
        automatic_ = false;
        secondLearn_->stop();
    });
}

TQuickMapMIDIForm::~TQuickMapMIDIForm() = default;

void TQuickMapMIDIForm::setParameter(const VTMappedParameter& parameter) {
    panel_->setParameter(parameter);
    // The panel checks first whether the contraption is still in the document. A parameter that is
    // no longer there shows one group, so it gets the one-group height.
    setFixedSize(360, panel_->hasTwoGroups() ? kTwoGroupsHeight : kOneGroupHeight);
}

void TQuickMapMIDIForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Automatic mode is cleared first and set again only if learning really started. With
    // controllers off or no parameter, pressLearn does nothing and learningGroup() stays -1.
    automatic_ = false;
    panel_->updateLearnAvailability();
    panel_->pressLearn(0);
    automatic_ = panel_->learningGroup() == 0;
}

void TQuickMapMIDIForm::hideEvent(QHideEvent* event) {
    // Stopping the timer stops a width learn from starting after the window has closed. Releasing
    // the learn drops the server's target.
    secondLearn_->stop();
    automatic_ = false;
    panel_->releaseLearn();
    QDialog::hideEvent(event);
}

// Only automatic mode reacts. For a range, learning the centre (0) starts the delayed width learn;
// any other learned source accepts, which ends exec().
void TQuickMapMIDIForm::learned(int which) {
    if (!automatic_) return;
    if (which == 0 && panel_->hasTwoGroups()) {
        secondLearn_->start();
        return;
    }
    accept();
}

void TQuickMapMIDIForm::markModified() {
    // The document getter may be unset or may return null. In either case nothing is marked.
    if (VTDocument* document = context_.document ? context_.document() : nullptr) {
        document->SetModified();
        // A mapping made or changed is a step of the history; a run of changes to it (points
        // dragged, values typed) is one.
        document->Edits().RecordAllValues("Quick-Map", "quick-map", true);
    }
}
