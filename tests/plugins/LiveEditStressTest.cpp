#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/TRealTimeEngine.h"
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
#include "platform/audio/KDSimulatedAudio.h"
#include "platform/midi/KDSimulatedMidiDriver.h"
#include "support/AudioThreadGuard.h"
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
        long allocations = 0, frees = 0, locks = 0, fileOpens = 0;
    };

    explicit PeriodThread(TRealTimeEngine& engine) : engine_(engine) {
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
        }
        result_ = r;
    }

    TRealTimeEngine& engine_;
    std::atomic<bool> stop_{false};
    Result result_;
    std::thread thread_;
};

VTContraption* add(VTDocument& doc, const std::string& kind) {
    VTContraptionMaker* maker = VTContraptionFactory::instance().findMaker(kind);
    return maker ? doc.AddContraption(maker->index()) : nullptr;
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
    RecordingMessageBox box;
    // Makers live as long as the factory lists them.
    static VSTContraptionMaker plugin(VSTContraptionMaker::makerNameFor("3BandEQ-vst.so"), kPlugin);
    static const int pluginIndex = VTContraptionFactory::instance().registerMaker(plugin);
    (void)pluginIndex;

    auto doc = VTDocument::Create(std::make_unique<VTDocAppData>(),
                                  std::make_unique<KDMessageDocumentDialogs>());
    ASSERT_NE(doc, nullptr);
    KDSimulatedAudio sim;
    sim.AddDevice(KDAudioDirection::Output, {"Stereo", 2});
    KDAudioSystem system(sim);
    system.AddBackend(sim);
    VTMemorySettingsStore settings;
    KDSimulatedMidiDriver midiDriver{{}};
    VTMidiControlServer midiServer;
    auto engine = std::make_unique<TRealTimeEngine>(
        system, VTIOContraptionPool::instance(), settings, midiDriver, midiServer, &doc->Context());
    for (int i = 0; i < TRealTimeEngine::kLogicalCount; ++i) {
        engine->SetInDevice(i, 0);
        engine->SetOutDevice(i, 0);
    }
    engine->SetOutDevice(0, 1);

    VTContraption* out = add(*doc, "SoundOut");
    VTContraption* mixer = add(*doc, "S4Mixer");
    VTContraption* drums = add(*doc, "Drums");
    VTContraption* loop = add(*doc, "LoopPlayer");
    ASSERT_TRUE(out && mixer && drums && loop);
    auto& drumsP = static_cast<VTDrums&>(drums->processor());
    auto& loopP = static_cast<VTLoopPlayer&>(loop->processor());
    drumsP.volume.setValue(1.0);
    for (int r = 0; r < VTDrums::kRows; ++r) {
        drumsP.volumes[r].setValue(1.0);
        drumsP.gates[r].setValue(0x11111111 << r);
        drumsP.files[r].setValue(sample("kick.wav").c_str());
    }
    loopP.file.setValue(sample("loop.wav").c_str());
    ASSERT_TRUE(doc->Connect(mixer, 0, out, 0) && doc->Connect(mixer, 1, out, 1));
    ASSERT_TRUE(doc->Connect(drums, 0, mixer, 0) && doc->Connect(loop, 0, mixer, 2) &&
                doc->Connect(loop, 1, mixer, 3));
    doc->Context().startClock();
    engine->MapDevices();

    PeriodThread period(*engine);
    const std::string kinds[] = {"TestGen",    "Flanger", "NastyReverb", "BubbleBlower",
                                 "LoopPlayer", "Drums",   "SDelay",      plugin.name()};
    const char* drumFiles[] = {"snare.wav", "kick.wav"};
    const char* loopFiles[] = {"voice.wav", "loop.wav"};
    int added = 0, switches = 0, plugins = 0;
    for (int k = 0; k < 200; ++k) {
        const std::string& kind = kinds[k % std::size(kinds)];
        VTContraption* c = add(*doc, kind);
        ASSERT_NE(c, nullptr) << kind;
        ++added;
        plugins += kind == plugin.name();
        // Sources go into the mixer, effects between the drums and the mixer.
        if (c->inletCount() > 0) ASSERT_TRUE(doc->Connect(drums, 0, c, 0));
        ASSERT_TRUE(doc->Connect(c, 0, mixer, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        doc->DeleteContraption(c);
        if (k % 4 == 0) {
            drumsP.files[switches % VTDrums::kRows].setValue(
                sample(drumFiles[switches % 2]).c_str());
            loopP.file.setValue(sample(loopFiles[switches % 2]).c_str());
            ++switches;
        }
    }
    VTSoundLoader::instance().waitForAll();
    std::this_thread::sleep_for(10 * kPeriod);
    const PeriodThread::Result r = period.stop();
    engine.reset();
    doc.reset();

    std::cout << "cycles " << r.callbacks << ", late " << r.late << ", longest "
              << std::chrono::duration<double, std::milli>(r.longest).count() << " ms (period "
              << std::chrono::duration<double, std::milli>(kPeriod).count() << " ms)\n";
    EXPECT_EQ(added, 200);
    EXPECT_EQ(plugins, 25);
    EXPECT_EQ(switches, 50);
    EXPECT_TRUE(box.messages.empty());
    EXPECT_GT(r.callbacks, 50);
    EXPECT_EQ(r.allocations, 0);
    EXPECT_EQ(r.frees, 0);
    EXPECT_EQ(r.fileOpens, 0);
    // The cycle's own hold of the context lock and processBlock's, once per 256-frame block.
    if (countsLocks) EXPECT_EQ(r.locks, 2 * r.callbacks);
    // A shared machine may preempt the thread now and then; stalls caused by the edits would
    // make dozens of cycles late.
    EXPECT_LE(r.late, 3 + r.callbacks / 100);
}
