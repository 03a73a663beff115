// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "control/VTMidiControlClient.h"
#include "control/VTMidiControlServer.h"
#include "control/VTMidiInputs.h"
#include "platform/midi/KDSimulatedMidiDriver.h"
#include "signal/SGDynSigContext.h"

namespace {

struct Probe : VTMidiControlClient {
    using VTMidiControlClient::VTMidiControlClient;
    void receive(int v) override { values.push_back(v); }
    std::vector<int> values;
};

struct Inputs : ::testing::Test {
    KDSimulatedMidiDriver driver{{"Keys", "Clock"}};
    VTMidiControlServer server;
    VTMidiInputs inputs{driver, server};
    Probe probe{server};
    void SetUp() override { probe.setSource(0xB0, 0, 7); }
};

}  // namespace

TEST_F(Inputs, ClosedAtCreationOnTheFirstDevice) {
    EXPECT_FALSE(inputs.controllersIn().isOpen());
    EXPECT_FALSE(inputs.syncIn().isOpen());
    EXPECT_EQ(inputs.ControllersDevice(), 0);
    EXPECT_EQ(inputs.SyncInDevice(), 0);
    EXPECT_TRUE(inputs.CanEnableMidiControllers());
    EXPECT_TRUE(inputs.CanEnableChaseSync());
    EXPECT_STREQ(VTMidiInputs::kSettingsGroup, "MidiAndSync");
    EXPECT_STREQ(VTMidiInputs::kControllersDeviceValue, "ControllersDevice");
    EXPECT_STREQ(VTMidiInputs::kSyncInDeviceValue, "SyncInDevice");
}

TEST_F(Inputs, ControllersReachClientsOnlyWhileEnabled) {
    driver.send("Keys", {0xB0, 7, 1}, 0.0);
    inputs.EnableMidiControllers();
    EXPECT_TRUE(inputs.MidiControllersEnabled());
    driver.send("Keys", {0xB0, 7, 2}, 1.0);
    inputs.DisableMidiControllers();
    EXPECT_FALSE(inputs.controllersIn().isOpen());
    driver.send("Keys", {0xB0, 7, 3}, 2.0);
    EXPECT_EQ(probe.values, std::vector<int>{256});
}

TEST_F(Inputs, SeparateDevicesOpenSeparatePorts) {
    inputs.SetMidiDevices(0, 1);
    EXPECT_FALSE(inputs.SharedDevice());
    inputs.EnableChaseSync();
    EXPECT_TRUE(inputs.syncIn().isOpen());
    EXPECT_FALSE(inputs.controllersIn().isOpen());
    EXPECT_EQ(&inputs.ChaseInput(), &inputs.syncIn());
    inputs.EnableMidiControllers();
    EXPECT_EQ(driver.openPorts("Keys"), 1);
    EXPECT_EQ(driver.openPorts("Clock"), 1);
    // Controller messages on the sync device reach no client.
    driver.send("Clock", {0xB0, 7, 9}, 0.0);
    EXPECT_TRUE(probe.values.empty());
    inputs.DisableChaseSync();
    EXPECT_FALSE(inputs.syncIn().isOpen());
    EXPECT_TRUE(inputs.controllersIn().isOpen());
}

// One device for both: it is opened once, by the controllers input, which also feeds the chase,
// and it stays open as long as either needs it.
TEST_F(Inputs, SharedDeviceIsOpenedOnceAndServesBoth) {
    ASSERT_TRUE(inputs.SharedDevice());
    EXPECT_EQ(&inputs.ChaseInput(), &inputs.controllersIn());
    inputs.EnableChaseSync();
    EXPECT_TRUE(inputs.controllersIn().isOpen());
    EXPECT_FALSE(inputs.syncIn().isOpen());
    EXPECT_EQ(driver.openPorts("Keys"), 1);
    driver.send("Keys", {0xB0, 7, 1}, 0.0);  // chase alone: controllers reach no one
    EXPECT_TRUE(probe.values.empty());

    inputs.EnableMidiControllers();
    EXPECT_EQ(driver.openPorts("Keys"), 1);
    driver.send("Keys", {0xFA}, 1.0);
    driver.send("Keys", {0xB0, 7, 2}, 2.0);
    EXPECT_EQ(probe.values, std::vector<int>{256});
    EXPECT_TRUE(inputs.ChaseInput().syncState().transportRunning);

    SGDynSigContext ctx;
    inputs.RunChaseStep(ctx, 1024, inputs.controllersIn().openTime() + 10.0);
    EXPECT_TRUE(inputs.chase().syncLocked());

    inputs.DisableMidiControllers();  // chase still needs the device
    EXPECT_TRUE(inputs.controllersIn().isOpen());
    driver.send("Keys", {0xB0, 7, 3}, 3.0);
    EXPECT_EQ(probe.values.size(), 1u);
    inputs.DisableChaseSync();
    EXPECT_FALSE(inputs.controllersIn().isOpen());
    EXPECT_EQ(driver.openPorts("Keys"), 0);
}

TEST_F(Inputs, NewDeviceChoicesReopenWhatWasOn) {
    inputs.EnableMidiControllers();
    inputs.EnableChaseSync();
    inputs.SetMidiDevices(1, 0);
    EXPECT_TRUE(inputs.MidiControllersEnabled());
    EXPECT_TRUE(inputs.ChaseSyncEnabled());
    EXPECT_EQ(driver.openPorts("Clock"), 1);
    EXPECT_EQ(driver.openPorts("Keys"), 1);
    driver.send("Clock", {0xB0, 7, 5}, 0.0);
    EXPECT_EQ(probe.values, std::vector<int>{640});
    // An index beyond the list keeps the old choice; -1 means none.
    inputs.SetMidiDevices(7, -1);
    EXPECT_EQ(inputs.ControllersDevice(), 1);
    EXPECT_EQ(inputs.SyncInDevice(), -1);
    EXPECT_FALSE(inputs.syncIn().isOpen());
    EXPECT_FALSE(inputs.CanEnableChaseSync());
}

TEST_F(Inputs, StoredChoicesAreTakenOnlyWhenTheyNameADevice) {
    inputs.ApplyStoredDevices(1, -1);
    EXPECT_EQ(inputs.ControllersDevice(), 1);
    EXPECT_EQ(inputs.SyncInDevice(), -1);
    inputs.ApplyStoredDevices(2, -5);
    EXPECT_EQ(inputs.ControllersDevice(), 1);
    EXPECT_EQ(inputs.SyncInDevice(), -1);
}

TEST(InputsWithoutDevices, OfferNothingToEnable) {
    KDSimulatedMidiDriver none;
    VTMidiControlServer server;
    VTMidiInputs inputs(none, server);
    EXPECT_FALSE(inputs.CanEnableMidiControllers());
    EXPECT_FALSE(inputs.CanEnableChaseSync());
    inputs.EnableMidiControllers();
    inputs.EnableChaseSync();
    EXPECT_FALSE(inputs.controllersIn().isOpen());
    SGDynSigContext ctx;
    inputs.RunChaseStep(ctx, 1024, 0.0);
    EXPECT_FALSE(inputs.chase().syncLocked());
}

// `--play --midi-in A --midi-in B`: every device named feeds the controllers while they are on,
// and the chase shares the port of the one it follows.
TEST(MoreControllersDevices, AllReachTheServerAndTheChaseSharesTheirPort) {
    KDSimulatedMidiDriver driver{{"Keys", "Pads", "Clock"}};
    VTMidiControlServer server;
    Probe probe{server};
    probe.setSource(0xB0, 0, 7);
    VTMidiInputs inputs{driver, server};
    inputs.SetMidiDevices(0, 1);
    inputs.AddControllersDevice(1);
    inputs.AddControllersDevice(9);  // not listed: nothing added
    EXPECT_EQ(inputs.ExtraControllersCount(), 1);
    EXPECT_EQ(&inputs.ChaseInput(), &inputs.ExtraControllersIn(0));

    inputs.EnableMidiControllers();
    inputs.EnableChaseSync();
    EXPECT_EQ(driver.openPorts("Keys"), 1);
    EXPECT_EQ(driver.openPorts("Pads"), 1);
    driver.send("Keys", {0xB0, 7, 1}, 0.0);
    driver.send("Pads", {0xB0, 7, 2}, 0.0);
    driver.send("Pads", {0xFA}, 1.0);
    EXPECT_EQ(probe.values, (std::vector<int>{128, 256}));
    EXPECT_TRUE(inputs.ChaseInput().syncState().transportRunning);

    inputs.DisableMidiControllers();  // the chase keeps the shared port open
    EXPECT_EQ(driver.openPorts("Keys"), 0);
    EXPECT_EQ(driver.openPorts("Pads"), 1);
    driver.send("Pads", {0xB0, 7, 3}, 2.0);
    EXPECT_EQ(probe.values.size(), 2u);
    inputs.DisableChaseSync();
    EXPECT_EQ(driver.openPorts("Pads"), 0);
}

// The ALSA sequencer ends a port's name with its client and port numbers, which change when a
// device is plugged in again; a name is found without them only when that leaves one device.
TEST(MidiDeviceNames, AreFoundWholeOrWithoutTheSequencersNumbers) {
    const std::vector<std::string> names{"Midi Through:Midi Through Port-0 14:0",
                                         "USB Keys:USB Keys MIDI 1 28:0", "Twin 20:0",
                                         "Twin 21:0", "JACK: keys:out"};
    struct Case {
        const char* wanted;
        int found;
    } cases[] = {
        {"USB Keys:USB Keys MIDI 1 28:0", 1},
        {"USB Keys:USB Keys MIDI 1 24:0", 1},
        {"USB Keys:USB Keys MIDI 1", 1},
        {"Twin 21:0", 3},
        {"Twin 22:0", -1},  // two devices alike: neither is surely the one meant
        {"JACK: keys:out", 4},
        {"JACK: keys", -1},
        {"USB Keys", -1},
        {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(VTMidiInputs::FindDevice(names, c.wanted), c.found) << c.wanted;
}
