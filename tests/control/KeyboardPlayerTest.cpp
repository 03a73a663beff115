// SPDX-License-Identifier: GPL-3.0-or-later
// The on-screen keyboard's notes, from the window's thread into a contraption's note inlet.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "contraptions/VTContraption.h"
#include "control/VTKeyboardNotes.h"
#include "control/VTKeyboardPlayer.h"
#include "platform/KDTimeBase.h"
#include "signal/SGDynSigContext.h"
#include "signal/SGLiveThread.h"
#include "support/AudioThreadGuard.h"
#include "support/NoteKinds.h"

namespace vantrel::test {
namespace {

// Two recorders and a note source in one context, as contraptions; blocks run live by hand.
struct KeyboardPlayer : ::testing::Test {
    SGDynSigContext ctx;
    std::unique_ptr<VTContraption> a, b, source;
    std::unique_ptr<VTKeyboardPlayer> player;

    void SetUp() override {
        registerNoteKinds();
        a = make("NoteRecorder");
        b = make("NoteRecorder");
        source = make("NoteSource");
        player = std::make_unique<VTKeyboardPlayer>(ctx);
    }
    void TearDown() override {
        player.reset();
        for (auto* c : {a.get(), b.get(), source.get()}) drop(c);
    }
    std::unique_ptr<VTContraption> make(const char* kind) {
        auto c = VTContraptionFactory::instance().createContraption(kind, "");
        SGDynSigContext::Locked hold(ctx);
        c->processor().setContext(&ctx);
        return c;
    }
    void drop(VTContraption* c) {
        if (!c) return;
        SGDynSigContext::Locked hold(ctx);
        c->unlink();
    }
    static NoteRecorder& recorder(VTContraption& c) {
        return static_cast<NoteRecorder&>(c.processor());
    }
    void liveBlock() {
        SGLiveThread::Scope live;
        EXPECT_NO_AUDIO_ALLOCATION(ctx.processBlock());
    }
    struct Heard {
        int frame, status, note, velocity;
        bool operator==(const Heard&) const = default;
    };
    static std::vector<Heard> heard(VTContraption& c) {
        std::vector<Heard> out;
        for (const SGNoteEvent& e : recorder(c).received())
            out.push_back({e.frame, e.bytes[0], e.bytes[1], e.bytes[2]});
        return out;
    }
};

TEST_F(KeyboardPlayer, APressAndAReleaseReachTheTargetAtTheStartOfTheNextBlock) {
    ASSERT_TRUE(player->SetTarget(a.get()));
    EXPECT_EQ(player->Target(), a.get());
    EXPECT_EQ(player->TargetName(), a->name());
    liveBlock();
    EXPECT_TRUE(heard(*a).empty());

    ASSERT_TRUE(player->NoteOn(60, 90));
    ASSERT_TRUE(player->NoteOn(64, 200));  // velocity kept within MIDI's range
    EXPECT_EQ(player->HeldCount(), 2);
    liveBlock();
    EXPECT_EQ(heard(*a), (std::vector<Heard>{{0, 0x90, 60, 90}, {0, 0x90, 64, 127}}));
    liveBlock();
    EXPECT_TRUE(heard(*a).empty()) << "each message is played once";

    ASSERT_TRUE(player->NoteOff(60));
    ASSERT_TRUE(player->NoteOff(60));  // not held any more: nothing more
    liveBlock();
    EXPECT_EQ(heard(*a), (std::vector<Heard>{{0, 0x80, 60, 0}}));
    EXPECT_TRUE(heard(*b).empty());
    EXPECT_EQ(player->HeldCount(), 1);
}

TEST_F(KeyboardPlayer, TheKeyboardsNotesMergeWithTheInletsConnections) {
    ASSERT_TRUE(ctx.connectNotes(SGDynSigContext::Locked(ctx), &source->processor(), 0,
                                 &a->processor(), 0));
    ASSERT_TRUE(player->SetTarget(a.get()));
    player->NoteOn(48, 100);
    liveBlock();
    // The source's two note-ons (frames 0 and 100) and the keyboard's, by frame.
    const auto got = heard(*a);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (Heard{0, 0x90, 60, 100}));
    EXPECT_EQ(got[1], (Heard{0, 0x90, 48, 100}));
    EXPECT_EQ(got[2].frame, 100);
    // The keyboard is no contraption: the inlet names the source alone.
    ASSERT_EQ(a->noteConnectionCount(), 2);
    EXPECT_EQ(a->noteConnection(0).source, source.get());
    EXPECT_EQ(a->noteConnection(1).source, nullptr);
}

TEST_F(KeyboardPlayer, AnotherTargetGetsNoteOffsForTheKeysHeldToTheOldOne) {
    ASSERT_TRUE(player->SetTarget(a.get()));
    player->NoteOn(60, 100);
    player->NoteOn(67, 100);
    liveBlock();
    ASSERT_EQ(heard(*a).size(), 2u);

    ASSERT_TRUE(player->SetTarget(b.get()));
    EXPECT_EQ(player->HeldCount(), 0);
    player->NoteOn(72, 80);
    // Two pipes until the old one's note-offs are taken.
    EXPECT_EQ(player->PipeCount(), 2);
    liveBlock();
    EXPECT_EQ(heard(*a), (std::vector<Heard>{{0, 0x80, 60, 0}, {0, 0x80, 67, 0}}));
    EXPECT_EQ(heard(*b), (std::vector<Heard>{{0, 0x90, 72, 80}}));
    player->Tidy();
    EXPECT_EQ(player->PipeCount(), 1);
    EXPECT_EQ(a->noteConnectionCount(), 0);

    // None: the held note ends too, and nothing plays any more.
    EXPECT_TRUE(player->SetTarget(nullptr));
    EXPECT_FALSE(player->NoteOn(50, 100));
    liveBlock();
    EXPECT_EQ(heard(*b), (std::vector<Heard>{{0, 0x80, 72, 0}}));
    player->Tidy();
    EXPECT_EQ(player->PipeCount(), 0);
}

TEST_F(KeyboardPlayer, AContraptionWithoutANoteInletIsNoTarget) {
    EXPECT_FALSE(player->SetTarget(source.get()));
    EXPECT_EQ(player->Target(), nullptr);
    EXPECT_EQ(player->TargetName(), "");
    EXPECT_FALSE(player->NoteOn(60, 100));
    EXPECT_EQ(player->PipeCount(), 0);
}

TEST_F(KeyboardPlayer, ADeletedTargetIsForgotten) {
    ASSERT_TRUE(player->SetTarget(a.get()));
    player->NoteOn(60, 100);
    drop(a.get());
    a.reset();
    EXPECT_EQ(player->Target(), nullptr);
    EXPECT_EQ(player->HeldCount(), 0);
    EXPECT_FALSE(player->NoteOn(62, 100));
    EXPECT_EQ(player->PipeCount(), 0);
    liveBlock();
}

// An off-line render never hears the keyboard; what was played waits for the live blocks.
TEST_F(KeyboardPlayer, OffLineBlocksPlayNothing) {
    ASSERT_TRUE(player->SetTarget(a.get()));
    player->NoteOn(60, 100);
    ctx.processBlock();
    EXPECT_TRUE(heard(*a).empty());
    liveBlock();
    EXPECT_EQ(heard(*a).size(), 1u);
}

// Without audio nothing is taken, so switching targets keeps their pipes (and the note-offs in
// them); no more than kMaxRetired stay, and a target chosen again takes its pipe back.
TEST_F(KeyboardPlayer, RetiredPipesAreBoundedWhileNoBlockRuns) {
    std::vector<std::unique_ptr<VTContraption>> many;
    for (int i = 0; i < VTKeyboardPlayer::kMaxRetired + 3; ++i)
        many.push_back(make("NoteRecorder"));
    for (auto& c : many) {
        ASSERT_TRUE(player->SetTarget(c.get()));
        player->NoteOn(60, 100);
    }
    EXPECT_EQ(player->PipeCount(), VTKeyboardPlayer::kMaxRetired + 1);
    ASSERT_TRUE(player->SetTarget(many[many.size() - 2].get()));
    EXPECT_EQ(player->PipeCount(), VTKeyboardPlayer::kMaxRetired + 1);
    liveBlock();
    // The target chosen again: its note-on, the note-off the last switch sent, nothing more.
    EXPECT_EQ(heard(*many[many.size() - 2]),
              (std::vector<Heard>{{0, 0x90, 60, 100}, {0, 0x80, 60, 0}}));
    player->Tidy();
    EXPECT_EQ(player->PipeCount(), 1);
    for (auto& c : many) drop(c.get());
}

TEST(KeyboardNotes, ANoteOnThatWaitedTooLongIsDroppedButANoteOffIsNot) {
    SGDynSigContext ctx;
    auto* notes = new VTKeyboardNotes;
    auto* out = new NoteRecorder;
    {
        SGDynSigContext::Locked hold(ctx);
        notes->setContext(&ctx);
        out->setContext(&ctx);
        ASSERT_TRUE(ctx.connectNotes(hold, notes, 0, out, 0));
    }
    const double now = kdTimeNowMs();
    const double late = VTKeyboardNotes::kStaleMs + 100.0;
    notes->push(now - late, 0x90, 60, 100);
    notes->push(now - late, 0x80, 61, 0);
    notes->push(now - late, 0x90, 62, 0);  // a note-on of velocity 0 ends a note
    notes->push(now, 0x90, 63, 100);
    EXPECT_TRUE(notes->pending());
    {
        SGLiveThread::Scope live;
        ctx.processBlock();
    }
    EXPECT_FALSE(notes->pending());
    const auto got = out->received();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].bytes[1], 61);
    EXPECT_EQ(got[1].bytes[1], 62);
    EXPECT_EQ(got[2].bytes[1], 63);
}

}  // namespace
}  // namespace vantrel::test
