// SPDX-License-Identifier: GPL-3.0-or-later
// The main window over the real engine on simulated devices: a device that cannot be opened
// gives Enable Audio's message and leaves audio off.
#include "GuiFixture.h"
#include "app/gui/VTRealTimeEngineLink.h"
#include "audio/VTRealTimeEngine.h"
#include "audio/VTIOContraptionPool.h"
#include "control/VTMidiControlServer.h"
#include "platform/audio/KDAudioSystem.h"
#include "platform/audio/KDSimulatedAudio.h"
#include "platform/midi/KDSimulatedMidiDriver.h"

namespace vantrel::test {
namespace {

// A real engine is built over simulated audio whose one added output device cannot be opened, so
// EnableAudio's failure path runs through the link rather than through the fixture's fake engine.
TEST_F(MainFormTest, EnableAudioOverTheRealEngineReportsADeviceThatWillNotOpen) {
    KDSimulatedAudio sim;
    sim.AddDevice(KDAudioDirection::Output,
                  {"Broken", 2, true, 0xFFFFFFFFu, 7, "device unplugged"});
    KDAudioSystem system(sim);
    system.AddBackend(sim);
    KDSimulatedMidiDriver midi{{"Keys"}};
    VTMidiControlServer server;
    VTMemorySettingsStore engineSettings;
    VTRealTimeEngine engine(system, VTIOContraptionPool::instance(), engineSettings, midi, server);
    // Each logical input and output is first set to device index 0; only logical output 0 is then
    // set to index 1, the device this start attempt fails on.
    for (int i = 0; i < VTRealTimeEngine::kLogicalCount; ++i) {
        engine.SetInDevice(i, 0);
        engine.SetOutDevice(i, 0);
    }
    engine.SetOutDevice(0, 1);
    VTRealTimeEngineLink link(engine);

    auto d = std::make_unique<FakeDialogs>();
    TMainForm::Options options;
    options.dialogs = std::move(d);
    options.plugins = &plugins;
    options.volumeCommand = volumeCommand;
    // Constructing the form hands the document's graph to the engine, which is why the next check
    // can compare the engine's signal context with the document's.
    form = std::make_unique<TMainForm>(link, settings, std::move(options));
    EXPECT_EQ(engine.SignalContext(), &doc().Context());
    // A sound output in the patch gives Enable Audio something to start.
    ASSERT_NE(addFromMenu("SoundOut", 10, 10), nullptr);

    // The failed start leaves audio off, shows one message and leaves the menu item unchecked.
    form->EnableAudio();
    EXPECT_FALSE(engine.IsAudioRunning());
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(box.messages[0].text, "An error occurred while starting real-time audio.");
    EXPECT_FALSE(form->MenuAction("Enable &Audio")->isChecked());
    // The engine is declared in the test body and outlives the form, so it can be checked after
    // the form is destroyed.
    form.reset();
    EXPECT_EQ(engine.SignalContext(), nullptr) << "the engine forgets the document's graph";
}

}  // namespace
}  // namespace vantrel::test
