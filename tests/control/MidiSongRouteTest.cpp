// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "control/VTMidiIn.h"
#include "control/VTMidiSongPlayback.h"
#include "control/VTMidiSongRoute.h"
#include "signal/SGConstants.h"
#include "signal/SGDynSigContext.h"
#include "support/AudioThreadGuard.h"
#include "support/NoteProcessors.h"

using vantrel::test::AudioThreadGuard;
using vantrel::test::NoteRecorder;
using vantrel::test::NoteShift;
using vantrel::test::NoteSource;

namespace {

using Seen = vantrel::test::SeenNotes;
using vantrel::test::seen;

// Builds a song from (frame, status, note) triples in the given order. Seconds are derived from
// frame / SGSampleRate, and every event gets velocity 100 and size 3.
std::shared_ptr<VTMidiSong> song(std::initializer_list<std::tuple<std::int64_t, int, int>> notes) {
    auto s = std::make_shared<VTMidiSong>();
    for (const auto& [frame, status, note] : notes) {
        VTMidiSong::Event e;
        e.frame = frame;
        e.seconds = double(frame) / SGSampleRate;
        e.bytes[0] = std::uint8_t(status);
        e.bytes[1] = std::uint8_t(note);
        e.bytes[2] = 100;
        e.size = 3;
        s->events.push_back(e);
    }
    return s;
}

// Runs the block that starts at `frame` of the song, as the render does.
void block(SGDynSigContext& ctx, std::int64_t frame) {
    // Sets the song frame of the block's first frame before processing. The tests use 256-frame
    // blocks: the event at 256 + 17 shows up at frame 17 of the block starting at 256.
    VTMidiSongPlayback::instance().setBlockStart(frame);
    ctx.processBlock();
}

// Members are destroyed in reverse order, so `pipes` goes before `ctx`. The destructor first takes
// each pipe out of the context under its lock, before the unique_ptrs free them.
struct Patch {
    SGDynSigContext ctx;
    std::vector<std::unique_ptr<SGDynSigPipe>> pipes;

    // Builds P from the forwarded arguments, joins it to the context under the lock, keeps
    // ownership, and hands back a raw pointer for wiring and checks.
    template <class P, class... Args>
    P* add(Args&&... args) {
        auto p = std::make_unique<P>(std::forward<Args>(args)...);
        P* raw = p.get();
        SGDynSigContext::Locked hold(ctx);
        raw->setContext(&ctx);
        pipes.push_back(std::move(p));
        return raw;
    }
    void connect(SGDynSigPipe* from, SGDynSigPipe* to) {
        ASSERT_TRUE(ctx.connectNotes(SGDynSigContext::Locked(ctx), from, 0, to, 0));
    }
    ~Patch() {
        SGDynSigContext::Locked hold(ctx);
        for (auto& p : pipes) p->leaveContext();
    }
};

// `all` keeps its default channel and gets every event; `second`, set to channel 2, only gets the
// 0x91 ones. The block at -256 ends before song frame 0, so it hears nothing. Song frame 5 * 256 +
// 255 lands at frame 255 of the block starting at 5 * 256.
TEST(MidiSongRoute, EveryMidiInPlaysTheSongOnItsChannelAtItsFrames) {
    Patch patch;
    auto* all = patch.add<VTMidiIn>();
    auto* second = patch.add<VTMidiIn>();
    second->channel.setValue(2);
    auto* allNotes = patch.add<NoteRecorder>();
    auto* secondNotes = patch.add<NoteRecorder>();
    patch.connect(all, allNotes);
    patch.connect(second, secondNotes);
    VTMidiSongRoute route(patch.ctx, song({{0, 0x90, 60},
                                           {255, 0x91, 61},
                                           {256, 0x80, 60},
                                           {256 + 17, 0x91, 62},
                                           {5 * 256 + 255, 0x90, 63}}));
    EXPECT_EQ(route.destinations(), 2);

    block(patch.ctx, -256);  // a pre-roll's last block
    EXPECT_TRUE(seen(*allNotes).empty());
    block(patch.ctx, 0);
    EXPECT_EQ(seen(*allNotes), (Seen{{0, 0x90, 60}, {255, 0x91, 61}}));
    EXPECT_EQ(seen(*secondNotes), (Seen{{255, 0x91, 61}}));
    {
        // Routing a block of the song must neither allocate nor free.
        AudioThreadGuard guard;
        block(patch.ctx, 256);
        EXPECT_EQ(guard.allocations(), 0);
        EXPECT_EQ(guard.frees(), 0);
    }
    EXPECT_EQ(seen(*allNotes), (Seen{{0, 0x80, 60}, {17, 0x91, 62}}));
    EXPECT_EQ(seen(*secondNotes), (Seen{{17, 0x91, 62}}));
    block(patch.ctx, 4 * 256);
    EXPECT_TRUE(seen(*allNotes).empty());
    block(patch.ctx, 5 * 256);
    EXPECT_EQ(seen(*allNotes), (Seen{{255, 0x90, 63}}));
    block(patch.ctx, 6 * 256);
    EXPECT_TRUE(seen(*allNotes).empty());
}

// With no MIDI In, the song goes to the two note inlets without a cable: free1 directly, and
// free2, whose +1 shift turns 40 into 41. Pipes that already have a cable are not fed the song.
TEST(MidiSongRoute, WithoutMidiInTheSongGoesToEveryFreeNoteInletForTheRenderOnly) {
    Patch patch;
    auto* source = patch.add<NoteSource>(std::vector<int>{3});
    auto* shift = patch.add<NoteShift>(12);
    auto* fed = patch.add<NoteRecorder>();
    auto* free1 = patch.add<NoteRecorder>();
    auto* free2 = patch.add<NoteShift>(1);
    auto* afterFree2 = patch.add<NoteRecorder>();
    patch.connect(source, shift);
    patch.connect(shift, fed);
    patch.connect(free2, afterFree2);
    // Counted before the route exists, so the check after its scope shows it left no pipe behind.
    const std::size_t pipes = patch.ctx.allPipes().size();
    {
        VTMidiSongRoute route(patch.ctx, song({{10, 0x90, 40}}));
        EXPECT_EQ(route.destinations(), 2);
        block(patch.ctx, 0);
        EXPECT_EQ(seen(*free1), (Seen{{10, 0x90, 40}}));
        EXPECT_EQ(seen(*afterFree2), (Seen{{10, 0x90, 41}}));
        // What had a cable keeps hearing only its cable.
        EXPECT_EQ(seen(*fed), (Seen{{3, 0x90, 72}}));
    }
    // Leaving the route's scope undoes its wiring. No extra pipes remain, free1's inlet has no
    // refs, playback holds no song, and a later block plays nothing.
    EXPECT_EQ(patch.ctx.allPipes().size(), pipes);
    EXPECT_TRUE(free1->noteInlet(0).refs.empty());
    EXPECT_FALSE(VTMidiSongPlayback::instance().hasSong());
    block(patch.ctx, 0);
    EXPECT_TRUE(seen(*free1).empty());
}

// A "MIDI In" that feeds nothing would play the song to no one: the free note inlets take it.
TEST(MidiSongRoute, AMidiInFeedingNothingLeavesTheSongToTheFreeInlets) {
    // This MIDI In has no cable out, so it isn't counted. The recorder's free inlet is the one
    // destination.
    Patch patch;
    patch.add<VTMidiIn>();
    auto* free = patch.add<NoteRecorder>();
    VTMidiSongRoute route(patch.ctx, song({{3, 0x90, 60}}));
    EXPECT_EQ(route.destinations(), 1);
    block(patch.ctx, 0);
    EXPECT_EQ(seen(*free), (Seen{{3, 0x90, 60}}));
}

// The recorder's inlet has a cable, and the MIDI In feeds nothing, so the route counts zero
// destinations.
TEST(MidiSongRoute, APatchWithNowhereToPlayIsTold) {
    Patch patch;
    auto* source = patch.add<NoteSource>();
    auto* fed = patch.add<NoteRecorder>();
    patch.connect(source, fed);
    patch.add<VTMidiIn>();
    VTMidiSongRoute route(patch.ctx, song({{0, 0x90, 60}}));
    EXPECT_EQ(route.destinations(), 0);
}

}  // namespace
