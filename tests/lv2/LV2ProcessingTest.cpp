// SPDX-License-Identifier: GPL-3.0-or-later
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>
#include <vector>

#include "LV2FixtureSaveGate.h"

#include "LV2TestPlugins.h"
#include "library/plugins/lv2/LV2MidiHub.h"
#include "control/VTMidiControlServer.h"
#include "control/VTMidiInputs.h"
#include "platform/midi/KDSimulatedMidiDriver.h"
#include "signal/SGDynSigContext.h"
#include "support/AudioThreadGuard.h"
#include "support/TestProcessors.h"
#include "support/RecordingMessageBox.h"

using namespace vantrel::test;
using namespace vantrel::test::lv2;

namespace {

// Input generator for run(): a single 1.0 at frame 0 of block 0 and silence everywhere else.
float impulse(int block, std::uint32_t frame) { return block == 0 && frame == 0 ? 1.0f : 0.0f; }

// The delay's echoes of one impulse: the left delay is 0.5 of its longest, fed back at 0.7.
std::vector<float> delayImpulseResponse(int blocks) {
    // A fresh instance on each call, so two calls start from the same state. It returns empty on
    // failure, which the caller's size assertion catches.
    auto delay = create(kDelay);
    EXPECT_TRUE(delay);
    if (!delay) return {};
    return run(processor(*delay), blocks, impulse);
}

// Returns the index of the first sample at or after from whose magnitude exceeds level, or
// v.size() when none does, so callers compare the result with the size.
std::size_t firstAbove(const std::vector<float>& v, std::size_t from, float level) {
    for (std::size_t i = from; i < v.size(); ++i)
        if (std::fabs(v[i]) > level) return i;
    return v.size();
}

}  // namespace

TEST(LV2Processing, EffectImpulseResponseIsTheSameInTwoRunsWithItsLevelAndLength) {
    const int blocks = 4 * 172;  // four seconds
    std::vector<float> first = delayImpulseResponse(blocks);
    std::vector<float> second = delayImpulseResponse(blocks);
    ASSERT_EQ(first.size(), std::size_t(blocks) * SGBlockSize);
    // Two fresh instances fed the same impulse must give bit-identical output.
    EXPECT_EQ(first, second);
    for (float s : first) ASSERT_TRUE(std::isfinite(s));

    // The dry impulse comes straight through, the first echo follows after the delay time,
    // quieter, and the echoes die away within the four seconds.
    const float dry = std::fabs(first[0]);
    EXPECT_GT(dry, 0.1f);
    EXPECT_LT(dry, 2.0f);
    // The search starts at sample 64, past the dry impulse, and takes the first sample above 5% of
    // the dry level.
    const std::size_t echo = firstAbove(first, 64, dry * 0.05f);
    ASSERT_LT(echo, first.size());
    EXPECT_GT(echo, 2000u) << "the echo comes late";
    EXPECT_LT(echo, 44100u);
    EXPECT_LT(std::fabs(first[echo]), dry);
    const std::size_t n = first.size();
    // RMS over 4410-sample windows: the window from the first echo must carry signal, and the last
    // window of the run must be under a tenth of it.
    EXPECT_GT(rms(first, echo, echo + 4410), 1e-4);
    EXPECT_LT(rms(first, n - 4410, n), rms(first, echo, echo + 4410) * 0.1);
}

TEST(LV2Processing, PropertyChangesReachThePluginAtTheNextBlockClampedToTheRange) {
    auto delay = create(kDelay);
    ASSERT_TRUE(delay);
    LV2SignalProcessor& p = processor(*delay);
    const std::vector<float> normal = run(p, 2, impulse);
    // The run starts again from reset, so the two outputs differ only by the property change.
    p.reset();
    p.parameter(5).setValue(0.0);  // output level
    const std::vector<float> silent = run(p, 2, impulse);
    EXPECT_LT(rms(silent, 0, silent.size()), rms(normal, 0, normal.size()) * 0.01);
    p.reset();
    p.parameter(5).setValue(-50.0);  // out of range: the port's minimum
    // Exact equality with the run at 0.0 shows that -50 was clamped to the port's minimum.
    EXPECT_EQ(run(p, 2, impulse), silent);
}

TEST(LV2Processing, BlocksAllocateNothing) {
    auto delay = create(kDelay);
    auto synth = create(kSynth);
    auto stateful = create(kStateful);
    ASSERT_TRUE(delay && synth && stateful);
    SGDynSigContext context;
    Sink sink(3);
    sink.setContext(&context);
    int inlet = 0;
    // Each plug-in's outlet 0 feeds its own sink inlet: delay 0, synth 1, stateful 2.
    for (VTContraption* c : {delay.get(), synth.get(), stateful.get()}) {
        c->processor().setContext(&context);
        context.connect(SGDynSigContext::Locked(context), &c->processor(), 0, &sink, inlet++);
    }
    // One block runs before the guarded ones, outside the allocation check.
    context.processBlock();
    ASSERT_EQ(sink.calls, 1);
    // A note-on through the MIDI hub for the synth, and a load change that sets the stateful
    // plug-in's worker going. Both are handled inside the guarded blocks.
    LV2MidiHub::instance().push(0x90, 60, 100);
    processor(*stateful).parameter(0).setValue(1.0);
    EXPECT_NO_AUDIO_ALLOCATION(for (int b = 0; b < 20; ++b) context.processBlock());
    // Inlet 1 is the synth's; the RMS is taken over the last block it received.
    EXPECT_GT(rms(std::vector<float>(sink.received[1].samples(), sink.received[1].samples() + SGBlockSize), 0,
                  SGBlockSize),
              0.0)
        << "the synthesiser played the note";
    // context is declared after the contraptions and so is destroyed before them. Detaching here
    // leaves no processor pointing at it.
    for (VTContraption* c : {delay.get(), synth.get(), stateful.get()})
        c->processor().setContext(nullptr);
    sink.setContext(nullptr);
}

TEST(LV2Processing, WorkScheduledInRunIsDoneOffTheAudioThreadAndAnsweredAtTheEndOfARun) {
    auto stateful = create(kStateful);
    ASSERT_TRUE(stateful);
    LV2SignalProcessor& p = processor(*stateful);
    EXPECT_TRUE(p.hasWorker());
    p.parameter(0).setValue(3.0);
    float level = 0.0f;
    // As in the document test, the level appears only once the worker has answered, here 3.0
    // doubled to 6.0.
    for (int b = 0; b < 200 && level != 6.0f; ++b) {
        level = runSilence(p, 1).back();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(level, 6.0f) << "the worker doubles the load";
    // Output 0 is the level; outputs 1 and 2 carry the tempo and bar checked in the time-position
    // test.
    ASSERT_EQ(p.controlOutputs().size(), 3u);
    EXPECT_EQ(p.controlOutputValue(0), 6.0f) << "the control output follows";
}

// The fixture library's save gate, from the copy the host has loaded.
LV2FixtureSaveGate* fixtureSaveGate() {
    // RTLD_NOLOAD returns a handle only if the library is already loaded, so the gate found is the
    // one the plug-in instance uses. The result is null if the library is not loaded or the symbol
    // is missing.
    const std::string library = std::string(VANTREL_LV2_FIXTURE_DIR) + "/vantrel-test.lv2/vantrel-test.so";
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return nullptr;
    auto* gate = reinterpret_cast<LV2FixtureSaveGate* (*)()>(dlsym(handle, "vantrel_test_save_gate"));
    dlclose(handle);  // the host's own reference keeps it loaded
    return gate ? gate() : nullptr;
}

TEST(LV2Processing, TheAudioThreadPlaysOnWhileThePluginSavesItsState) {
    auto stateful = create(kStateful);
    ASSERT_TRUE(stateful);
    LV2SignalProcessor& p = processor(*stateful);
    SGDynSigContext context;
    Sink sink(1);
    sink.setContext(&context);
    p.setContext(&context);
    context.connect(SGDynSigContext::Locked(context), &p, 0, &sink, 0);
    LV2FixtureSaveGate* gate = fixtureSaveGate();
    ASSERT_NE(gate, nullptr);
    // While held is set, the fixture's save waits and reports through saving that it has been
    // entered.
    gate->held.store(true);
    // stateText runs on its own thread and stays inside the plug-in's save until the gate is
    // released.
    auto saved = std::async(std::launch::async, [&p] { return p.stateText(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits up to 10 s for save to be entered, so the blocks below really overlap it.
    while (!gate->saving.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool saving = gate->saving.load();
    // The audio thread's blocks, each under the context lock, while the plug-in is saving.
    auto played = std::async(std::launch::async, [&context] {
        for (int b = 0; b < 8; ++b) context.processBlock();
    });
    // If processBlock blocked on the save, this wait times out while the gate is still held.
    const bool playedOn = played.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // The gate is released before get(), so both futures finish even when the check fails.
    gate->held.store(false);
    played.get();
    EXPECT_TRUE(saving) << "save() was never called";
    EXPECT_TRUE(playedOn) << "the audio thread waited for the plug-in's save";
    EXPECT_EQ(sink.calls, 8);
    EXPECT_FALSE(saved.get().empty());
    p.setContext(nullptr);
    sink.setContext(nullptr);
}

TEST(LV2Processing, TimePositionFollowsTheTransportClock) {
    auto stateful = create(kStateful);
    ASSERT_TRUE(stateful);
    LV2SignalProcessor& p = processor(*stateful);
    EXPECT_TRUE(p.followsTempo());
    SGDynSigContext context;
    Sink sink;
    sink.setContext(&context);
    p.setContext(&context);
    context.connect(SGDynSigContext::Locked(context), &p, 0, &sink, 0);
    // 90 beats per minute: 44100 * 60 / (90 * 24) samples a tick.
    context.setSamplesPerTick(44100.0 * 60.0 / (90.0 * 24.0));
    // With 24 ticks a beat, 96 ticks are four beats. The position 5 × 96 + 12 = 492 ticks must
    // report bar 5.
    context.setClockPosition(96.0 * 5 + 12.0);
    context.startClock();
    context.processBlock();
    EXPECT_NEAR(p.controlOutputValue(1), 90.0f, 1e-3);
    EXPECT_EQ(p.controlOutputValue(2), 5.0f) << "bar";
    p.setContext(nullptr);
    sink.setContext(nullptr);
}

TEST(LV2Processing, SynthesiserPlaysNotesFromTheSimulatedMidiPort) {
    KDSimulatedMidiDriver driver({"Keys"});
    VTMidiInputs inputs(driver, VTMidiControlServer::global());
    inputs.SetMidiDevices(0, -1);
    inputs.EnableMidiControllers();
    auto synth = create(kSynth);
    ASSERT_TRUE(synth);
    LV2SignalProcessor& p = processor(*synth);
    EXPECT_TRUE(p.takesMidi());
    // The synth takes MIDI and has no audio inlets.
    EXPECT_EQ(p.inletCount(), 0);
    ASSERT_GE(p.outletCount(), 1);

    const std::vector<float> before = runSilence(p, 20);
    EXPECT_EQ(rms(before, 0, before.size()), 0.0) << "silent until a note comes";
    // send returns 1 when the message was delivered to the one open port "Keys".
    ASSERT_EQ(driver.send("Keys", {0x90, 57, 110}, 0.0), 1);
    const std::vector<float> held = runSilence(p, 40);
    const double playing = rms(held, 0, held.size());
    EXPECT_GT(playing, 0.01);
    for (float s : held) ASSERT_TRUE(std::isfinite(s));
    // A controller passes too: the modulation wheel changes the sound, not the silence.
    driver.send("Keys", {0xB0, 1, 127}, 0.0);
    driver.send("Keys", {0x80, 57, 0}, 0.0);
    // 400 blocks leave time for the note's release, and the last 4410 samples are checked.
    const std::vector<float> after = runSilence(p, 400);
    EXPECT_LT(rms(after, after.size() - 4410, after.size()), playing * 0.1)
        << "the note ends after its release";
    // Switches the global control server's MIDI input off again for the tests that follow.
    inputs.DisableMidiControllers();
}

// `--play --midi-in A --midi-in B`: two inputs' threads push at once. Every message arrives,
// each input's in its own order; a reader meeting a slot still being written waits for it.
TEST(LV2MidiHub, TwoInputsPushingAtOnceLoseNothing) {
    LV2MidiHub& hub = LV2MidiHub::instance();
    // Reading starts at the hub's current position, so messages from earlier tests are not taken.
    std::uint64_t position = hub.position();
    constexpr int kEach = 400;  // both together stay within the ring
    std::vector<LV2MidiHub::Message> taken;
    taken.reserve(2 * kEach);
    // Each read takes what is new since position and moves position forward.
    auto read = [&] { hub.read(position, [&](const LV2MidiHub::Message& m) { taken.push_back(m); }); };
    {
        std::atomic<bool> go{false};
        auto input = [&](std::uint8_t status) {
            while (!go.load()) std::this_thread::yield();
            // The data bytes are k % 128 and k / 128; for k up to 399 they give each message's
            // place in its input's order.
            for (int k = 0; k < kEach; ++k) hub.push(status, static_cast<std::uint8_t>(k % 128), k / 128);
        };
        std::thread a(input, 0x90);
        std::thread b(input, 0xB1);
        go = true;
        for (int k = 0; k < 50; ++k) read();  // reading while they write
        a.join();
        b.join();
    }
    // After the joins, one last read takes whatever the concurrent reads had not yet reached.
    read();
    ASSERT_EQ(taken.size(), 2u * kEach);
    int next[2] = {0, 0};
    for (const LV2MidiHub::Message& m : taken) {
        // The status byte tells the inputs apart; each input's messages must come back as k = 0,
        // 1, 2, ... in order.
        const int input = m.bytes[0] == 0x90 ? 0 : 1;
        const int k = next[input]++;
        EXPECT_EQ(m.bytes[1], k % 128);
        EXPECT_EQ(m.bytes[2], k / 128);
    }
}
