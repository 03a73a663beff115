// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

class SGDynSigContext;
class SGNotesOffRequest;

// What a hosted instrument's processor keeps of the notes it has handed the plug-in, so that
// it can end them: the channels that had notes since they were last ended, and those whose
// sustain pedal is down. Ending notes sends, on each of those channels only, "sustain off"
// where the pedal is down (a pedal would keep the notes) and "all notes off" (controller 123).
// All sound off (controller 120) is not sent: it would cut the release of every note and the
// tail of every echo, where a stop or a deleted cable only means that no key is held any more.
//
// Audio thread only, inside the processor's process(): plain values, nothing shared.
class VTPluginNotes {
public:
    // The most messages endNotes hands on: two for each of the 16 channels.
    static constexpr int kMaxEndMessages = 32;

    // At the start of a block: whether the notes must end now, because `request` was raised
    // (a connection deleted, a preset recalled) or the transport of `context` stopped since
    // the last block. Nothing sounds when no note was handed on: false then.
    bool mustEndNotes(SGNotesOffRequest& request, const SGDynSigContext* context);
    // Notes what a message handed to the plug-in leaves sounding.
    void passed(const std::uint8_t* bytes, int size);
    // Calls emit(bytes, size) for each message that ends the notes, in channel order, and
    // forgets them.
    template <class Emit>
    void endNotes(Emit&& emit) {
        for (int channel = 0; channel < 16; ++channel) {
            const std::uint16_t bit = static_cast<std::uint16_t>(1u << channel);
            if ((channelsWithNotes_ & bit) == 0) continue;
            const std::uint8_t status = static_cast<std::uint8_t>(0xB0 | channel);
            if (pedalsDown_ & bit) {
                const std::uint8_t pedalUp[3] = {status, kSustain, 0};
                emit(pedalUp, 3);
            }
            const std::uint8_t allNotesOff[3] = {status, kAllNotesOff, 0};
            emit(allNotesOff, 3);
        }
        channelsWithNotes_ = 0;
        pedalsDown_ = 0;
    }

    static constexpr std::uint8_t kSustain = 64;
    static constexpr std::uint8_t kAllNotesOff = 123;

private:
    std::uint16_t channelsWithNotes_ = 0;
    std::uint16_t pedalsDown_ = 0;
    bool wasRunning_ = false;
};
