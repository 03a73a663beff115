// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/VTPluginNotes.h"

#include "signal/SGDynSigContext.h"
#include "signal/SGNotesOffRequest.h"

bool VTPluginNotes::mustEndNotes(SGNotesOffRequest& request, const SGDynSigContext* context) {
    const bool running = context != nullptr && context->isClockRunning();
    const bool stopped = wasRunning_ && !running;
    wasRunning_ = running;
    // The request is taken even when nothing sounds, so that an old one never ends notes
    // handed on later.
    const bool requested = request.takeNotesOffRequest();
    return (stopped || requested) && channelsWithNotes_ != 0;
}

void VTPluginNotes::passed(const std::uint8_t* bytes, int size) {
    if (size < 2) return;
    const int type = bytes[0] & 0xF0;
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << (bytes[0] & 0x0F));
    if (type == 0x90 && size == 3 && bytes[2] != 0) {
        channelsWithNotes_ |= bit;
    } else if (type == 0xB0 && size == 3 && bytes[1] == kSustain) {
        if (bytes[2] >= 64)
            pedalsDown_ |= bit;
        else
            pedalsDown_ &= static_cast<std::uint16_t>(~bit);
    }
}
