// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SGDynSigContext;
class SGDynSigPipe;
class VTContraption;
class VTKeyboardNotes;

// What the on-screen keyboard plays: note-ons and note-offs on MIDI channel 1 into note inlet 0
// of one contraption, the target, through a VTKeyboardNotes pipe connected to it. Window's
// thread only.
//
// Changing the target (or to none) ends every note still held with a note-off to the
// contraption that got its note-on. The pipe that carries those note-offs stays connected to
// that contraption until the audio thread has taken them, and goes with the next change or
// Tidy after; a target that comes back before then gets the same pipe again. A contraption
// deleted meanwhile takes its connection with it, which is how the player learns that it is
// gone: it never reaches a target through a pointer it kept.
class VTKeyboardPlayer {
public:
    // Notes pushed but not yet taken may keep this many retired pipes connected; beyond it the
    // oldest goes at once (only while no audio runs do pipes stay full that long).
    static constexpr int kMaxRetired = 8;
    static constexpr std::uint8_t kChannel = 0;

    explicit VTKeyboardPlayer(SGDynSigContext& context);
    // Every pipe leaves the context: the player goes before the context does.
    ~VTKeyboardPlayer();
    VTKeyboardPlayer(const VTKeyboardPlayer&) = delete;
    VTKeyboardPlayer& operator=(const VTKeyboardPlayer&) = delete;

    // Plays into `contraption` from now on: none, or one without a note inlet, plays nothing.
    // False when it plays into nothing afterwards although a contraption was given (no note
    // inlet, or the inlet takes no more connections).
    bool SetTarget(VTContraption* contraption);
    // The contraption played into, or none (when none was chosen, or it was deleted since).
    VTContraption* Target();
    // Its name ("" for none).
    std::string TargetName();

    // A key pressed (velocity 1 ... 127) and released; notes 0 ... 127. A key already held is
    // not started again, and one not held is not ended. False when nothing is played into.
    bool NoteOn(int note, int velocity);
    bool NoteOff(int note);
    // Ends every held note.
    void ReleaseAll();
    bool IsHeld(int note) const { return note >= 0 && note < 128 && held_[std::size_t(note)]; }
    int HeldCount() const;

    // Lets the retired pipes whose notes the audio thread has taken go.
    void Tidy();
    // Pipes in the context, the target's included: for the tests.
    int PipeCount() const { return int(feeds_.size()); }

private:
    struct Feed;

    // The current feed, after dropping it when its contraption is gone.
    Feed* Current();
    bool Gone(const Feed& feed) const;
    Feed* Connect(VTContraption& contraption);
    void Remove(std::vector<std::unique_ptr<Feed>>& goners);

    SGDynSigContext& context_;
    // The current feed is the last one when current_ is set.
    std::vector<std::unique_ptr<Feed>> feeds_;
    bool current_ = false;
    std::array<bool, 128> held_{};
};
