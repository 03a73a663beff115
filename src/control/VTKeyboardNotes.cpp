// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/VTKeyboardNotes.h"

#include "platform/KDTimeBase.h"
#include "signal/SGLiveThread.h"
#include "signal/SGNoteEvent.h"

VTKeyboardNotes::VTKeyboardNotes() : SGDynSigPipe(nullptr, 0, 0, 0, 1) {}

void VTKeyboardNotes::push(double timeMs, std::uint8_t status, std::uint8_t data1,
                           std::uint8_t data2) {
    ring_.push(timeMs, status, data1, data2);
}

bool VTKeyboardNotes::pending() const {
    // Messages are still waiting while the position the audio thread last published trails the
    // ring's write position. The acquire load pairs with the release store at the end of process.
    return taken_.load(std::memory_order_acquire) != ring_.position();
}

void VTKeyboardNotes::process() {
    // An off-line render returns without reading, so position_ stays put and the messages wait for
    // the next live block.
    if (!SGLiveThread::isCurrent()) return;
    const double now = kdTimeNowMs();
    SGNoteBlock& out = noteOutletEvents(0);
    ring_.read(position_, [&](const VTNoteInputRing::Message& m) {
        SGNoteEvent event;
        event.bytes[0] = m.bytes[0];
        event.bytes[2] = m.bytes[2];
        // Only the status and third byte are copied, which is what isNoteOn inspects. A stale
        // note-on is skipped, and returning true keeps reading. Everything else goes out at frame
        // 0.
        if (event.isNoteOn() && kdTimeDifferenceMs(now, m.stamp) > kStaleMs) return true;
        out.add(0, m.bytes, m.size);
        return true;
    });
    taken_.store(position_, std::memory_order_release);
}
