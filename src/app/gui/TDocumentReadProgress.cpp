// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/TDocumentReadProgress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>

TDocumentReadProgress::TDocumentReadProgress(QWidget* parent, std::function<void()> started)
    : parent_(parent), started_(std::move(started)) {}

TDocumentReadProgress::~TDocumentReadProgress() = default;

bool TDocumentReadProgress::Continue(std::uint64_t done, std::uint64_t total) {
    if (!dialog_) {
        if (started_) started_();
        dialog_ = std::make_unique<QProgressDialog>("Opening the document...", "Cancel", 0,
                                                    kSteps, parent_);
        dialog_->setWindowTitle("Vantrel");
        // Editor windows included: the patch they show is being replaced.
        dialog_->setWindowModality(Qt::ApplicationModal);
        // A read that ends at once shows nothing.
        dialog_->setMinimumDuration(kShowAfterMs);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
    }
    const int step = total == 0 ? 0 : static_cast<int>(done * kSteps / total);
    dialog_->setValue(std::min(step, kSteps - 1));
    // Until the dialog shows and takes the input to itself, the window is drawn but not used.
    QCoreApplication::processEvents(dialog_->isVisible() ? QEventLoop::AllEvents
                                                         : QEventLoop::ExcludeUserInputEvents);
    return !dialog_->wasCanceled();
}

void TDocumentReadProgress::Done() {
    if (dialog_) dialog_->hide();
}

bool TDocumentReadProgress::Finish() {
    if (!dialog_) return false;
    dialog_.reset();
    return true;
}
