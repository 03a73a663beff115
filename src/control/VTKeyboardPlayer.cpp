// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/VTKeyboardPlayer.h"

#include <algorithm>

#include "contraptions/VTContraption.h"
#include "control/VTKeyboardNotes.h"
#include "platform/KDTimeBase.h"
#include "signal/SGDynSigContext.h"

// Owns one pipe connected to one contraption's note inlet. The contraption is reached only while
// Gone reports that the connection still exists.
struct VTKeyboardPlayer::Feed {
    std::unique_ptr<VTKeyboardNotes> pipe;
    // Compared, never followed: the contraption may be gone.
    const SGDynSigPipe* target = nullptr;
    VTContraption* contraption = nullptr;
};

VTKeyboardPlayer::VTKeyboardPlayer(SGDynSigContext& context) : context_(context) {}

// ReleaseAll runs first so held notes get their note-offs through the current pipe. Then every
// feed, retired ones included, leaves the context.
VTKeyboardPlayer::~VTKeyboardPlayer() {
    ReleaseAll();
    Remove(feeds_);
}

bool VTKeyboardPlayer::Gone(const Feed& feed) const {
    // The contraption's leaving takes every connection into it, ours too.
    return feed.pipe->noteOutlet(0).refs.empty();
}

VTKeyboardPlayer::Feed* VTKeyboardPlayer::Current() {
    if (!current_) return nullptr;
    if (Gone(*feeds_.back())) {
        // Its notes ended with it.
        held_.fill(false);
        current_ = false;
        // With current_ cleared, Tidy counts this feed as retired and removes it because it is
        // gone.
        Tidy();
        return nullptr;
    }
    return feeds_.back().get();
}

VTContraption* VTKeyboardPlayer::Target() {
    Feed* feed = Current();
    return feed ? feed->contraption : nullptr;
}

std::string VTKeyboardPlayer::TargetName() {
    Feed* feed = Current();
    // Not gone, so its contraption is there to ask (it may have been renamed).
    return feed ? feed->contraption->name() : std::string();
}

bool VTKeyboardPlayer::SetTarget(VTContraption* contraption) {
    Feed* now = Current();
    const bool playable = contraption && contraption->noteInletCount() > 0;
    // Choosing the same, still-connected contraption again changes nothing and keeps its held
    // notes sounding.
    if (now && playable && now->target == &contraption->processor()) return true;
    // ReleaseAll runs while current_ is still set, so the note-offs go to the old target's pipe.
    ReleaseAll();
    current_ = false;
    Feed* next = playable ? Connect(*contraption) : nullptr;
    current_ = next != nullptr;
    Tidy();
    // For example, null gives true, and a contraption without a note inlet, or one whose inlet
    // refuses the connection, gives false.
    return next != nullptr || !contraption;
}

VTKeyboardPlayer::Feed* VTKeyboardPlayer::Connect(VTContraption& contraption) {
    const SGDynSigPipe* target = &contraption.processor();
    // A retired pipe still connected to it serves again, its waiting note-offs first.
    auto same = std::find_if(feeds_.begin(), feeds_.end(),
                             [&](const auto& f) { return f->target == target && !Gone(*f); });
    if (same != feeds_.end()) {
        // Moves the match to the back and keeps the others in order: [A, B, C] with A matching
        // becomes [B, C, A]. Its waiting note-offs stay ahead of any new notes in its ring.
        std::rotate(same, same + 1, feeds_.end());
        return feeds_.back().get();
    }
    auto feed = std::make_unique<Feed>();
    feed->pipe = std::make_unique<VTKeyboardNotes>();
    feed->target = target;
    feed->contraption = &contraption;
    bool connected = false;
    {
        // The pipe joins the context and connects under one hold. On failure it leaves before the
        // hold ends, and the unique_ptr frees it on return.
        SGDynSigContext::Locked hold(context_);
        feed->pipe->setContext(&context_);
        connected = context_.connectNotes(hold, feed->pipe.get(), 0, &contraption.processor(), 0);
        if (!connected) feed->pipe->leaveContext();
    }
    if (!connected) return nullptr;
    feeds_.push_back(std::move(feed));
    return feeds_.back().get();
}

bool VTKeyboardPlayer::NoteOn(int note, int velocity) {
    Feed* feed = Current();
    if (!feed || note < 0 || note > 127) return false;
    if (held_[std::size_t(note)]) return true;
    held_[std::size_t(note)] = true;
    // 0x90 | kChannel is a note-on on channel 1. The velocity is clamped to 1 ... 127, so 0 is
    // sent as 1 and is never read as a note-off.
    feed->pipe->push(kdTimeNowMs(), std::uint8_t(0x90 | kChannel), std::uint8_t(note),
                     std::uint8_t(std::clamp(velocity, 1, 127)));
    return true;
}

bool VTKeyboardPlayer::NoteOff(int note) {
    Feed* feed = Current();
    if (!feed || note < 0 || note > 127) return false;
    if (!held_[std::size_t(note)]) return true;
    held_[std::size_t(note)] = false;
    // 0x80 | kChannel is a note-off with velocity 0.
    feed->pipe->push(kdTimeNowMs(), std::uint8_t(0x80 | kChannel), std::uint8_t(note), 0);
    return true;
}

void VTKeyboardPlayer::ReleaseAll() {
    for (int note = 0; note < 128; ++note)
        if (held_[std::size_t(note)]) NoteOff(note);
    held_.fill(false);
}

int VTKeyboardPlayer::HeldCount() const {
    return int(std::count(held_.begin(), held_.end(), true));
}

void VTKeyboardPlayer::Tidy() {
    // Every feed counts except the last one, which is the current feed when current_ is set.
    const std::size_t retired = feeds_.size() - (current_ ? 1 : 0);
    std::vector<std::unique_ptr<Feed>> goners;
    std::size_t kept = 0;
    // Newest retired first, so that beyond kMaxRetired the oldest go.
    for (std::size_t k = retired; k-- > 0;) {
        Feed& f = *feeds_[k];
        // A pipe is kept only while its notes are still waiting and it is still connected. With 10
        // such pipes, the newest 8 stay and the oldest 2 go.
        const bool keep = f.pipe->pending() && !Gone(f) && kept < std::size_t(kMaxRetired);
        if (keep) {
            ++kept;
        } else {
            // The move leaves a null in feeds_, which the erase below removes while keeping the
            // order of the rest.
            goners.push_back(std::move(feeds_[k]));
        }
    }
    if (goners.empty()) return;
    feeds_.erase(std::remove(feeds_.begin(), feeds_.end(), nullptr), feeds_.end());
    Remove(goners);
}

// The pipes leave the context under the context's hold; a pipe that never joined is skipped.
void VTKeyboardPlayer::Remove(std::vector<std::unique_ptr<Feed>>& goners) {
    if (goners.empty()) return;
    {
        SGDynSigContext::Locked hold(context_);
        for (auto& f : goners)
            if (f->pipe->context()) f->pipe->leaveContext();
    }
    // Out of the running schedule at once, so freed after the hold.
    goners.clear();
}
