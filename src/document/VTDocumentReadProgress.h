// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// How far a document file's read has come, told to whoever waits for it (the window shows it
// with a Cancel button), and that one's way to stop it. Called on the reading thread (the
// user-interface thread) between entries; it may let the window's events run meanwhile, but
// must not touch the document.
class VTDocumentReadProgress {
public:
    virtual ~VTDocumentReadProgress() = default;
    // `done` of the file's `total` bytes are read. False stops the read: the document is put
    // back as it was before.
    virtual bool Continue(std::uint64_t done, std::uint64_t total) = 0;
    // The read that called Continue is over (whole, damaged or stopped), before any message
    // about it is shown.
    virtual void Done() {}
};
