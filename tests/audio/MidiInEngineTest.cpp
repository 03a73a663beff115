// SPDX-License-Identifier: GPL-3.0-or-later
// "MIDI In" on the engine's own cycle, as the program plays it: each message from the device is
// played at the frame of the block that matches its arrival, a fixed time late, across a device
// buffer of several blocks, and nothing is allocated.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "RealTimeEngineFixture.h"
#include "control/VTMidiIn.h"
#include "control/VTNoteInputs.h"
#include "support/AudioThreadGuard.h"
#include "support/NoteProcessors.h"

namespace vantrel::test {
namespace {

constexpr double kBlockMs = SGBlockSize * 1000.0 / SGSampleRate;

// Keeps the events of every block it runs, with the block's number, in storage made beforehand.
class NoteLog : public SGSignalProcessor {
public:
    NoteLog() : SGSignalProcessor(0, 0, 1, 0) { log.reserve(256); }
    void process() override {
        for (const SGNoteEvent& e : noteInletEvents(0))
            if (log.size() < log.capacity()) log.emplace_back(blocks, e.frame, e.bytes[1]);
        ++blocks;
    }
    std::vector<std::tuple<int, int, int>> log;  // block, frame, note
    int blocks = 0;
};

class MidiInEngine : public EngineTest {
protected:
    void SetUp() override {
        VTRealTimeEngine& e = make();
        e.SetOutDevice(0, kStereoA);
        addOutput(0, 0.25f);
        e.MapDevices();
        midiIn = new VTMidiIn;  // both owned by the context
        notes = new NoteLog;
        SGDynSigContext::Locked hold(context);
        midiIn->setContext(&context);
        notes->setContext(&context);
        ASSERT_TRUE(context.connectNotes(hold, midiIn, 0, notes, 0));
        ASSERT_TRUE(midiIn->chooseDevice("Keys")) << "the engine's driver opens it";
        VTNoteInputs& inputs = VTNoteInputs::instance();
        const int slot = inputs.acquire("Keys");
        origin = inputs.openTime(slot);
        inputs.release(slot);
    }

    VTMidiIn* midiIn = nullptr;
    NoteLog* notes = nullptr;
    double origin = 0.0;
};

TEST_F(MidiInEngine, MessagesKeepTheirPlacesAcrossTheBlocksOfABuffer) {
    constexpr int kFrames = 1024;  // four blocks a device buffer
    constexpr std::uint32_t kPlayTime = 30000;
    const double delay = engine->WaveStream().ReactionMs() + 2.0;
    // Block b of the buffer takes what arrived in the block's length before its play time less
    // the delay; a message half a frame into frame f of block b:
    auto at = [&](int b, int f) {
        return kPlayTime + b * kBlockMs - delay - kBlockMs + (f + 0.5) * 1000.0 / SGSampleRate -
               origin;
    };
    const std::tuple<int, int, int> played[] = {{0, 0, 40}, {0, 200, 41}, {1, 17, 42},
                                                {3, 255, 43}};
    for (const auto& [b, f, note] : played)
        midiDriver.send("Keys", {0x90, std::uint8_t(note), 100}, at(b, f));
    midiDriver.send("Keys", {0x90, 44, 100}, at(4, 3));  // the next buffer's
    Buffers buffers = buffersFor(kFrames);
    {
        AudioThreadGuard guard;
        cycle(buffers, kFrames, kPlayTime);
        EXPECT_EQ(guard.allocations(), 0);
        EXPECT_EQ(guard.frees(), 0);
    }
    EXPECT_EQ(notes->log, (std::vector<std::tuple<int, int, int>>(std::begin(played),
                                                                  std::end(played))));
    cycle(buffers, kFrames, kPlayTime + std::uint32_t(4 * kBlockMs + 0.5));
    ASSERT_EQ(notes->log.size(), 5u);
    EXPECT_EQ(std::get<0>(notes->log.back()), 4);
    // The device's play times are whole milliseconds: the blocks follow on smoothly all the
    // same, where the step would move the message by ten frames.
    EXPECT_NEAR(std::get<1>(notes->log.back()), 3, 1);
}

}  // namespace
}  // namespace vantrel::test
