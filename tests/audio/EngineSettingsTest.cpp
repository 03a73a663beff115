// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

#include "RealTimeEngineFixture.h"

namespace vantrel::test {
namespace {

constexpr const char* kWave = "WaveStream";
constexpr const char* kMidi = "MidiAndSync";

class EngineSettings : public EngineTest {
protected:
    // Made without clearing the device choices, so the stored or default ones stay.
    VTRealTimeEngine& create() {
        engine = std::make_unique<VTRealTimeEngine>(*system, pool, settings, midiDriver, midiServer,
                                                   &context);
        return *engine;
    }
};

TEST_F(EngineSettings, WithoutStoredValuesTheFirstDevicesAreChosen) {
    VTRealTimeEngine& e = create();
    EXPECT_EQ(e.InDevice(0), 1);
    EXPECT_EQ(e.OutDevice(0), 1);
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(e.InDevice(i), 0);
        EXPECT_EQ(e.OutDevice(i), 0);
    }
    // A first start asks for at most about 12 ms of output buffering: 2 x 256 frames.
    EXPECT_EQ(e.WaveStream().OutputBufferSize(), 256 * 4);
    EXPECT_EQ(e.WaveStream().OutputBufferCount(), 2);
    EXPECT_LE(e.WaveStream().OutputLatencyMs(), 12.0);
    EXPECT_GE(e.WaveStream().InputBufferSize(), e.WaveStream().OutputBufferSize());
}

TEST_F(EngineSettings, SizesStoredByEarlierVersionsKeepTheirValues) {
    // An earlier version wrote every value, its default buffers among them.
    settings.writeInteger(kWave, "OutputBufferSize", 16384);
    settings.writeInteger(kWave, "OutputBufferCount", 4);
    settings.writeInteger(kWave, "InputBufferSize", 16384);
    settings.writeInteger(kWave, "InputBufferCount", 4);
    VTRealTimeEngine& e = create();
    EXPECT_EQ(e.WaveStream().OutputBufferSize(), 16384);
    EXPECT_EQ(e.WaveStream().OutputBufferCount(), 4);
    EXPECT_EQ(e.WaveStream().InputBufferSize(), 16384);
    EXPECT_EQ(e.WaveStream().InputBufferCount(), 4);
}

TEST_F(EngineSettings, NoDeviceListedMeansNone) {
    KDSimulatedAudio empty;
    KDAudioSystem none(empty);
    none.AddBackend(empty);
    VTRealTimeEngine e(none, pool, settings, midiDriver, midiServer, &context);
    EXPECT_EQ(e.InDevice(0), 0);
    EXPECT_EQ(e.OutDevice(0), 0);
}

struct StoredCase {
    const char* name;
    const char* value;
    int stored;
    int expected;  // what the engine or stream holds afterwards
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.value << " stored as " << c.stored; }

class StoredValue : public EngineSettings, public ::testing::WithParamInterface<StoredCase> {
protected:
    int read(VTRealTimeEngine& e, const std::string& name) {
        KDWaveStream& s = e.WaveStream();
        if (name == "OutputBufferCount") return s.OutputBufferCount();
        if (name == "InputBufferCount") return s.InputBufferCount();
        if (name == "OutputBufferSize") return s.OutputBufferSize();
        if (name == "InputBufferSize") return s.InputBufferSize();
        if (name.rfind("InDevice", 0) == 0) return e.InDevice(name.back() - '0');
        if (name.rfind("OutDevice", 0) == 0) return e.OutDevice(name.back() - '0');
        if (name == "ControllersDevice") return e.MidiInputs().ControllersDevice();
        if (name == "SyncInDevice") return e.MidiInputs().SyncInDevice();
        ADD_FAILURE() << name;
        return 0;
    }
};

TEST_P(StoredValue, IsReadWithItsCorrection) {
    const StoredCase& c = GetParam();
    const std::string value = c.value;
    const bool midi = value == "ControllersDevice" || value == "SyncInDevice";
    settings.writeInteger(midi ? kMidi : kWave, c.value, c.stored);
    VTRealTimeEngine& e = create();
    EXPECT_EQ(read(e, c.value), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, StoredValue,
    ::testing::Values(StoredCase{"CountSix", "OutputBufferCount", 6, 6},
                      StoredCase{"CountTwelve", "OutputBufferCount", 12, 4},
                      StoredCase{"CountOne", "InputBufferCount", 1, 4},
                      StoredCase{"CountEight", "InputBufferCount", 8, 8},
                      StoredCase{"CountTwo", "OutputBufferCount", 2, 2},
                      StoredCase{"OutputSize", "OutputBufferSize", 8192, 8192},
                      // raised to the output size (16384 by default)
                      StoredCase{"InputSmallerThanOutput", "InputBufferSize", 4096, 16384},
                      StoredCase{"InputLarger", "InputBufferSize", 65536, 65536},
                      StoredCase{"OutDeviceListed", "OutDevice3", 3, 3},
                      StoredCase{"OutDeviceLast", "OutDevice1", 4, 4},
                      StoredCase{"OutDeviceBeyond", "OutDevice1", 5, 0},
                      StoredCase{"OutDeviceNegative", "OutDevice0", -3, 0},
                      StoredCase{"InDeviceListed", "InDevice7", 2, 2},
                      StoredCase{"InDeviceBeyond", "InDevice0", 3, 0},
                      StoredCase{"MidiListed", "ControllersDevice", 1, 1},
                      StoredCase{"MidiNone", "SyncInDevice", -1, -1},
                      StoredCase{"MidiBeyondKeepsPrevious", "SyncInDevice", 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineSettings, InputSizeIsRaisedToAStoredOutputSizeEvenWithoutAStoredInputSize) {
    settings.writeInteger(kWave, "OutputBufferSize", 32768);
    VTRealTimeEngine& e = create();
    EXPECT_EQ(e.WaveStream().OutputBufferSize(), 32768);
    EXPECT_EQ(e.WaveStream().InputBufferSize(), 32768);
}

TEST_F(EngineSettings, OverdriveIsRead) {
    settings.writeBool(kWave, "Overdrive", false);
    EXPECT_FALSE(create().WaveStream().Overdrive());
    engine.reset();
    settings.writeBool(kWave, "Overdrive", true);
    EXPECT_TRUE(create().WaveStream().Overdrive());
}

TEST_F(EngineSettings, EveryValueIsWrittenAtDestructionAndReadBack) {
    {
        VTRealTimeEngine& e = create();
        e.SetOutDevice(2, kQuad);
        e.SetInDevice(5, kInQuad);
        e.WaveStream().SetOutputBufferSize(8192);
        e.WaveStream().SetOutputBufferCount(6);
        e.WaveStream().SetInputBufferSize(32768);
        e.WaveStream().SetInputBufferCount(3);
        e.WaveStream().SetOverdrive(false);
        e.MidiInputs().SetMidiDevices(1, -1);
        engine.reset();
    }
    // 21 values, and the sixteen device names beside the numbers; two MIDI numbers and names.
    EXPECT_EQ(settings.valueNames(kWave).size(), 37u);
    EXPECT_EQ(settings.valueNames(kMidi).size(), 4u);
    EXPECT_EQ(settings.readString(kWave, "OutDeviceName2"), "Quad");
    EXPECT_EQ(settings.readString(kWave, "OutDeviceName3"), "(None)");
    EXPECT_EQ(settings.readString(kWave, "InDeviceName5"), "In Quad");
    EXPECT_EQ(settings.readString(kMidi, "ControllersDeviceName"), "Clock");
    EXPECT_EQ(settings.readString(kMidi, "SyncInDeviceName"), "(None)");
    EXPECT_EQ(settings.readInteger(kWave, "OutDevice0"), 1);
    EXPECT_EQ(settings.readInteger(kWave, "OutDevice2"), kQuad);
    EXPECT_EQ(settings.readInteger(kWave, "InDevice5"), kInQuad);
    EXPECT_EQ(settings.readInteger(kWave, "InDevice7"), 0);
    EXPECT_EQ(settings.readInteger(kWave, "OutputBufferSize"), 8192);
    EXPECT_EQ(settings.readInteger(kWave, "OutputBufferCount"), 6);
    EXPECT_EQ(settings.readInteger(kWave, "InputBufferSize"), 32768);
    EXPECT_EQ(settings.readInteger(kWave, "InputBufferCount"), 3);
    EXPECT_EQ(settings.readBool(kWave, "Overdrive"), false);
    EXPECT_EQ(settings.readInteger(kMidi, "ControllersDevice"), 1);
    EXPECT_EQ(settings.readInteger(kMidi, "SyncInDevice"), -1);

    VTRealTimeEngine& again = create();
    EXPECT_EQ(again.OutDevice(2), kQuad);
    EXPECT_EQ(again.InDevice(5), kInQuad);
    EXPECT_EQ(again.WaveStream().OutputBufferSize(), 8192);
    EXPECT_EQ(again.WaveStream().OutputBufferCount(), 6);
    EXPECT_EQ(again.WaveStream().InputBufferSize(), 32768);
    EXPECT_EQ(again.WaveStream().InputBufferCount(), 3);
    EXPECT_FALSE(again.WaveStream().Overdrive());
    EXPECT_EQ(again.MidiInputs().ControllersDevice(), 1);
    EXPECT_EQ(again.MidiInputs().SyncInDevice(), -1);
}

// Numbers shift when devices come and go (a server started, a card plugged in): the name
// finds the device wherever it is listed now, whatever number was stored beside it.
TEST_F(EngineSettings, ADeviceIsFoundByItsNameWhereverItIsListedNow) {
    settings.writeInteger(kWave, "OutDevice0", kStereoA);
    settings.writeString(kWave, "OutDeviceName0", "Quad");
    settings.writeInteger(kWave, "InDevice1", 0);
    settings.writeString(kWave, "InDeviceName1", "In Quad");
    settings.writeInteger(kMidi, "ControllersDevice", 0);
    settings.writeString(kMidi, "ControllersDeviceName", "Clock");
    VTRealTimeEngine& e = create();
    EXPECT_EQ(e.OutDevice(0), kQuad);
    EXPECT_EQ(e.InDevice(1), kInQuad);
    EXPECT_EQ(e.MidiInputs().ControllersDevice(), 1);
    EXPECT_TRUE(e.MissingDevices().empty());
}

// A device that is not there now is said, reads as "(None)" (the first MIDI device, for MIDI)
// and stays the stored choice, for when it comes back, until the user chooses another.
TEST_F(EngineSettings, AStoredDeviceThatIsNotListedIsSaidAndStoredAgain) {
    settings.writeInteger(kWave, "OutDevice0", kStereoA);  // the JACK that was first, then
    settings.writeString(kWave, "OutDeviceName0", "JACK");
    settings.writeInteger(kWave, "OutDevice4", 7);  // older settings: a number only
    settings.writeString(kMidi, "SyncInDeviceName", "USB Keys:USB Keys MIDI 1 24:0");
    {
        VTRealTimeEngine& e = create();
        EXPECT_EQ(e.OutDevice(0), 0);
        EXPECT_EQ(e.OutDevice(4), 0);
        EXPECT_EQ(e.MidiInputs().SyncInDevice(), 0);
        EXPECT_EQ(e.VanishedOutDevice(), "\"JACK\"");
        EXPECT_EQ(e.VanishedInDevice(), "");
        const auto missing = e.MissingDevices();
        ASSERT_EQ(missing.size(), 3u);
        EXPECT_EQ(missing[0].role, "SoundOut");
        EXPECT_EQ(missing[1].role, "AuxOut4");
        EXPECT_EQ(missing[1].stored, "number 7 of the list then");
        EXPECT_EQ(missing[2].role, "MIDI sync");
        EXPECT_EQ(missing[2].stored, "\"USB Keys:USB Keys MIDI 1 24:0\"");
        EXPECT_EQ(e.MissingDevicesText(),
                  "The devices stored in the settings for SoundOut (\"JACK\"), AuxOut4 (number 7 "
                  "of the list then) and MIDI sync (\"USB Keys:USB Keys MIDI 1 24:0\") are not "
                  "there any more; choose others in Settings, or plug them in and restart");
        engine.reset();
    }
    EXPECT_EQ(settings.readString(kWave, "OutDeviceName0"), "JACK");
    EXPECT_EQ(settings.readInteger(kWave, "OutDevice0"), 0);
    EXPECT_EQ(settings.readString(kWave, "OutDeviceName4"), "(None)");
    EXPECT_EQ(settings.readString(kMidi, "SyncInDeviceName"), "USB Keys:USB Keys MIDI 1 24:0");

    // Plugged in again, on another sequencer client: found by its name without the numbers.
    midiDriver.addDevice("USB Keys:USB Keys MIDI 1 28:0");
    {
        VTRealTimeEngine& e = create();
        EXPECT_EQ(e.MidiInputs().SyncInDevice(), 2);
        // A choice made replaces the device that has gone.
        e.SetOutDevice(0, kQuad);
        EXPECT_EQ(e.VanishedOutDevice(), "");
        engine.reset();
    }
    EXPECT_EQ(settings.readString(kWave, "OutDeviceName0"), "Quad");
    EXPECT_EQ(settings.readString(kMidi, "SyncInDeviceName"), "USB Keys:USB Keys MIDI 1 28:0");
}

// Older settings hold numbers only: they are read as before, once, and stored as names.
TEST_F(EngineSettings, NumbersOfOlderSettingsAreReadOnceAndStoredAsNames) {
    settings.writeInteger(kWave, "OutDevice2", kQuad);
    settings.writeInteger(kWave, "InDevice0", kInA);
    settings.writeInteger(kMidi, "ControllersDevice", 1);
    settings.writeInteger(kMidi, "SyncInDevice", -1);
    create();
    EXPECT_EQ(engine->OutDevice(2), kQuad);
    EXPECT_EQ(engine->MidiInputs().ControllersDevice(), 1);
    EXPECT_EQ(engine->MidiInputs().SyncInDevice(), -1);
    engine.reset();
    EXPECT_EQ(settings.readString(kWave, "OutDeviceName2"), "Quad");
    EXPECT_EQ(settings.readString(kWave, "InDeviceName0"), "In A");
    EXPECT_EQ(settings.readString(kMidi, "ControllersDeviceName"), "Clock");
    EXPECT_EQ(settings.readString(kMidi, "SyncInDeviceName"), "(None)");
}

// A run on a machine without MIDI chose nothing: a keyboard there at a later start is opened,
// as at a first start. A choice of "(None)" stays none.
TEST_F(EngineSettings, NoMidiDeviceToChooseIsNotAChoiceOfNone) {
    KDSimulatedMidiDriver noMidi;
    {
        VTRealTimeEngine e(*system, pool, settings, noMidi, midiServer, &context);
        EXPECT_EQ(e.MidiInputs().ControllersDevice(), -1);
    }
    EXPECT_EQ(settings.readInteger(kMidi, "ControllersDevice"), -1);  // as older versions wrote
    EXPECT_EQ(settings.readString(kMidi, "ControllersDeviceName"), "");
    EXPECT_EQ(settings.readString(kMidi, "SyncInDeviceName"), "");
    settings.writeString(kMidi, "SyncInDeviceName", "(None)");
    VTRealTimeEngine& e = create();
    EXPECT_EQ(e.MidiInputs().ControllersDevice(), 0);
    EXPECT_TRUE(e.MidiInputs().CanEnableMidiControllers());
    EXPECT_EQ(e.MidiInputs().SyncInDevice(), -1);
    EXPECT_TRUE(e.MissingDevices().empty());
}

// Older versions wrote -1 also where there was nothing to choose: with no device listed now
// either, it is stored as no choice, so a keyboard plugged in later is opened.
TEST_F(EngineSettings, AnOlderNoneWithoutDevicesIsNoChoice) {
    settings.writeInteger(kMidi, "ControllersDevice", -1);
    KDSimulatedMidiDriver noMidi;
    { VTRealTimeEngine e(*system, pool, settings, noMidi, midiServer, &context); }
    EXPECT_EQ(settings.readString(kMidi, "ControllersDeviceName"), "");
    EXPECT_EQ(create().MidiInputs().ControllersDevice(), 0);
}

TEST_F(EngineSettings, DestructionWhileRunningStopsAndSaves) {
    VTRealTimeEngine& e = create();
    e.SetOutDevice(1, kStereoB);
    addOutput(0, 0.1f);
    ASSERT_TRUE(e.StartAudio());
    // Destruction stops the stream, which waits for its last buffers: keep the devices moving.
    auto destroyed = std::async(std::launch::async, [this] { engine.reset(); });
    while (destroyed.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
        sim.Advance(4096);
    destroyed.get();
    EXPECT_FALSE(sim.IsOpen(KDAudioDirection::Output, 0));
    EXPECT_EQ(settings.readInteger(kWave, "OutDevice1"), kStereoB);
}

}  // namespace
}  // namespace vantrel::test
