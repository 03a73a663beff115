// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "control/KDMidiIn.h"
#include "control/VTMidiControlClient.h"
#include "control/VTMidiControlServer.h"
#include "platform/midi/KDSimulatedMidiDriver.h"
#include "support/AudioThreadGuard.h"

namespace {

// Records each message the port hands over as a (status, data1, data2) triple, in order of
// arrival, so a test can compare the whole sequence at once.
struct Handler : KDMidiMessageHandler {
    std::vector<std::array<int, 3>> got;
    void midiMessage(std::uint8_t s, std::uint8_t a, std::uint8_t b) override {
        got.push_back({s, a, b});
    }
};

// The driver lists "Keys" then "Clock". The port reads its clock from `now` through the time
// source set in SetUp, so open times and sync times come out as fixed numbers.
struct MidiIn : ::testing::Test {
    KDSimulatedMidiDriver driver{{"Keys", "Clock"}};
    KDMidiIn in{driver};
    std::uint32_t now = 7000;
    void SetUp() override {
        // The lambda captures `this`, so a later change to `now` (9000 in
        // OpeningAgainClearsTheClockState) is what the next openPort records as its open time.
        in.setTimeSource([this] { return now; });
    }
};

}  // namespace

// Indices outside the list (2 and -2) are refused and leave the choice at 1. Only -1 is taken from
// outside the range, and it means no device, with an empty name.
TEST_F(MidiIn, ListsDevicesAndChoosesTheFirst) {
    EXPECT_EQ(in.deviceNames(), (std::vector<std::string>{"Keys", "Clock"}));
    EXPECT_EQ(in.deviceIndex(), 0);
    EXPECT_TRUE(in.setDeviceIndex(1));
    EXPECT_EQ(in.deviceName(), "Clock");
    EXPECT_FALSE(in.setDeviceIndex(2));
    EXPECT_FALSE(in.setDeviceIndex(-2));
    EXPECT_EQ(in.deviceIndex(), 1);
    EXPECT_TRUE(in.setDeviceIndex(-1));
    EXPECT_EQ(in.deviceName(), "");
}

// With an empty driver the index starts at -1, and openPort then leaves the port closed instead of
// failing.
TEST(MidiInWithoutDevices, HasNoDeviceAndNeverOpens) {
    KDSimulatedMidiDriver none;
    KDMidiIn in(none);
    EXPECT_EQ(in.deviceIndex(), -1);
    in.openPort();
    EXPECT_FALSE(in.isOpen());
}

TEST_F(MidiIn, ChannelMessagesGoToTheHandlerOnlyWhileOpen) {
    Handler h;
    in.setMessageHandler(&h);
    driver.send("Keys", {0xB0, 7, 100}, 1.0);
    EXPECT_TRUE(h.got.empty());
    in.openPort();
    EXPECT_TRUE(in.isOpen());
    EXPECT_TRUE(in.isConnected());
    // openTime is the time source's value at openPort, here 7000.
    EXPECT_EQ(in.openTime(), 7000u);
    driver.send("Keys", {0xB0, 7, 100}, 1.0);
    // The second pair 61, 100 has no status byte, so it reuses 0x90 and the handler gets two
    // note-ons.
    driver.send("Keys", {0x90, 60, 100, 61, 100}, 2.0);  // running status
    driver.send("Keys", {0xF8}, 3.0);                    // clock: not for the handler
    EXPECT_EQ(h.got,
              (std::vector<std::array<int, 3>>{{0xB0, 7, 100}, {0x90, 60, 100}, {0x90, 61, 100}}));
    // A second openPort on an open port must not open another driver port, so the count stays at
    // 1.
    in.openPort();  // already open: nothing changes
    EXPECT_EQ(driver.openPorts("Keys"), 1);
    // With no handler the port stays open and messages are dropped, so the size stays at 3.
    in.setMessageHandler(nullptr);
    driver.send("Keys", {0xB0, 7, 1}, 4.0);
    EXPECT_EQ(h.got.size(), 3u);
    in.closePort();
    EXPECT_FALSE(in.isOpen());
    EXPECT_EQ(driver.openPorts("Keys"), 0);
}

// Driver times are offsets from the open time: the start at 40 lands at 7000 + 40 = 7040. Song
// position is -1 until the first clock after start, then 0. The song position pointer 16 (LSB 16,
// MSB 0) counts sixteenths of 6 clocks each, so 16 * 6 = 96.
TEST_F(MidiIn, SystemMessagesFeedTheClockReceiverOnTheTimeBase) {
    in.setDeviceIndex(1);
    in.openPort();
    driver.send("Clock", {0xFA}, 40.0);
    auto s = in.syncState();
    EXPECT_TRUE(s.transportRunning);
    EXPECT_EQ(s.songPosition, -1);
    EXPECT_DOUBLE_EQ(s.positionTime, 7040.0);
    driver.send("Clock", {0xF8}, 60.0);
    EXPECT_EQ(in.syncState().songPosition, 0);
    driver.send("Clock", {0xF2, 16, 0}, 70.0);
    EXPECT_EQ(in.syncState().songPosition, 96);
}

TEST_F(MidiIn, OpeningAgainClearsTheClockState) {
    in.openPort();
    driver.send("Keys", {0xFA}, 40.0);
    // Clocks 10 ms apart at 24 per quarter make 240 ms per quarter, or 250 BPM. The check only
    // asks that the estimate rose above 130.
    for (int i = 0; i < 30; ++i) driver.send("Keys", {0xF8}, 50.0 + 10.0 * i);  // 250 BPM
    EXPECT_GT(in.syncState().tempoEstimate, 130.0);
    in.closePort();
    now = 9000;
    in.openPort();
    const auto s = in.syncState();
    EXPECT_FALSE(s.transportRunning);
    EXPECT_DOUBLE_EQ(s.tempoEstimate, in.defaultTempo());
    EXPECT_EQ(in.openTime(), 9000u);
}

// Garbage between good messages is dropped; the good messages still arrive.
TEST_F(MidiIn, BadInputIsIgnoredAndGoodInputStillArrives) {
    // The server passes controller messages to clients by source. The values 1, 2 and 3 reach the
    // probe as 128, 256 and 384, each value times 128.
    VTMidiControlServer server;
    struct Probe : VTMidiControlClient {
        using VTMidiControlClient::VTMidiControlClient;
        void receive(int v) override { values.push_back(v); }
        std::vector<int> values;
    } probe(server);
    probe.setSource(0xB0, 0, 7);
    in.setMessageHandler(&server);
    in.openPort();
    driver.send("Keys", {0x07, 0x64}, 1.0);                    // stray data
    driver.send("Keys", {0xB0, 7}, 2.0);                       // truncated
    driver.send("Keys", {0xF0, 0x7E, 0x7F, 0x06, 0x01}, 3.0);  // unfinished sysex
    // This ends the unfinished sysex. Neither its data byte nor the end byte reaches the probe.
    driver.send("Keys", {0x40, 0xF7}, 4.0);
    driver.send("Keys", {0xB0, 7, 1}, 5.0);
    // Running status continues the 0xB0 from the line above, giving value 2.
    driver.send("Keys", {7, 2}, 6.0);  // running status
    // A clock byte inside a message doesn't break it: 7, 3 still complete the controller message
    // with value 3.
    driver.send("Keys", {0xB0, 7, 0xF8, 3}, 7.0);
    // An empty delivery with a null buffer must be passed over without output.
    driver.send("Keys", nullptr, 0, 8.0);
    EXPECT_EQ(probe.values, (std::vector<int>{128, 256, 384}));
}

// Removing the device leaves the port open but not connected. Sends to the removed name reach no
// handler.
TEST_F(MidiIn, PortWhoseDeviceDisappearsGoesQuietAndClosesCleanly) {
    Handler h;
    in.setMessageHandler(&h);
    in.openPort();
    driver.removeDevice("Keys");
    EXPECT_TRUE(in.isOpen());
    EXPECT_FALSE(in.isConnected());
    driver.send("Keys", {0xB0, 1, 1}, 1.0);
    EXPECT_TRUE(h.got.empty());
    in.closePort();
    in.openPort();  // the device is gone: the port stays silent, no failure
    EXPECT_TRUE(in.isOpen());
    EXPECT_FALSE(in.isConnected());
    in.closePort();
}

// Choices are kept by name. After Keys goes and Pads comes, the list is Clock, Pads, so Clock
// moves to index 0. Once Clock is gone, Pads, the only device left, is chosen.
TEST_F(MidiIn, RefreshKeepsTheChosenDeviceByName) {
    in.setDeviceIndex(1);
    driver.removeDevice("Keys");
    driver.addDevice("Pads");
    in.refreshDeviceNames();
    EXPECT_EQ(in.deviceName(), "Clock");
    EXPECT_EQ(in.deviceIndex(), 0);
    driver.removeDevice("Clock");
    in.refreshDeviceNames();
    EXPECT_EQ(in.deviceName(), "Pads");
    in.setDeviceIndex(-1);
    driver.addDevice("Keys");
    in.refreshDeviceNames();
    EXPECT_EQ(in.deviceIndex(), -1);  // none stays none
    EXPECT_EQ(in.deviceNames(), (std::vector<std::string>{"Pads", "Keys"}));
}

// What the port's thread runs for each delivery: parsing, the clock receiver and the handler
// allocate nothing and take no lock (the one lock counted is the simulated driver's own).
TEST_F(MidiIn, DeliveryAllocatesNothingAndTakesNoLockOfItsOwn) {
    // Each delivery mixes a controller, a running-status controller, clock, start, a song position
    // and a pitch bend. The one lock counted per delivery is the driver's, which makes 20 for 20
    // sends.
    VTMidiControlServer server;
    VTMidiControlClient client(server);
    client.setSource(0xF0, 0, 7);
    in.setMessageHandler(&server);
    in.openPort();
    const unsigned char bytes[] = {0xB0, 7, 100, 39, 5, 0xF8, 0xFA, 0xF8, 0xF2, 1, 2, 0xE0, 0, 64};
    // Read before the guard exists. The lock count is only checked where the guard can count
    // locks.
    const bool countLocks = vantrel::test::AudioThreadGuard::countsLocks();
    vantrel::test::AudioThreadGuard guard;
    for (int i = 0; i < 20; ++i) driver.send("Keys", bytes, sizeof bytes, i * 10.0);
    EXPECT_EQ(guard.allocations(), 0);
    EXPECT_EQ(guard.frees(), 0);
    if (countLocks) {
        EXPECT_EQ(guard.locks(), 20);
    }
}
