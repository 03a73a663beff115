// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "signal/SGDynSigContext.h"
#include "signal/SGNotesOffRequest.h"
#include "support/AudioThreadGuard.h"
#include "support/NoteProcessors.h"
#include "support/TestProcessors.h"

using vantrel::test::AudioThreadGuard;
using vantrel::test::NoteRecorder;
using vantrel::test::NoteShift;
using vantrel::test::NoteSource;

namespace {

using Seen = vantrel::test::SeenNotes;
using vantrel::test::seen;

// Pipes made with add belong to ctx through setContext; a test deletes one itself only after it
// has left the context.
struct Notes : ::testing::Test {
    SGDynSigContext ctx;

    template <typename P, typename... A>
    P* add(A&&... args) {
        auto* p = new P(std::forward<A>(args)...);
        p->setContext(&ctx);
        return p;
    }
    bool connect(SGDynSigPipe* a, int o, SGDynSigPipe* b, int i) {
        // The temporary Locked holds the context's lock for this call only.
        return ctx.connectNotes(SGDynSigContext::Locked(ctx), a, o, b, i);
    }
    // A copy of the context's update list, so tests can compare it whole.
    std::vector<SGDynSigPipe*> list() const { return ctx.updateList(); }
};

TEST_F(Notes, EventsKeepTheirFramesThroughAChainOfTwo) {
    // Made and connected backwards, so the order can only come from the connections.
    auto* recorder = add<NoteRecorder>();
    // The shift adds 12 to each note's number.
    auto* shift = add<NoteShift>(12);
    auto* source = add<NoteSource>(std::vector<int>{0, 17, 17, 255}, 48);
    ASSERT_TRUE(connect(shift, 0, recorder, 0));
    ASSERT_TRUE(connect(source, 0, shift, 0));
    EXPECT_EQ(list(), (std::vector<SGDynSigPipe*>{source, shift, recorder}));

    // Each step waits for the one whose notes it reads, though any thread may run them.
    const SGSchedule& schedule = ctx.schedule();
    // One step for each of the three pipes.
    ASSERT_EQ(schedule.stepCount(), 3);
    for (int s = 0; s < 2; ++s) {
        const auto& step = schedule.step(s);
        ASSERT_EQ(step.successorCount, 1);
        EXPECT_EQ(*schedule.successorsOf(step), s + 1);
        // Neither the source step nor the shift step is bound to the driving thread.
        EXPECT_FALSE(step.onDrivingThread);
    }

    ctx.processBlock();
    // The source starts at note 48 and the shift adds 12, giving 60; each event is one higher, and
    // the two events at frame 17 keep the order the source made them in.
    EXPECT_EQ(seen(*recorder), (Seen{{0, 0x90, 60}, {17, 0x90, 61}, {17, 0x90, 62},
                                     {255, 0x90, 63}}));
    // The next block carries the next block's events only: outlets start empty every block.
    ctx.processBlock();
    // The source's count carries on (64 after 63), while the outlet holds this block's four events
    // only.
    EXPECT_EQ(seen(*recorder), (Seen{{0, 0x90, 64}, {17, 0x90, 65}, {17, 0x90, 66},
                                     {255, 0x90, 67}}));
}

TEST_F(Notes, AnInletMergesItsSourcesInFrameOrderConnectionOrderOnATie) {
    auto* a = add<NoteSource>(std::vector<int>{10, 200}, 1);
    auto* b = add<NoteSource>(std::vector<int>{0, 10, 250}, 20, 1);
    auto* recorder = add<NoteRecorder>();
    ASSERT_TRUE(connect(b, 0, recorder, 0));
    ASSERT_TRUE(connect(a, 0, recorder, 0));
    ctx.processBlock();
    // b was connected first, so at frame 10 its event (channel 1, status 0x91) comes before a's
    // (0x90).
    EXPECT_EQ(seen(*recorder), (Seen{{0, 0x91, 20}, {10, 0x91, 21}, {10, 0x90, 1},
                                     {200, 0x90, 2}, {250, 0x91, 22}}));

    // Down to one source the inlet reads that outlet's own block again.
    ASSERT_TRUE(ctx.disconnectNotes(SGDynSigContext::Locked(ctx), b, 0, recorder, 0));
    // No merge copy is left: the inlet's block is the outlet's block itself.
    EXPECT_EQ(&recorder->noteInletEvents(0), &a->noteOutletEvents(0));
    EXPECT_TRUE(recorder->mergingNoteInlets().empty());
    ASSERT_TRUE(ctx.disconnectNotes(SGDynSigContext::Locked(ctx), a, 0, recorder, 0));
    // With no source at all the inlet reads the shared empty block SGNoNotes.
    EXPECT_EQ(&recorder->noteInletEvents(0), &SGNoNotes);
    // The two sources, now connected to nothing, have left the update list; the recorder stays in
    // it.
    EXPECT_EQ(list(), (std::vector<SGDynSigPipe*>{recorder}));
}

TEST_F(Notes, ConnectionsThatNameNoNotePortAreRefused) {
    auto* source = add<NoteSource>(std::vector<int>{0});
    auto* recorder = add<NoteRecorder>();
    auto* sink = add<vantrel::test::Sink>();
    // Outlet 1 does not exist on the source, and inlet 1 (next line) does not exist on the
    // recorder.
    EXPECT_FALSE(connect(source, 1, recorder, 0));
    EXPECT_FALSE(connect(source, 0, recorder, 1));
    EXPECT_FALSE(connect(source, 0, sink, 0));  // a signal inlet is no note inlet
    // The signal connect refuses these note ports.
    EXPECT_FALSE(ctx.connect(SGDynSigContext::Locked(ctx), source, 0, recorder, 0));
    // A note connection that was never made cannot be removed.
    EXPECT_FALSE(ctx.disconnectNotes(SGDynSigContext::Locked(ctx), source, 0, recorder, 0));
    std::vector<NoteSource*> many;
    // Exactly kMaxNoteSources note connections fit into one inlet; the one after them is refused.
    for (int k = 0; k < SGDynSigPipe::kMaxNoteSources; ++k) {
        many.push_back(add<NoteSource>(std::vector<int>{k}));
        ASSERT_TRUE(connect(many.back(), 0, recorder, 0));
    }
    EXPECT_FALSE(connect(source, 0, recorder, 0));
}

TEST_F(Notes, BlocksWithNotesAllocateNothing) {
    auto* a = add<NoteSource>(std::vector<int>{3, 9, 100});
    auto* b = add<NoteSource>(std::vector<int>{4, 9});
    auto* shift = add<NoteShift>(-3);
    auto* recorder = add<NoteRecorder>();
    connect(a, 0, shift, 0);
    connect(b, 0, shift, 0);
    connect(shift, 0, recorder, 0);
    ctx.processBlock();  // first touch of every block outside the measurement
    // Read before the guard exists, so this query is not counted in the measurement.
    const bool countsLocks = AudioThreadGuard::countsLocks();
    {
        AudioThreadGuard guard;
        for (int k = 0; k < 8; ++k) ctx.processBlock();
        EXPECT_EQ(guard.allocations(), 0);
        EXPECT_EQ(guard.frees(), 0);
        if (countsLocks) {
            // One lock per block: eight blocks, eight locks.
            EXPECT_EQ(guard.locks(), 8);
        }
    }
    // 5 is one block's events, 3 from a plus 2 from b, so count covers the last block only.
    EXPECT_EQ(recorder->count, 5);
}

TEST_F(Notes, ASourceLeavingTakesItsConnectionsWithIt) {
    auto* source = add<NoteSource>(std::vector<int>{5});
    auto* shift = add<NoteShift>();
    auto* recorder = add<NoteRecorder>();
    connect(source, 0, shift, 0);
    connect(shift, 0, recorder, 0);
    {
        // leaveContext runs under the context's lock; the guard releases it at the end of this
        // scope.
        SGDynSigContext::Locked hold(ctx);
        shift->leaveContext();
    }
    // Both the upstream outlet and the downstream inlet have dropped their references to the pipe
    // that left.
    EXPECT_TRUE(source->noteOutlet(0).refs.empty());
    EXPECT_TRUE(recorder->noteInlet(0).refs.empty());
    EXPECT_EQ(&recorder->noteInletEvents(0), &SGNoNotes);
    EXPECT_EQ(list(), (std::vector<SGDynSigPipe*>{recorder}));
    // After leaveContext the test owns the pipe and deletes it itself.
    delete shift;
    ctx.processBlock();
    EXPECT_EQ(recorder->count, 0);
}

TEST_F(Notes, ANoteCycleNeedsNoLimiterAndReadsTheBlockBefore) {
    // shift reads the recorder-side shift's outlet: a -> b -> a.
    auto* a = add<NoteShift>(1);
    auto* b = add<NoteShift>(1);
    auto* recorder = add<NoteRecorder>();
    connect(a, 0, b, 0);
    connect(b, 0, a, 0);
    connect(b, 0, recorder, 0);
    // A cycle of note connections adds no limiter, unlike the signal cycle in the schedule tests.
    EXPECT_TRUE(ctx.limiters().empty());
    EXPECT_EQ(list().size(), 3u);
    ctx.processBlock();
    // Neither shift has a source, so no event ever enters the loop.
    EXPECT_EQ(recorder->count, 0);
}

// With a pool, each task a worker may run: the reader of a note outlet still waits for it, in
// every block, and the results are those of one thread.
TEST_F(Notes, ThePoolRunsEveryNoteReaderAfterItsSource) {
    // Six independent chains, source to first to second to recorder, each connected from its end
    // back to its start.
    constexpr int kChains = 6;
    std::vector<NoteRecorder*> recorders;
    for (int c = 0; c < kChains; ++c) {
        auto* source = add<NoteSource>(std::vector<int>{c, 128 + c}, c);
        auto* first = add<NoteShift>(1);
        auto* second = add<NoteShift>(2);
        recorders.push_back(add<NoteRecorder>());
        connect(second, 0, recorders.back(), 0);
        connect(first, 0, second, 0);
        connect(source, 0, first, 0);
    }
    ctx.setThreadCount(2);
    // Always sends every block to the pool, so each block here is run by the workers.
    ctx.setPoolUse(SGDynSigContext::PoolUse::Always);
    for (int block = 0; block < 50; ++block) {
        ctx.processBlock();
        // Source c starts at note c with two events per block; the shifts add 1 and 2, so in block
        // 0 chain c sees c + 3 and c + 4, and each block adds 2.
        for (int c = 0; c < kChains; ++c)
            ASSERT_EQ(seen(*recorders[std::size_t(c)]),
                      (Seen{{c, 0x90, c + 2 * block + 3}, {128 + c, 0x90, c + 2 * block + 4}}))
                << "chain " << c << " block " << block;
    }
}

// A reader that keeps notes hears of every connection to its note inlets that goes, whether the
// connection is deleted or its source leaves; nothing else raises the request.
class HoldingReader : public NoteRecorder, public SGNotesOffRequest {};

TEST_F(Notes, AReaderThatKeepsNotesIsToldWhenAConnectionToItGoes) {
    // Inheriting SGNotesOffRequest is what makes this reader receive the requests; the plain
    // recorder named other does not.
    auto* reader = add<HoldingReader>();
    auto* a = add<NoteSource>();
    auto* b = add<NoteSource>();
    auto* other = add<NoteRecorder>();
    ASSERT_TRUE(connect(a, 0, reader, 0));
    ASSERT_TRUE(connect(b, 0, reader, 0));
    ASSERT_TRUE(connect(a, 0, other, 0));
    EXPECT_FALSE(reader->takeNotesOffRequest()) << "made, not deleted";
    ASSERT_TRUE(ctx.disconnectNotes(SGDynSigContext::Locked(ctx), a, 0, other, 0));
    EXPECT_FALSE(reader->takeNotesOffRequest()) << "another reader's connection";
    ASSERT_TRUE(ctx.disconnectNotes(SGDynSigContext::Locked(ctx), a, 0, reader, 0));
    EXPECT_TRUE(reader->takeNotesOffRequest());
    // takeNotesOffRequest clears the request as it returns it.
    EXPECT_FALSE(reader->takeNotesOffRequest()) << "taken once";
    {
        SGDynSigContext::Locked held(ctx);
        b->leaveContext();
    }
    EXPECT_TRUE(reader->takeNotesOffRequest()) << "its source left";
    // b has left the context, so the test deletes it.
    delete b;
}

}  // namespace
