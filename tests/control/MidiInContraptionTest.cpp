// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "control/VTMidiIn.h"
#include "control/VTNoteInputs.h"
#include "platform/midi/KDSimulatedMidiDriver.h"
#include "signal/SGDynSigContext.h"
#include "signal/SGLiveThread.h"
#include "support/AudioThreadGuard.h"
#include "support/NoteProcessors.h"

using vantrel::test::AudioThreadGuard;
using vantrel::test::NoteRecorder;

namespace {

constexpr double kBlockMs = SGBlockSize * 1000.0 / SGSampleRate;
constexpr double kMsPerFrame = 1000.0 / SGSampleRate;

// A "MIDI In" reading the simulated device "Keys", feeding a recorder; the test plays the
// engine's part by setting each block's end before running it.
struct MidiInContraption : ::testing::Test {
    KDSimulatedMidiDriver driver{{"Keys", "Pads"}};
    SGDynSigContext ctx;
    VTMidiIn* midiIn = nullptr;
    NoteRecorder* recorder = nullptr;
    double origin = 0.0;

    void SetUp() override {
        VTNoteInputs::instance().setDriver(&driver);
        midiIn = new VTMidiIn;
        recorder = new NoteRecorder;
        midiIn->setContext(&ctx);
        recorder->setContext(&ctx);
        ASSERT_TRUE(ctx.connectNotes(SGDynSigContext::Locked(ctx), midiIn, 0, recorder, 0));
        ASSERT_TRUE(midiIn->chooseDevice("Keys"));
        ASSERT_TRUE(midiIn->isDeviceOpen());
        origin = openTimeOf("Keys");
    }
    void TearDown() override {
        {
            SGDynSigContext::Locked hold(ctx);
            midiIn->leaveContext();
        }
        delete midiIn;  // releases the device
        EXPECT_EQ(driver.openPorts("Keys"), 0);
        VTNoteInputs::instance().setDriver(nullptr);
    }
    double openTimeOf(const std::string& name) {
        // The slot is the hub's business; find it by acquiring the same device once more.
        VTNoteInputs& inputs = VTNoteInputs::instance();
        const int slot = inputs.acquire(name);
        const double t = inputs.openTime(slot);
        inputs.release(slot);
        return t;
    }
    // A live block whose window ends `endMs` after the port opened.
    void liveBlock(double endMs) {
        SGLiveThread::Scope live;
        VTNoteInputs::instance().setBlockEnd(origin + endMs);
        ctx.processBlock();
    }
    // The message arriving at `frame` (and a half, away from rounding) of the block whose window
    // ends at `endMs`.
    void send(double endMs, double frame, std::initializer_list<unsigned char> bytes) {
        driver.send("Keys", bytes, endMs - kBlockMs + (frame + 0.5) * kMsPerFrame);
    }
    using Seen = std::vector<std::tuple<int, int, int>>;
    Seen seen() const {
        Seen out;
        for (const SGNoteEvent& e : recorder->received())
            out.emplace_back(e.frame, e.bytes[0], e.bytes[1]);
        return out;
    }
};

TEST_F(MidiInContraption, PlacesEachMessageAtTheFrameItArrivedIn) {
    send(100.0, 0, {0x90, 60, 100});
    send(100.0, 37, {0x80, 60, 0});
    send(100.0, 37, {0xb0, 7, 90});  // controllers travel too, in arrival order
    send(100.0, 255, {0xc0, 5});
    send(100.0, 256, {0x90, 62, 100});  // the next block's first frame
    send(100.0, 400, {0x90, 64, 100});
    liveBlock(100.0);
    EXPECT_EQ(seen(), (Seen{{0, 0x90, 60}, {37, 0x80, 60}, {37, 0xb0, 7}, {255, 0xc0, 5}}));
    liveBlock(100.0 + kBlockMs);
    EXPECT_EQ(seen(), (Seen{{0, 0x90, 62}, {400 - 256, 0x90, 64}}));
    liveBlock(100.0 + 2 * kBlockMs);
    EXPECT_TRUE(seen().empty());
}

TEST_F(MidiInContraption, ReadsOneChannelWhenToldAndDropsWhatWaitedTooLong) {
    midiIn->channel.setValue(2);
    send(1000.0, -40000, {0x91, 62, 100});  // long before the block: the audio was stopped
    send(1000.0, -10, {0x91, 63, 100});     // a little late: played at once
    send(1000.0, 5, {0x91, 60, 100});       // channel 2
    send(1000.0, 6, {0x90, 61, 100});       // channel 1
    liveBlock(1000.0);
    EXPECT_EQ(seen(), (Seen{{0, 0x91, 63}, {5, 0x91, 60}}));
}

TEST_F(MidiInContraption, BlocksAllocateNothingAndRendersPlayNoDevice) {
    liveBlock(10.0);
    for (int k = 0; k < 40; ++k) send(20.0, k * 6, {0x90, std::uint8_t(k), 100});
    {
        AudioThreadGuard guard;
        liveBlock(20.0);
        EXPECT_EQ(guard.allocations(), 0);
        EXPECT_EQ(guard.frees(), 0);
    }
    EXPECT_EQ(recorder->count, 40);

    // Off-line, what arrives is passed over, and not played later either.
    send(30.0, 3, {0x90, 1, 100});
    ctx.processBlock();
    EXPECT_EQ(recorder->count, 0);
    liveBlock(30.0);
    EXPECT_EQ(recorder->count, 0);
}

TEST_F(MidiInContraption, ContraptionsOnOneDeviceShareItsPort) {
    VTMidiIn second;
    EXPECT_TRUE(second.chooseDevice("Keys"));
    EXPECT_EQ(driver.openPorts("Keys"), 1);
    EXPECT_TRUE(second.chooseDevice("Pads"));
    EXPECT_EQ(driver.openPorts("Pads"), 1);
    EXPECT_FALSE(second.chooseDevice("Nowhere"));
    EXPECT_FALSE(second.isDeviceOpen());
    EXPECT_STREQ(second.device.text(), "Nowhere") << "the document keeps naming it";
    EXPECT_EQ(driver.openPorts("Pads"), 0);
    EXPECT_EQ(driver.openPorts("Keys"), 1);

    // A document entry naming a device opens it.
    VTMidiIn written;
    written.device.setValue("Pads");
    written.channel.setValue(3);
    std::stringstream entry;
    written.writeProperties(entry);
    second.readProperties(entry);
    EXPECT_TRUE(second.isDeviceOpen());
    EXPECT_EQ(second.channel.value(), 3);
}

// --play --midi-in: a contraption whose own device is not there, or names none, reads the
// first stand-in that opens; its own device, once there, comes first.
TEST_F(MidiInContraption, ReadsAStandInWhenItsOwnDeviceIsNotThere) {
    VTNoteInputs::instance().setStandInDevices({"Nowhere", "Keys"});
    EXPECT_FALSE(midiIn->chooseDevice("Gone")) << "its own device did not open";
    EXPECT_STREQ(midiIn->device.text(), "Gone") << "the document keeps naming it";
    EXPECT_TRUE(midiIn->isDeviceOpen());
    EXPECT_TRUE(midiIn->readsStandIn());
    send(100.0, 7, {0x90, 60, 100});
    liveBlock(100.0);
    EXPECT_EQ(seen(), (Seen{{7, 0x90, 60}}));

    VTMidiIn unnamed;
    EXPECT_TRUE(unnamed.chooseDevice(""));
    EXPECT_TRUE(unnamed.isDeviceOpen());
    EXPECT_EQ(driver.openPorts("Keys"), 1);
    EXPECT_TRUE(unnamed.chooseDevice("Pads"));
    EXPECT_FALSE(unnamed.readsStandIn());
    EXPECT_EQ(driver.openPorts("Pads"), 1);

    VTNoteInputs::instance().setStandInDevices({});
    VTMidiIn without;
    EXPECT_TRUE(without.chooseDevice(""));
    EXPECT_FALSE(without.isDeviceOpen());
}

}  // namespace
