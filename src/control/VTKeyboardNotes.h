// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>

#include "control/VTNoteInputRing.h"
#include "signal/SGDynSigPipe.h"

// The notes the on-screen keyboard plays into one contraption: a pipe of the graph with one note
// outlet and nothing else, connected to the contraption's note inlet beside the document's own
// note connections (which the inlet merges with it) but belonging to no contraption, so no
// document, undo step or clipboard text ever names it. The window's thread pushes each message
// with the time it was played; the audio thread hands them on at the first frame of the next
// block: a mouse press or key press reaches the window's thread with a jitter of several
// milliseconds already, so stamping frames from its time would add latency and keep the jitter.
//
// It plays only live (SGLiveThread): an off-line render never hears the keyboard, and what was
// pushed meanwhile waits for the live blocks. A note-on that waited longer than kStaleMs (the
// audio was stopped) is dropped rather than sounding late; a note-off is never dropped, so no
// note the keyboard started is left hanging.
class VTKeyboardNotes : public SGDynSigPipe {
public:
    static constexpr double kStaleMs = 500.0;

    VTKeyboardNotes();

    // Window's thread (the ring's one writer): a channel message played at `timeMs` on the
    // program's time base (kdTimeNowMs).
    void push(double timeMs, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    // Window's thread: whether messages pushed are still waiting for the audio thread.
    bool pending() const;

    // Audio thread.
    void process() override;

private:
    VTNoteInputRing ring_;
    // Audio thread: where reading goes on; published to `taken_` after every block read.
    std::uint64_t position_ = 0;
    std::atomic<std::uint64_t> taken_{0};
};
