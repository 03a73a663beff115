// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

// A pipe that keeps notes sounding (a hosted instrument) and must end them when what plays it
// goes away: the connection to one of its note inlets is deleted, a preset is recalled. The
// editing thread raises the flag; the pipe takes it on the audio thread at the start of its
// next block and sends "all notes off" before anything else of that block.
class SGNotesOffRequest {
public:
    virtual ~SGNotesOffRequest() = default;

    // Any thread (the editing thread in practice): the next block starts by ending every note.
    void requestNotesOff() { requested_.store(true, std::memory_order_release); }
    // Audio thread: whether a request came since the last call; clears it.
    bool takeNotesOffRequest() { return requested_.exchange(false, std::memory_order_acq_rel); }

private:
    std::atomic<bool> requested_{false};
};
