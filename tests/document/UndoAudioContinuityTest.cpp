// SPDX-License-Identifier: GPL-3.0-or-later
// Undoing an edit leaves alone what the edit did not touch: the sound of a contraption that
// plays on while another is deleted and brought back is the sound of an uninterrupted run.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <vector>

#include "DocumentFixture.h"
#include "audio/VTRealTimeEngine.h"
#include "audio/VTIOContraptionPool.h"
#include "control/VTMidiControlServer.h"
#include "params/SGPropertyTable.h"
#include "platform/VTMemorySettingsStore.h"
#include "platform/audio/KDAudioSystem.h"
#include "platform/audio/KDSimulatedAudio.h"
#include "platform/midi/KDSimulatedMidiDriver.h"

namespace vantrel::test {
namespace {

// 1024 frames per buffer; over kBuffers this gives 24 × 1024 = 24576 frames per channel.
constexpr int kFrames = 256 * 4;
constexpr int kBuffers = 24;

// Drives the engine directly against a simulated stereo device. OnProcess is called in-line, so
// the test decides exactly which buffer each edit comes before.
class UndoAudioContinuity : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        sim.AddDevice(KDAudioDirection::Output, {"Stereo A", 2});
        system = std::make_unique<KDAudioSystem>(sim);
        system->AddBackend(sim);
        engine = std::make_unique<VTRealTimeEngine>(*system, VTIOContraptionPool::instance(),
                                                   engineSettings, midi, server, &doc->Context());
        // Every logical input and output slot is first set to device 0. Then only output slot 0 is
        // set to 1; render reads that slot's mapping and expects two channels there.
        for (int i = 0; i < VTRealTimeEngine::kLogicalCount; ++i) {
            engine->SetInDevice(i, 0);
            engine->SetOutDevice(i, 0);
        }
        engine->SetOutDevice(0, 1);
    }

    void TearDown() override {
        // The engine was handed a pointer to the document's context, so it is destroyed before the
        // base fixture's teardown runs.
        engine.reset();
        DocumentTest::TearDown();
    }

    static void set(VTContraption& c, const char* property, const char* text) {
        std::istringstream in(text);
        c.processor().propertyTable().findProperty(property).read(in);
    }

    // A tone through a flanger (which keeps a delay line running) into SoundOut, and a second,
    // silent generator summed into the same inlet after the flanger.
    void buildPatch() {
        // Reset makes each render start from the same fresh patch. Because of that, the second
        // TestGen added is always the one named "TestGen_2" that the test deletes.
        doc->Reset();
        VTContraption* tone = add("TestGen");
        VTContraption* flanger = add("Flanger");
        VTContraption* other = add("TestGen");
        VTContraption* out = add("SoundOut");
        ASSERT_TRUE(tone && flanger && other && out);
        set(*tone, "Amplitude", "0.5");
        set(*tone, "Frequency", "331");
        set(*other, "Frequency", "97");
        doc->Connect(tone, 0, flanger, 0);
        doc->Connect(flanger, 0, out, 0);
        doc->Connect(other, 0, out, 0);
        // Both generators also feed inlet 1, which gives SoundOut the four connections the test
        // checks after the undo and redo.
        doc->Connect(tone, 0, out, 1);
        doc->Connect(other, 0, out, 1);
        // The mapping is rebuilt after the patch is built, so it includes the new SoundOut.
        engine->MapDevices();
    }

    // What the device receives over kBuffers buffers; `between(k)` runs before buffer k.
    std::vector<std::int16_t> render(const std::function<void(int)>& between) {
        buildPatch();
        std::vector<std::int16_t> all;
        const int channels = engine->OutputMapping().channels[0];
        EXPECT_EQ(channels, 2);
        std::vector<std::int16_t> out(std::size_t(kFrames * channels));
        // Only the first output pointer is set, and every input pointer is null.
        std::int16_t* outputs[8] = {out.data()};
        const std::int16_t* inputs[8] = {};
        for (int k = 0; k < kBuffers; ++k) {
            between(k);
            engine->OnProcess(engine->WaveStream(), inputs, 20000, kFrames, outputs);
            // OnProcess overwrites `out` on each buffer, so its samples are copied out before the
            // next buffer is rendered.
            all.insert(all.end(), out.begin(), out.end());
        }
        return all;
    }

    KDSimulatedAudio sim;
    std::unique_ptr<KDAudioSystem> system;
    VTMemorySettingsStore engineSettings;
    KDSimulatedMidiDriver midi{{"Keys"}};
    VTMidiControlServer server;
    std::unique_ptr<VTRealTimeEngine> engine;
};

// Timeline: delete at buffer 5, undo at 9, redo at 13, undo at 17, which ends with the generator
// present. The deleted generator keeps its default amplitude and adds silence. Equality with the
// untouched run therefore shows that the tone's phase and the flanger's delay line were not reset
// by any of the edits.
TEST_F(UndoAudioContinuity, AContraptionPlaysOnThroughTheUndoOfAnotherOnesDeletion) {
    const std::vector<std::int16_t> uninterrupted = render([](int) {});
    bool nonSilent = false;
    // A silent result would make the comparison prove nothing.
    for (std::int16_t s : uninterrupted) nonSilent = nonSilent || s != 0;
    ASSERT_TRUE(nonSilent);

    const std::vector<std::int16_t> edited = render([this](int k) {
        if (k == 5) doc->Edits().DeleteContraption(doc->FindContraption("TestGen_2"));
        if (k == 9 || k == 17) {
            ASSERT_NE(doc->Edits().Undo(), nullptr);
        }
        if (k == 13) {
            ASSERT_NE(doc->Edits().Redo(), nullptr);
        }
    });
    ASSERT_NE(doc->FindContraption("TestGen_2"), nullptr);
    EXPECT_EQ(doc->FindContraption("SoundOut")->connectionCount(), 4);
    ASSERT_EQ(edited.size(), uninterrupted.size());
    // The comparison is sample for sample over all 24 buffers.
    EXPECT_TRUE(edited == uninterrupted);
}

}  // namespace
}  // namespace vantrel::test
