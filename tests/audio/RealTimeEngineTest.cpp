// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>

#include "RealTimeEngineFixture.h"
#include "audio/EWaveError.h"
#include "audio/VTSoundIn.h"
#include "support/AudioThreadGuard.h"

namespace vantrel::test {

// StopAudio blocks until the queued buffers have played, so it runs on its own thread while this
// one advances the simulated devices by one output buffer every 2 ms. After 10 s the test is
// marked failed and the loop ends.
void EngineTest::StopWhileAdvancing() {
    auto stopped = std::async(std::launch::async, [this] { engine->StopAudio(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (stopped.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
        sim.Advance(engine->WaveStream().OutputFrames());
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "StopAudio did not return";
            break;
        }
    }
    // get rethrows on this thread anything StopAudio threw.
    stopped.get();
}

namespace {

constexpr auto kOutDir = KDAudioDirection::Output;
constexpr auto kInDir = KDAudioDirection::Input;

// The 16-bit sample the engine is expected to write for a graph value. It is scaled by 32767,
// clamped to ±32767 and truncated toward zero, so 0.5 gives 16383 and 1.25 gives 32767.
std::int16_t deviceValue(float v) {
    return static_cast<std::int16_t>(std::clamp(v * 32767.0f, -32767.0f, 32767.0f));
}

// --- mapping and mixing

struct OutputCase {
    const char* name;
    std::array<int, 3> device;   // OutDevice of SoundOut, AuxOut1, AuxOut2 (0 = none)
    std::array<float, 3> level;  // NaN: the contraption does not exist
    // Expected per slot: channel count, and the left level heard on each channel pair
    // (NaN: silence written over the junk).
    std::vector<int> channels;
    // Pair p of slot s expects left pairs[s][p] and right −pairs[s][p] ÷ 2, as StereoLevelSource
    // produces them.
    std::vector<std::vector<float>> pairs;
};

// gtest prints a parameter through this overload, so a failing case shows by its name.
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class OutputMapping : public EngineTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(OutputMapping, SharedPairsAreSummedBeforeClippingAndIdlePairsSilenced) {
    const OutputCase& c = GetParam();
    VTRealTimeEngine& e = make();
    for (int k = 0; k < 3; ++k) {
        e.SetOutDevice(k, c.device[k]);
        if (!std::isnan(c.level[k])) addOutput(k, c.level[k]);
    }
    e.MapDevices();
    // Slots are expected to fill from 0 without gaps: two devices give the mask 0b11 = 3.
    ASSERT_EQ(e.WaveStream().OutputDeviceMask(), (1 << c.channels.size()) - 1);
    for (std::size_t s = 0; s < c.channels.size(); ++s)
        EXPECT_EQ(e.WaveStream().OutputDeviceChannels(s), c.channels[s]) << "slot " << s;

    // The frames checked below, 0, 255, 256 and 511, lie on both sides of a 256-frame block
    // boundary.
    Buffers b = buffersFor(512);
    cycle(b, 512);
    for (std::size_t s = 0; s < c.channels.size(); ++s) {
        const int ch = c.channels[s];
        for (int p = 0; p < ch / 2; ++p) {
            const float level = c.pairs[s][p];
            // A silent pair must read 0, not the 1234 junk that buffersFor left in it.
            const std::int16_t l = std::isnan(level) ? 0 : deviceValue(level);
            const std::int16_t r = std::isnan(level) ? 0 : deviceValue(-0.5f * level);
            for (int f : {0, 255, 256, 511}) {
                // Samples are interleaved, so pair p of frame f starts at f × ch + 2p. For
                // example, frame 255 of the Quad's second pair starts at index 1022.
                EXPECT_EQ(b.out[s][f * ch + 2 * p], l) << "slot " << s << " pair " << p;
                EXPECT_EQ(b.out[s][f * ch + 2 * p + 1], r) << "slot " << s << " pair " << p;
            }
        }
    }
}

// Both are NaN; the two names only tell which meaning a NaN has in the table below.
const float kAbsent = NAN;
const float kSilent = NAN;

// In SumAboveFullScaleClips the left sum 1.25 clamps to 32767 while the right, −0.625, gives
// −20479. In ThreeOnAQuadDevice, SoundOut and AuxOut2 sum to 0.75 on the first pair and AuxOut1
// alone fills the second. In SplitOverTwoDevices, Stereo A takes slot 0 and Stereo B slot 1.
INSTANTIATE_TEST_SUITE_P(
    Engine, OutputMapping,
    ::testing::Values(
        OutputCase{"TwoOnOneStereoDevice", {1, 1, 0}, {0.25f, 0.5f, kAbsent}, {2}, {{0.75f}}},
        // 1.5 and −1.0 clipped one by one would cancel; summed first they give 0.5.
        OutputCase{"SumClipsOnce", {1, 1, 0}, {1.5f, -1.0f, kAbsent}, {2}, {{0.5f}}},
        OutputCase{"SumAboveFullScaleClips", {1, 1, 0}, {0.75f, 0.5f, kAbsent}, {2}, {{1.25f}}},
        OutputCase{"ThreeOnAQuadDevice", {3, 3, 3}, {0.25f, 0.125f, 0.5f}, {4}, {{0.75f, 0.125f}}},
        OutputCase{
            "SplitOverTwoDevices", {1, 2, 1}, {0.25f, 0.125f, 0.5f}, {2, 2}, {{0.75f}, {0.125f}}},
        OutputCase{"AuxAloneOnQuadLeavesFirstPairSilent",
                   {3, 3, 0},
                   {kAbsent, 0.5f, kAbsent},
                   {4},
                   {{kSilent, 0.5f}}},
        OutputCase{
            "OutputWithoutDeviceIsNotHeard", {1, 0, 0}, {0.25f, 0.5f, kAbsent}, {2}, {{0.25f}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, QuadDeviceOffsetsAndProcessingOrder) {
    VTRealTimeEngine& e = make();
    for (int k = 0; k < 3; ++k) {
        e.SetOutDevice(k, kQuad);
        addOutput(k, 0.1f);
    }
    e.MapDevices();
    const auto& m = e.OutputMapping();
    EXPECT_EQ(m.offset[0], 0);
    EXPECT_EQ(m.offset[1], 2);
    EXPECT_EQ(m.offset[2], 0);
    EXPECT_EQ(m.slot[0], 0);
    EXPECT_EQ(m.slot[1], 0);
    EXPECT_EQ(m.slot[2], 0);
    // Output 3 has no device, since make sets every one to 0, so it maps to no slot.
    EXPECT_EQ(m.slot[3], -1);
    // SoundOut and AuxOut2 share a pair, so they run next to each other.
    EXPECT_EQ(e.OutputOrder()[0], 0);
    EXPECT_EQ(e.OutputOrder()[1], 2);
    EXPECT_EQ(e.OutputOrder()[2], 1);
    // Here each pair of the Quad has an output on it.
    EXPECT_EQ(e.IdlePairCount(), 0);
}

TEST_F(EngineTest, DeletedOutputOfAGroupDropsOutOfTheSum) {
    VTRealTimeEngine& e = make();
    e.SetOutDevice(0, kStereoA);
    e.SetOutDevice(1, kStereoA);
    addOutput(0, 0.25f);
    addOutput(1, 0.5f);
    e.MapDevices();
    {
        std::lock_guard<SGMutex> hold(context.mutex());
        // The output is released after MapDevices and without mapping again, yet the next cycle
        // hears only output 1: left 0.5, right −0.25.
        pool.releaseOutput(0);
    }
    Buffers b = buffersFor(256);
    cycle(b, 256);
    EXPECT_EQ(b.out[0][0], deviceValue(0.5f));
    EXPECT_EQ(b.out[0][1], deviceValue(-0.25f));
}

TEST_F(EngineTest, AuxInputsReachTheGraphFromTheirChannelPair) {
    VTRealTimeEngine& e = make();
    e.SetInDevice(1, kInQuad);
    e.SetInDevice(2, kInQuad);  // the second pair of the device
    e.SetOutDevice(2, kStereoA);
    SGSignalProcessor* in2 = addInput(2);
    addInput(1);  // exists, but nothing listens: no signals are written
    {
        SGDynSigContext::Locked hold(context);
        SGSignalProcessor* out = pool.acquireOutput(2);
        out->setContext(&context);
        context.connect(hold, in2, 0, out, 0);
        context.connect(hold, in2, 1, out, 1);
    }
    e.MapDevices();
    // Aux inputs 1 and 2 both chose In Quad, so one input slot serves both.
    ASSERT_EQ(e.WaveStream().InputDeviceMask(), 1);
    EXPECT_EQ(e.WaveStream().InputDeviceChannels(0), 4);
    EXPECT_EQ(e.InputMapping().offset[2], 2);

    Buffers b = buffersFor(256);
    for (int f = 0; f < 256; ++f) {
        b.in[0][f * 4 + 0] = 111;
        b.in[0][f * 4 + 1] = 222;
        // Channels 2 and 3 are the pair aux input 2 reads. The values 16384 and −8192 arrive as
        // 0.5 and −0.25, that is, divided by 32768.
        b.in[0][f * 4 + 2] = 16384;
        // Frame 7 alone peaks at −32766 on the right channel, so that meter reads 32766 ÷ 32766 =
        // 1.0 while the left reads 16384 ÷ 32766.
        b.in[0][f * 4 + 3] = static_cast<std::int16_t>(f == 7 ? -32766 : -8192);
    }
    cycle(b, 256);
    EXPECT_FLOAT_EQ(in2->outletSignal(0)[0], 0.5f);
    EXPECT_FLOAT_EQ(in2->outletSignal(1)[0], -0.25f);
    EXPECT_EQ(b.out[0][0], 16383);  // 0.5 × 32767 truncated
    EXPECT_FLOAT_EQ(e.InputMeter(2, 0), 16384.0f / 32766.0f);
    EXPECT_FLOAT_EQ(e.InputMeter(2, 1), 1.0f);
    // Aux input 1 has no listener, so its meter stays 0 even though its channels carry 111 and
    // 222.
    EXPECT_FLOAT_EQ(e.InputMeter(1, 0), 0.0f);
    // The output meter measures the written sample, 16383 ÷ 32768.
    EXPECT_FLOAT_EQ(e.OutputMeter(2, 0), 16383.0f / 32768.0f);
}

TEST_F(EngineTest, AuxInputWithoutDataIsSilentAndItsMeterDecays) {
    VTRealTimeEngine& e = make();
    e.SetInDevice(1, kInA);
    e.SetOutDevice(1, kStereoA);
    SGSignalProcessor* in = addInput(1);
    {
        SGDynSigContext::Locked hold(context);
        SGSignalProcessor* out = pool.acquireOutput(1);
        out->setContext(&context);
        context.connect(hold, in, 0, out, 0);
        context.connect(hold, in, 1, out, 1);
    }
    e.MapDevices();
    Buffers b = buffersFor(256);
    // Every sample is 16383, so the meter reads 16383 ÷ 32766 = 0.5.
    for (auto& v : b.in[0]) v = 16383;
    cycle(b, 256);
    const float meter = e.InputMeter(1, 0);
    EXPECT_FLOAT_EQ(meter, 16383.0f / 32766.0f);

    // The device gave nothing this time (its side stopped).
    b.inPtr[0] = nullptr;
    // With a null input pointer the outlets are zeroed, and this one cycle multiplies the meter by
    // 0.59523811.
    cycle(b, 256);
    EXPECT_FLOAT_EQ(in->outletSignal(0)[0], 0.0f);
    EXPECT_FLOAT_EQ(in->outletSignal(1)[100], 0.0f);
    EXPECT_FLOAT_EQ(e.InputMeter(1, 0), meter * 0.59523811f);
    EXPECT_EQ(b.out[0][0], 0);

    // No device chosen at all: the same silence.
    e.SetInDevice(1, 0);
    // With input 1 set to no device, it gets slot −1 and reads no device buffer.
    e.MapDevices();
    EXPECT_EQ(e.InputMapping().slot[1], -1);
    Buffers none = buffersFor(256);
    cycle(none, 256);
    EXPECT_FLOAT_EQ(in->outletSignal(0)[10], 0.0f);
}

TEST_F(EngineTest, SoundInWithoutUseADCOpensNoInputDevice) {
    VTRealTimeEngine& e = make();
    // The engine's device numbers count from 1 while the simulator's indices count from 0: kInA is
    // the simulator's input 0. MapDevices reflects useADC at each call, and StartAudio checks it
    // again, so with useADC turned off just before starting no input device is opened.
    e.SetInDevice(0, kInA);
    e.SetOutDevice(0, kStereoA);
    auto* in = static_cast<VTSoundIn*>(addInput(0));
    addOutput(0, 0.1f);
    in->useADC.setValue(false);
    e.MapDevices();
    EXPECT_EQ(e.WaveStream().InputDeviceMask(), 0);
    EXPECT_EQ(e.InputMapping().slot[0], -1);

    in->useADC.setValue(true);
    e.MapDevices();
    EXPECT_EQ(e.WaveStream().InputDeviceMask(), 1);
    EXPECT_EQ(e.WaveStream().InputDevices(0), kInA);

    in->useADC.setValue(false);
    ASSERT_TRUE(e.StartAudio());
    EXPECT_TRUE(sim.IsOpen(kOutDir, 0));
    EXPECT_FALSE(sim.IsOpen(kInDir, 0));
    EXPECT_FALSE(sim.IsOpen(kInDir, 1));
}

TEST_F(EngineTest, QuadDeviceOpensWithFourChannelsAndPlaysTheMix) {
    VTRealTimeEngine& e = make();
    e.SetOutDevice(0, kQuad);
    e.SetOutDevice(1, kQuad);
    // Only AuxOut1 has a contraption. It lands on the Quad's second pair, while SoundOut's pair
    // stays silent.
    addOutput(1, 0.5f);
    ASSERT_TRUE(e.StartAudio());
    ASSERT_TRUE(sim.IsOpen(kOutDir, 2));
    EXPECT_EQ(sim.OpenedChannels(kOutDir, 2), 4);
    const int frames = e.WaveStream().OutputFrames();
    for (int i = 0; i < 8; ++i) {
        // The count is read before advancing, so the wait proves the engine queued a fresh buffer
        // in answer to this one.
        const long queued = sim.QueuedTotal(kOutDir, 2);
        sim.Advance(frames);
        ASSERT_TRUE(sim.WaitQueued(kOutDir, 2, queued + 1));
    }
    const std::vector<std::int16_t> played = sim.Played(2);
    // The first buffers queued were silence; the seventh was computed by the engine.
    const std::size_t f = 6 * frames + 100;
    // Frame f lies 100 frames into the seventh buffer. With 4 channels per frame, the second
    // pair's samples sit at 4f + 2 and 4f + 3.
    ASSERT_GT(played.size(), 4 * f + 3);
    EXPECT_EQ(played[4 * f + 0], 0);
    EXPECT_EQ(played[4 * f + 1], 0);
    EXPECT_EQ(played[4 * f + 2], deviceValue(0.5f));
    EXPECT_EQ(played[4 * f + 3], deviceValue(-0.25f));
}

// --- starting, stopping and device use

TEST_F(EngineTest, PatchWithoutOutputsStartsSilentAndOpensOnceSoundOutAppears) {
    VTRealTimeEngine& e = make();
    e.SetOutDevice(0, kStereoA);
    ASSERT_TRUE(e.StartAudio());
    // With no output contraption the engine counts as running, but the stream stays stopped and no
    // device is opened until UpdateDeviceUse finds SoundOut.
    EXPECT_TRUE(e.IsAudioRunning());
    EXPECT_FALSE(e.WaveStream().Running());
    EXPECT_EQ(sim.OpenCount(kOutDir, 0), 0);

    e.UpdateDeviceUse();  // nothing changed
    EXPECT_EQ(sim.OpenCount(kOutDir, 0), 0);

    addOutput(0, 0.25f);
    e.UpdateDeviceUse();
    EXPECT_TRUE(e.WaveStream().Running());
    EXPECT_EQ(sim.OpenCount(kOutDir, 0), 1);
}

TEST_F(EngineTest, UpdateDeviceUseRestartsOnlyWhenTheNeededSetChanges) {
    VTRealTimeEngine& e = make();
    e.SetOutDevice(0, kStereoA);
    e.SetInDevice(0, kInA);
    addOutput(0, 0.25f);
    auto* in = static_cast<VTSoundIn*>(addInput(0));
    in->useADC.setValue(false);
    ASSERT_TRUE(e.StartAudio());
    // Each restart closes and reopens Stereo A, which OpenCount counts.
    EXPECT_EQ(sim.OpenCount(kOutDir, 0), 1);
    EXPECT_FALSE(sim.IsOpen(kInDir, 0));

    // An auxiliary output without a device is still a change of the needed set.
    addOutput(3, 0.1f);
    // UpdateDeviceUse stops the stream, which waits for its buffers: run it beside the devices.
    auto restart = [&] {
        // This advances the devices the same way StopWhileAdvancing does, but without a deadline.
        auto done = std::async(std::launch::async, [&] { e.UpdateDeviceUse(); });
        while (done.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
            sim.Advance(e.WaveStream().OutputFrames());
        done.get();
    };
    restart();
    EXPECT_EQ(sim.OpenCount(kOutDir, 0), 2);

    restart();  // nothing changed
    EXPECT_EQ(sim.OpenCount(kOutDir, 0), 2);

    in->useADC.setValue(true);
    // Turning useADC on also changes the needed set: the stream restarts and now opens In A as
    // well.
    restart();
    EXPECT_EQ(sim.OpenCount(kOutDir, 0), 3);
    EXPECT_TRUE(sim.IsOpen(kInDir, 0));

    StopWhileAdvancing();
    EXPECT_FALSE(e.IsAudioRunning());
    e.UpdateDeviceUse();  // off: never starts anything
    EXPECT_FALSE(e.WaveStream().Running());
}

TEST_F(EngineTest, FailedDeviceRaisesAndAudioStaysOff) {
    VTRealTimeEngine& e = make();
    e.SetOutDevice(0, kBroken);
    addOutput(0, 0.25f);
    // Broken is set up so that it cannot be opened.
    EXPECT_THROW(e.StartAudio(), EWaveOutError);
    EXPECT_FALSE(e.IsAudioRunning());
}

// --- snapshots

TEST_F(EngineTest, TwoSnapshotsPerBufferOfSixteenBlocks) {
    VTRealTimeEngine& e = make();
    e.SetOutDevice(0, kStereoA);
    addOutput(0, 0.5f);
    e.MapDevices();
    context.startClock();
    const std::uint32_t start = sim.TimeMs() + 1000;
    // A 4096-frame buffer is sixteen blocks of 256 frames, and a meter record is kept every eight
    // blocks at its play time. That gives +0 and +46 for the first buffer and +93 and +139 for the
    // second, since 2048 frames ÷ 44100 Hz = 46.44 ms and 4096 frames = 92.88 ms.
    Buffers b = buffersFor(4096);
    cycle(b, 4096, start);
    cycle(b, 4096, start + 93);

    // Nothing has sounded yet: the empty record.
    EXPECT_EQ(e.CurrentMeterSnapshot().playTime, 0u);

    sim.AdvanceClock(44100);  // now = start
    VTRealTimeEngine::MeterSnapshot first = e.CurrentMeterSnapshot();
    EXPECT_EQ(first.playTime, start);
    EXPECT_EQ(first.clockTicks, 0);
    EXPECT_FLOAT_EQ(first.outputMeters[0], 16383.0f / 32768.0f);

    // For the tick count, 2304 frames ÷ 918.75 ≈ 2.51, truncated to 2.
    sim.AdvanceClock(2048);  // 46.44 ms later
    VTRealTimeEngine::MeterSnapshot second = e.CurrentMeterSnapshot();
    EXPECT_EQ(second.playTime, start + 46);  // 8 × 5.805 ms, truncated
    // Taken after the ninth block: 9 × 256 frames at 918.75 frames per tick.
    EXPECT_EQ(second.clockTicks, 2);

    sim.AdvanceClock(44100);  // far past everything
    VTRealTimeEngine::MeterSnapshot last = e.CurrentMeterSnapshot();
    // start + 93 + 46 is the second record of the second buffer, the newest once the clock is past
    // both.
    EXPECT_EQ(last.playTime, start + 93 + 46);
    // Never back to an older one.
    EXPECT_EQ(e.CurrentMeterSnapshot().playTime, last.playTime);
}

TEST_F(EngineTest, SnapshotReturnedIsTheNewestAlreadySounding) {
    VTRealTimeEngine& e = make();
    e.SetOutDevice(0, kStereoA);
    addOutput(0, 0.5f);
    e.MapDevices();
    const std::uint32_t start = sim.TimeMs();
    Buffers b = buffersFor(4096);
    // Four buffers starting at +0, +93, +186 and +279 give records at +0, +46, +93, +139 and so
    // on. At +100 ms the newest one already begun is +93.
    for (int i = 0; i < 4; ++i) cycle(b, 4096, start + 93 * i);
    sim.AdvanceClock(44100 / 10);  // 100 ms: records at +0, +46 and +93 have started
    EXPECT_EQ(e.CurrentMeterSnapshot().playTime, start + 93);
}

// A source that stays inside its block until the test lets it go: meanwhile the stream's
// thread holds its processing lock, as it does through every block it computes.
class HeldSource : public SGSignalProcessor {
public:
    HeldSource() : SGSignalProcessor(0, 2) {}
    // inside is set before waiting, so the test knows the stream thread is in the block. The 20 s
    // cap ends the wait if letGo is never set.
    void process() override {
        inside.store(true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!letGo.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        outletSignal(0).fill(0.0f);
        outletSignal(1).fill(0.0f);
    }
    std::atomic<bool> inside{false};
    std::atomic<bool> letGo{false};
};

TEST_F(EngineTest, TheMeterSnapshotDoesNotWaitForTheBlockBeingComputed) {
    VTRealTimeEngine& e = make();
    e.SetOutDevice(0, kStereoA);
    auto* source = new HeldSource;  // owned by the context
    {
        SGDynSigContext::Locked hold(context);
        SGSignalProcessor* out = pool.acquireOutput(0);
        ASSERT_NE(out, nullptr);
        out->setContext(&context);
        source->setContext(&context);
        context.connect(hold, source, 0, out, 0);
        context.connect(hold, source, 1, out, 1);
    }
    ASSERT_TRUE(e.StartAudio());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The devices are advanced until the stream thread enters HeldSource's block.
    while (!source->inside.load() && std::chrono::steady_clock::now() < deadline) {
        sim.Advance(e.WaveStream().OutputFrames());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(source->inside.load()) << "the stream never computed a block";
    // The snapshot is taken on another thread, so a call that blocked on the processing lock shows
    // up as a timeout instead of hanging the test.
    auto snapshot = std::async(std::launch::async, [&e] { return e.CurrentMeterSnapshot(); });
    const bool returned = snapshot.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // letGo is set before the check so the stream thread can finish its block whatever the
    // outcome, letting get and StopWhileAdvancing return.
    source->letGo.store(true);
    EXPECT_TRUE(returned) << "the meter timer waited for the audio thread";
    snapshot.get();
    StopWhileAdvancing();
}

TEST_F(EngineTest, OverloadIndicatorAndLoadTextStartClear) {
    VTRealTimeEngine& e = make();
    EXPECT_FALSE(e.TakeOverloadIndicator());
    EXPECT_EQ(e.CpuLoadText(), "CPU Load: 0.00");
}

// The status bar's text beside the load: the main output's device, its rate, latency and xruns;
// nothing while audio is off.
TEST_F(EngineTest, DeviceStatusNamesTheMainOutputWithItsLatencyAndXruns) {
    VTRealTimeEngine& e = make();
    e.SetOutDevice(0, kStereoB);
    addOutput(0, 0.5f);
    EXPECT_EQ(e.DeviceStatusText(), "");
    e.WaveStream().SetOutputBufferSize(256 * 4);
    e.WaveStream().SetOutputBufferCount(2);
    ASSERT_TRUE(e.StartAudio());
    // The expected latency matches two buffers of 256 frames: 512 ÷ 44100 Hz ≈ 11.6 ms.
    EXPECT_EQ(e.DeviceStatusText(), "Stereo B at 44100 Hz: latency 11.6 ms, 0 xruns");
    StopWhileAdvancing();
    EXPECT_EQ(e.DeviceStatusText(), "");
}

// --- the cycle allocates nothing

TEST_F(EngineTest, BufferCycleAllocatesNothing) {
    VTRealTimeEngine& e = make();
    e.SetOutDevice(0, kQuad);
    e.SetOutDevice(1, kQuad);
    e.SetOutDevice(2, kQuad);
    e.SetInDevice(0, kInA);
    e.SetInDevice(1, kInA);
    addOutput(0, 0.25f);
    addOutput(1, 0.25f);
    addOutput(2, 0.25f);
    addInput(0);
    SGSignalProcessor* aux = addInput(1);
    {
        SGDynSigContext::Locked hold(context);
        // Output 3 has no device and takes only aux input 1's left channel.
        SGSignalProcessor* out = pool.acquireOutput(3);
        out->setContext(&context);
        context.connect(hold, aux, 0, out, 0);
    }
    e.MapDevices();
    context.startClock();
    Buffers b = buffersFor(4096);
    // The warm cycle lets first-use work happen first, so that only the second, identical cycle is
    // measured.
    cycle(b, 4096);  // warm
    EXPECT_NO_AUDIO_ALLOCATION(cycle(b, 4096));
}

}  // namespace
}  // namespace vantrel::test
