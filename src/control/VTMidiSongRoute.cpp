// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/VTMidiSongRoute.h"

#include <vector>

#include "control/VTMidiIn.h"
#include "control/VTMidiSongPlayback.h"
#include "signal/SGDynSigContext.h"

VTMidiSongRoute::VTMidiSongRoute(SGDynSigContext& context, std::shared_ptr<const VTMidiSong> song)
    : context_(context) {
    VTMidiSongPlayback::instance().setSong(std::move(song));
    std::vector<SGDynSigPipe*> free;
    for (SGDynSigPipe* pipe : context.allPipes()) {
        // A MIDI In plays the song itself during a render; one that feeds nothing would play
        // it to no one, and is no destination.
        if (dynamic_cast<VTMidiIn*>(pipe) && !pipe->noteOutlet(0).refs.empty()) ++destinations_;
        if (pipe->noteInletCount() > 0 && pipe->noteInlet(0).refs.empty())
            free.push_back(pipe);
    }
    if (destinations_ > 0 || free.empty()) return;
    // A MIDI In of no device and every channel, seen by no one, plays it to the instruments.
    source_ = std::make_unique<VTMidiIn>();
    SGDynSigContext::Locked hold(context);
    source_->setContext(&context);
    for (SGDynSigPipe* pipe : free)
        if (context.connectNotes(hold, source_.get(), 0, pipe, 0)) ++destinations_;
}

VTMidiSongRoute::~VTMidiSongRoute() {
    if (source_) {
        SGDynSigContext::Locked hold(context_);
        source_->leaveContext();
    }
    source_.reset();
    VTMidiSongPlayback::instance().setSong(nullptr);
}
