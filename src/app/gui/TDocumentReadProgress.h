// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProgressDialog>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "document/VTDocumentReadProgress.h"

// The window's side of a long document read: a progress dialog with a "Cancel" button, shown
// when the read lasts more than a moment, and the window's events let run between the read's
// steps so that the window stays drawn and the button answers. The dialog is modal, and before
// it shows the user's input waits: nothing else of the program can be used meanwhile.
// User-interface thread.
class TDocumentReadProgress : public VTDocumentReadProgress {
public:
    // `started` runs at the first step of each read, before any event is let run: the window
    // lets go of what the read replaces there.
    TDocumentReadProgress(QWidget* parent, std::function<void()> started);
    ~TDocumentReadProgress() override;
    TDocumentReadProgress(const TDocumentReadProgress&) = delete;
    TDocumentReadProgress& operator=(const TDocumentReadProgress&) = delete;

    bool Continue(std::uint64_t done, std::uint64_t total) override;
    // Hides the dialog, so that what the document says of the read is not shown behind it.
    void Done() override;
    // Closes the dialog of the read that ended; true when that read had begun its steps.
    bool Finish();

    // The dialog of the read under way; none between reads.
    QProgressDialog* Dialog() const { return dialog_.get(); }

    static constexpr int kSteps = 1000;
    static constexpr int kShowAfterMs = 400;

private:
    QWidget* parent_;
    std::function<void()> started_;
    std::unique_ptr<QProgressDialog> dialog_;
};
