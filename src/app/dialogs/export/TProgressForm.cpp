// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/export/TProgressForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/export/VTBusyIndicator.h"
#include "app/dialogs/export/VTSegmentedProgressBar.h"

// Serves as the export's progress window: begin resets it for a new run and shows it, setLines and
// setProgress update the two labels and the bar, and end stops the indicator and hides the window.
// Cancel, Escape and the close button only set a flag that the export reads through
// cancelRequested, so the window stays up until the export calls end. The export must call
// processEvents between chunks; only then are the indicator's timer and a Cancel click handled.
// The form is reused from one export to the next.
TProgressForm::TProgressForm(QWidget* parent)
    : QDialog(parent),
      first_(new QLabel(this)),
      second_(new QLabel(this)),
      bar_(new VTSegmentedProgressBar(this)),
      animation_(new VTBusyIndicator(this)),
      cancelButton_(new QPushButton(kCancelCaption, this)) {
    setObjectName("ProgressForm");
    // The rest of the program waits while the export drives the patch.
    setWindowModality(Qt::ApplicationModal);
    first_->setObjectName("FirstLine");
    second_->setObjectName("SecondLine");
    // A long path is cut at the window's edge rather than widening the window.
    second_->setMinimumWidth(260);
    second_->setTextFormat(Qt::PlainText);
    first_->setTextFormat(Qt::PlainText);
    cancelButton_->setObjectName("CancelButton");
    // The click only records the request; the export decides when to stop and close the window.
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel_ = true; });

    auto* text = new QVBoxLayout;
    text->addWidget(first_);
    text->addWidget(second_);
    auto* top = new QHBoxLayout;
    top->addWidget(animation_);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
}

void TProgressForm::begin(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
    // Clears the text left by the previous export.
    setLines("", "");
    // Clears a request left from the previous run; without this the next export would stop at its
    // first check.
    cancel_ = false;
    bar_->setProgress(0.0f);
    animation_->start();
    show();
    raise();
}

void TProgressForm::setLines(const std::string& first, const std::string& second) {
    first_->setText(QString::fromStdString(first));
    second_->setText(QString::fromStdString(second));
}

void TProgressForm::setProgress(float progress) {
    bar_->setProgress(progress);
    // Reads back the bar's stored value, which is clamped, so 1.5 also stops the indicator and NaN
    // (stored as 0) does not.
    if (bar_->progress() >= 1.0f) animation_->stop();
}

float TProgressForm::progress() const { return bar_->progress(); }

void TProgressForm::processEvents() { QApplication::processEvents(); }

void TProgressForm::end() {
    animation_->stop();
    hide();
}

void TProgressForm::closeEvent(QCloseEvent* event) {
    cancel_ = true;
    // Ignoring the event keeps the window open; only end hides it.
    event->ignore();
}
