// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard panel's notes on the engine's own cycle, as the program plays them: what the
// window's thread plays between two device buffers sounds at the first block of the next one,
// once, at frame 0, and the cycle allocates nothing for it.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "RealTimeEngineFixture.h"
#include "contraptions/VTContraption.h"
#include "control/VTKeyboardPlayer.h"
#include "support/AudioThreadGuard.h"
#include "support/NoteKinds.h"

namespace vantrel::test {
namespace {

// Keeps every event of every block it runs, with the block's number, in storage made beforehand.
class NoteLog : public SGSignalProcessor {
public:
    NoteLog() : SGSignalProcessor(0, 0, 1, 0) { log.reserve(256); }
    void process() override {
        for (const SGNoteEvent& e : noteInletEvents(0))
            if (log.size() < log.capacity())
                log.emplace_back(blocks, e.frame, e.bytes[0], e.bytes[1]);
        ++blocks;
    }
    std::vector<std::tuple<int, int, int, int>> log;  // block, frame, status, note
    int blocks = 0;
};

class KeyboardEngine : public EngineTest {
protected:
    void SetUp() override {
        static NoteKindMaker<NoteLog> maker("KeyboardNoteLog");
        static const bool registered = VTContraptionFactory::instance().registerMaker(maker) >= 0;
        ASSERT_TRUE(registered);
        VTRealTimeEngine& e = make();
        e.SetOutDevice(0, kStereoA);
        addOutput(0, 0.25f);
        e.MapDevices();
        instrument = VTContraptionFactory::instance().createContraption("KeyboardNoteLog", "");
        ASSERT_NE(instrument, nullptr);
        {
            SGDynSigContext::Locked hold(context);
            instrument->processor().setContext(&context);
        }
        player = std::make_unique<VTKeyboardPlayer>(context);
        ASSERT_TRUE(player->SetTarget(instrument.get()));
    }
    void TearDown() override {
        player.reset();
        SGDynSigContext::Locked hold(context);
        instrument->unlink();
    }
    NoteLog& log() { return static_cast<NoteLog&>(instrument->processor()); }

    std::unique_ptr<VTContraption> instrument;
    std::unique_ptr<VTKeyboardPlayer> player;
};

TEST_F(KeyboardEngine, NotesPlayedBetweenBuffersSoundAtTheStartOfTheNext) {
    constexpr int kFrames = 1024;  // four blocks a device buffer
    Buffers buffers = buffersFor(kFrames);
    cycle(buffers, kFrames);
    player->NoteOn(60, 100);
    player->NoteOn(64, 90);
    {
        AudioThreadGuard guard;
        cycle(buffers, kFrames, 20000 + 24);
        EXPECT_EQ(guard.allocations(), 0);
        EXPECT_EQ(guard.frees(), 0);
    }
    player->NoteOff(60);
    cycle(buffers, kFrames, 20000 + 48);
    using Event = std::tuple<int, int, int, int>;
    EXPECT_EQ(log().log,
              (std::vector<Event>{{4, 0, 0x90, 60}, {4, 0, 0x90, 64}, {8, 0, 0x80, 60}}));
    EXPECT_EQ(log().blocks, 12);
}

}  // namespace
}  // namespace vantrel::test
