// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SoundServers.h"
#include "audio/VTRealTimeEngine.h"
#include "audio/VTSoundIn.h"
#include "audio/VTIOContraptionPool.h"
#include "contraptions/VTContraptionFactory.h"
#include "control/VTMidiControlServer.h"
#include "document/KDMessageDocumentDialogs.h"
#include "document/VTDocAppData.h"
#include "document/VTDocument.h"
#include "library/plugins/VSTContraptionMaker.h"
#include "library/sequencers/VTDrums.h"
#include "library/sequencers/VTLoopPlayer.h"
#include "makers/VTMakerTable.h"
#include "platform/VTMemorySettingsStore.h"
#include "platform/audio/KDAudioSystem.h"
#include "platform/audio/KDJackBackend.h"
#include "platform/audio/KDSimulatedAudio.h"
#include "platform/midi/KDSimulatedMidiDriver.h"
#include "support/AudioThreadGuard.h"
#include "support/JackEngine.h"
#include "support/RecordingMessageBox.h"
#include "wave/VTSoundLoader.h"

using namespace vantrel::test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPeriodFrames = 256;
constexpr auto kPeriod = std::chrono::nanoseconds(1'000'000'000LL * kPeriodFrames / 44100);
const std::string kPlugin = "/usr/lib/vst/3BandEQ-vst.so";
// The demo patches' sounds, beside the tests' folder.
const std::filesystem::path kSamples =
    std::filesystem::path(VANTREL_TEST_DATA_DIR).parent_path().parent_path().parent_path() /
    "examples" / "samples";

std::string sample(const char* name) { return (kSamples / name).string(); }

// The engine's buffer cycle called every period on a thread of its own, as a sound server calls
// its client: each call is timed, and everything the thread does is watched by the guard.
class PeriodThread {
public:
    struct Result {
        long callbacks = 0;
        long late = 0;  // calls that did not end within their period
        std::chrono::nanoseconds longest{0};
        long allocations = 0, frees = 0, locks = 0, fileOpens = 0, fileReads = 0;
    };

    explicit PeriodThread(VTRealTimeEngine& engine) : engine_(engine) {
        thread_ = std::thread([this] { run(); });
    }
    Result stop() {
        stop_ = true;
        thread_.join();
        return result_;
    }

private:
    void run() {
        std::array<std::int16_t*, 8> outputs{};
        std::array<const std::int16_t*, 8> inputs{};
        std::vector<std::int16_t> out(2 * kPeriodFrames);
        outputs[0] = out.data();
        Result r;
        {
            AudioThreadGuard guard;
            Clock::time_point due = Clock::now();
            while (!stop_.load(std::memory_order_relaxed)) {
                const Clock::time_point start = Clock::now();
                engine_.OnProcess(engine_.WaveStream(), inputs.data(), 0, kPeriodFrames,
                                  outputs.data());
                const auto took = Clock::now() - start;
                ++r.callbacks;
                if (took > kPeriod) ++r.late;
                r.longest = std::max(r.longest, std::chrono::nanoseconds(took));
                due += kPeriod;
                std::this_thread::sleep_until(due);
            }
            r.allocations = guard.allocations();
            r.frees = guard.frees();
            r.locks = guard.locks();
            r.fileOpens = guard.fileOpens();
            r.fileReads = guard.fileReads();
        }
        result_ = r;
    }

    VTRealTimeEngine& engine_;
    std::atomic<bool> stop_{false};
    Result result_;
    std::thread thread_;
};

VTContraption* add(VTDocument& doc, const std::string& kind) {
    VTContraptionMaker* maker = VTContraptionFactory::instance().findMaker(kind);
    return maker ? doc.AddContraption(maker->index()) : nullptr;
}

// The plug-in every storm adds among the rest; its maker lives as long as the factory lists it.
VSTContraptionMaker& stormPlugin() {
    static VSTContraptionMaker plugin(VSTContraptionMaker::makerNameFor("3BandEQ-vst.so"), kPlugin);
    static const int index = VTContraptionFactory::instance().registerMaker(plugin);
    (void)index;
    return plugin;
}

// A patch that plays all the time: a drum machine and a loop player into a mixer and the main
// output, with the clock running, and the main input playing a file in a loop.
struct StormPatch {
    std::unique_ptr<VTDocument> doc = VTDocument::Create(
        std::make_unique<VTDocAppData>(), std::make_unique<KDMessageDocumentDialogs>());
    VTContraption* out = nullptr;
    VTContraption* mixer = nullptr;
    VTContraption* drums = nullptr;
    VTContraption* loop = nullptr;
    VTContraption* input = nullptr;

    // False when a part of it could not be made.
    bool build() {
        if (!doc) return false;
        out = add(*doc, "SoundOut");
        mixer = add(*doc, "S4Mixer");
        drums = add(*doc, "Drums");
        loop = add(*doc, "LoopPlayer");
        input = add(*doc, "SoundIn");
        if (!out || !mixer || !drums || !loop || !input) return false;
        VTSoundIn& in = inputP();
        in.useADC.setValue(false);
        in.loop.setValue(true);
        in.inputFile.setValue(sample("voice.wav").c_str());
        in.openInputFile();
        in.active.setValue(true);
        VTDrums& d = drumsP();
        d.volume.setValue(1.0);
        for (int r = 0; r < VTDrums::kRows; ++r) {
            d.volumes[r].setValue(1.0);
            d.gates[r].setValue(0x11111111 << r);
            d.files[r].setValue(sample("kick.wav").c_str());
        }
        loopP().file.setValue(sample("loop.wav").c_str());
        const bool wired = doc->Connect(mixer, 0, out, 0) && doc->Connect(mixer, 1, out, 1) &&
                           doc->Connect(drums, 0, mixer, 0) && doc->Connect(loop, 0, mixer, 2) &&
                           doc->Connect(loop, 1, mixer, 3);
        doc->Context().startClock();
        return wired;
    }
    VTDrums& drumsP() { return static_cast<VTDrums&>(drums->processor()); }
    VTLoopPlayer& loopP() { return static_cast<VTLoopPlayer&>(loop->processor()); }
    VTSoundIn& inputP() { return static_cast<VTSoundIn&>(input->processor()); }

    // As the input's editor does: the file opened first, swapped in under the lock, played.
    void switchInputFile(const std::string& file) {
        VTSoundInReader::OpenedFile opened = VTSoundIn::prepareInputFile(file.c_str());
        std::lock_guard<SGMutex> hold(doc->Context().mutex());
        inputP().inputFile.setValue(file.c_str());
        inputP().installInputFile(std::move(opened));
        inputP().active.setValue(true);
    }
};

struct StormCounts {
    int added = 0, switches = 0, plugins = 0;
};

// The edits a user makes while the patch plays: 200 contraptions added, wired and removed again
// (every eighth the plug-in), the drums' and the loop player's files switched 50 times, the
// main input's 10 times.
StormCounts editStorm(StormPatch& patch) {
    const std::string kinds[] = {"TestGen",    "Flanger", "NastyReverb", "BubbleBlower",
                                 "LoopPlayer", "Drums",   "SDelay",      stormPlugin().name()};
    const char* drumFiles[] = {"snare.wav", "kick.wav"};
    const char* loopFiles[] = {"voice.wav", "loop.wav"};
    VTDocument& doc = *patch.doc;
    StormCounts n;
    for (int k = 0; k < 200; ++k) {
        const std::string& kind = kinds[k % std::size(kinds)];
        VTContraption* c = add(doc, kind);
        EXPECT_NE(c, nullptr) << kind;
        if (!c) return n;
        ++n.added;
        n.plugins += kind == stormPlugin().name();
        // Sources go into the mixer, effects between the drums and the mixer.
        if (c->inletCount() > 0) {
            EXPECT_TRUE(doc.Connect(patch.drums, 0, c, 0));
        }
        EXPECT_TRUE(doc.Connect(c, 0, patch.mixer, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        doc.DeleteContraption(c);
        if (k % 4 == 0) {
            patch.drumsP().files[n.switches % VTDrums::kRows].setValue(
                sample(drumFiles[n.switches % 2]).c_str());
            patch.loopP().file.setValue(sample(loopFiles[n.switches % 2]).c_str());
            ++n.switches;
        }
        if (k % 20 == 10) patch.switchInputFile(sample(loopFiles[k / 20 % 2]));
    }
    VTSoundLoader::instance().waitForAll();
    return n;
}

}  // namespace

// Edits made while the patch plays never stall the sound: contraptions come and go (a real
// plug-in among them) and the drum machine's and the loop player's files change, while the
// engine's cycle runs every 256 frames. The cycle never allocates, frees or opens a file and
// takes the context's lock alone; a cycle that overruns its period is counted, and since the
// machines running the tests are shared, a few are allowed.
TEST(LiveEditStress, AddingRemovingAndSwitchingFilesNeverMakesTheCycleLate) {
    if (!std::filesystem::exists(kPlugin))
        GTEST_SKIP() << kPlugin << " is missing: scripts/install-deps.sh installs dpf-plugins-vst";
    ASSERT_TRUE(std::filesystem::exists(sample("loop.wav"))) << kSamples;
    static const bool countsLocks = AudioThreadGuard::countsLocks();
    registerAllMakers();
    stormPlugin();
    RecordingMessageBox box;

    StormPatch patch;
    ASSERT_TRUE(patch.build());
    KDSimulatedAudio sim;
    sim.AddDevice(KDAudioDirection::Output, {"Stereo", 2});
    KDAudioSystem system(sim);
    system.AddBackend(sim);
    VTMemorySettingsStore settings;
    KDSimulatedMidiDriver midiDriver{{}};
    VTMidiControlServer midiServer;
    auto engine = std::make_unique<VTRealTimeEngine>(system, VTIOContraptionPool::instance(),
                                                    settings, midiDriver, midiServer,
                                                    &patch.doc->Context());
    for (int i = 0; i < VTRealTimeEngine::kLogicalCount; ++i) {
        engine->SetInDevice(i, 0);
        engine->SetOutDevice(i, 0);
    }
    engine->SetOutDevice(0, 1);
    engine->MapDevices();

    PeriodThread period(*engine);
    const StormCounts n = editStorm(patch);
    std::this_thread::sleep_for(10 * kPeriod);
    const PeriodThread::Result r = period.stop();
    engine.reset();
    patch.doc.reset();

    std::cout << "cycles " << r.callbacks << ", late " << r.late << ", longest "
              << std::chrono::duration<double, std::milli>(r.longest).count() << " ms (period "
              << std::chrono::duration<double, std::milli>(kPeriod).count() << " ms)\n";
    EXPECT_EQ(n.added, 200);
    EXPECT_EQ(n.plugins, 25);
    EXPECT_EQ(n.switches, 50);
    EXPECT_TRUE(box.messages.empty());
    EXPECT_GT(r.callbacks, 50);
    EXPECT_EQ(r.allocations, 0);
    EXPECT_EQ(r.frees, 0);
    EXPECT_EQ(r.fileOpens, 0);
    EXPECT_EQ(r.fileReads, 0);
    // The cycle's own hold of the context lock and processBlock's, once per 256-frame block.
    if (countsLocks) {
        EXPECT_EQ(r.locks, 2 * r.callbacks);
    }
    // A shared machine may preempt the thread now and then; stalls caused by the edits would
    // make dozens of cycles late.
    EXPECT_LE(r.late, 3 + r.callbacks / 100);
}

// The same storm while a real JACK server (dummy driver, 44100 Hz, 256-frame periods) runs the
// engine's cycle inside its process callback. The program's JACK client counts every callback
// of its own that takes longer than its period; the server's xruns are reported beside them.
TEST(LiveEditStress, OnAJackServerAtA256FramePeriodNoCallbackRunsLate) {
    if (!std::filesystem::exists(kPlugin))
        GTEST_SKIP() << kPlugin << " is missing: scripts/install-deps.sh installs dpf-plugins-vst";
    registerAllMakers();
    stormPlugin();
    RecordingMessageBox box;
    JackTestServer server;
    std::string why;
    if (!server.Start(why, 44100, kPeriodFrames)) GTEST_SKIP() << why;

    StormPatch patch;
    ASSERT_TRUE(patch.build());
    KDJackBackend backend;
    KDAudioSystem system;
    system.AddBackend(backend);
    VTMemorySettingsStore settings;
    KDSimulatedMidiDriver midiDriver{{}};
    VTMidiControlServer midiServer;
    std::unique_ptr<VTRealTimeEngine> engine;
    engine = makeJackEngine(system, VTIOContraptionPool::instance(), settings, midiDriver,
                            midiServer, &patch.doc->Context());
    ASSERT_TRUE(engine) << "the JACK server runs but no JACK device is listed";
    ASSERT_NO_THROW(engine->StartAudio());
    KDWaveStream& stream = engine->WaveStream();
    ASSERT_TRUE(stream.Running());
    // The first callbacks fill caches and page the graph in: the storm is judged on its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int lateBefore = stream.LateCycles();
    const Clock::time_point start = Clock::now();
    const StormCounts n = editStorm(patch);
    std::this_thread::sleep_for(10 * kPeriod);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const int late = stream.LateCycles() - lateBefore;
    const int xruns = stream.Xruns();
    const bool running = stream.Running();
    engine->StopAudio();
    // The input's file played on through its changes, read ahead by the loader all along.
    const double inputLocation = patch.inputP().location.value();
    const std::uint64_t inputMissed = patch.inputP().framesMissed();
    engine.reset();
    patch.doc.reset();

    const long callbacks = std::lround(seconds * 44100.0 / kPeriodFrames);
    std::cout << "JACK: " << seconds << " s of edits, about " << callbacks << " callbacks, late "
              << late << " (before the edits " << lateBefore << "), server xruns " << xruns
              << ", input frames missed " << inputMissed << "\n";
    EXPECT_TRUE(running) << "the client is still connected";
    EXPECT_GT(inputLocation, 0.0) << "the callbacks played the patch";
    EXPECT_EQ(inputMissed, 0u);
    EXPECT_EQ(n.added, 200);
    EXPECT_EQ(n.plugins, 25);
    EXPECT_EQ(n.switches, 50);
    EXPECT_TRUE(box.messages.empty());
    // A shared machine may preempt the callback now and then; stalls caused by the edits would
    // make dozens of callbacks late.
    EXPECT_LE(late, 3 + callbacks / 100);
}
