// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one JACK period: the engine's cycle on float blocks with a small patch, carried
// through the period adapter's FIFO (and its rate converters at 48000 Hz), as JACK's process
// callback runs it; the processor time of a light live patch on one and two processing threads,
// periods paced as the server paces them; and the rate converter alone per second of audio.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "BenchSaw.h"
#include "audio/VTRealTimeEngine.h"
#include "audio/VTIOContraptionPool.h"
#include "control/VTMidiControlServer.h"
#include "library/generators/VTTestSignalGenerator.h"
#include "platform/VTMemorySettingsStore.h"
#include "platform/audio/KDAudioSystem.h"
#include "platform/audio/KDPeriodAdapter.h"
#include "platform/audio/KDRateConverter.h"
#include "platform/audio/KDSimulatedAudio.h"
#include "platform/midi/KDSimulatedMidiDriver.h"
#include "signal/SGDynSigContext.h"

namespace {

// The engine with a saw on "SoundOut" and "SoundIn" listening, both on one stereo device,
// driven block by block as the JACK device drives it.
struct JackRig : KDCycleClient {
    // Builds the patch into the context, to the given output, under the context's lock.
    using Patch = std::function<void(SGDynSigContext&, const SGDynSigContext::Locked&,
                                     SGSignalProcessor* out)>;
    static void saw(SGDynSigContext& context, const SGDynSigContext::Locked& hold,
                    SGSignalProcessor* out) {
        auto* saw = new BenchSaw;  // owned by the context
        saw->setContext(&context);
        context.connect(hold, saw, 0, out, 0);
        context.connect(hold, saw, 1, out, 1);
    }

    explicit JackRig(int rate, const Patch& patch = saw) {
        sim.AddDevice(KDAudioDirection::Output, {"JACK", 2});
        sim.AddDevice(KDAudioDirection::Input, {"JACK", 2});
        system = std::make_unique<KDAudioSystem>(sim);
        system->AddBackend(sim);
        engine = std::make_unique<VTRealTimeEngine>(*system, pool, settings, midiDriver, midiServer,
                                                   &context);
        {
            SGDynSigContext::Locked hold(context);
            SGSignalProcessor* out = pool.acquireOutput(0);
            out->setContext(&context);
            patch(context, hold, out);
        }
        engine->SetOutDevice(0, 1);
        engine->SetInDevice(0, 1);
        engine->MapDevices();
        context.startClock();
        adapter = std::make_unique<KDPeriodAdapter>(2, 2, rate, *this);
        for (int c = 0; c < 2; ++c) {
            ports[c].assign(4096, 0.0f);
            in[c] = ports[c].data();
            out[c] = ports[c].data();
        }
    }
    void RunBlock(const float* blockIn, float* blockOut, std::uint32_t playTime,
                  const KDBlockFrame&) noexcept override {
        std::array<const float*, 8> inputs{blockIn};
        std::array<float*, 8> outputs{blockOut};
        engine->OnProcessFloat(engine->WaveStream(), inputs.data(), playTime, 256, outputs.data());
    }
    void period(int frames) { adapter->Run(in.data(), out.data(), frames, 1000.0, 256); }

    KDSimulatedAudio sim;
    std::unique_ptr<KDAudioSystem> system;
    VTMemorySettingsStore settings;
    KDSimulatedMidiDriver midiDriver{{"Keys"}};
    VTMidiControlServer midiServer;
    SGDynSigContext context;
    VTIOContraptionPool pool;
    std::unique_ptr<VTRealTimeEngine> engine;
    std::unique_ptr<KDPeriodAdapter> adapter;
    std::array<std::vector<float>, 2> ports;
    std::array<const float*, 2> in{};
    std::array<float*, 2> out{};
};

// One JACK period of range(0) frames at range(1) Hz. The time per iteration is the callback's
// cost; "share" is that cost as a part of the period's own duration.
void BM_EngineJackPeriod(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const int rate = static_cast<int>(state.range(1));
    JackRig rig(rate);
    for (int k = 0; k < 16; ++k) rig.period(frames);
    for (auto _ : state) {
        rig.period(frames);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.counters["period_us"] = 1e6 * frames / rate;
}
BENCHMARK(BM_EngineJackPeriod)
    ->ArgsProduct({{64, 256, 1024}, {44100, 48000}})
    ->ArgNames({"frames", "rate"})
    ->Unit(benchmark::kMicrosecond);

// 256 sines at 55 + 17 i Hz, each at 0.96 / 256, summed into the main output: a light patch
// (bench/workloads/sines.vtx), whose blocks cost less than handing them to workers.
void sines(SGDynSigContext& context, const SGDynSigContext::Locked& hold, SGSignalProcessor* out) {
    for (int i = 0; i < 256; ++i) {
        auto* g = new VTTestSignalGenerator;  // owned by the context
        g->setContext(&context);
        g->amplitude.setValue(0.96 / 256);
        g->frequency.setValue(55.0 + 17.0 * i);
        context.connect(hold, g, 0, out, 0);
    }
}

// Processor time of the whole program (every thread's) for one period of range(0) frames at
// 48000 Hz, on range(1) processing threads; range(2) 0 hands every block to the pool, as the
// engine did before, 1 only when the gate's timing shows that it pays. The periods are paced
// at their real length, as the server calls them, so that the workers sleep between blocks as
// they do live; the CPU column is the cost, "pooled" the share of blocks that went to the pool.
void BM_SinesJackPeriodThreads(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    constexpr int kRate = 48000;
    JackRig rig(kRate, sines);
    rig.context.setThreadCount(threads);
    rig.context.setPoolUse(state.range(2) == 0 ? SGDynSigContext::PoolUse::Always
                                               : SGDynSigContext::PoolUse::WhenItPays);
    const auto period = std::chrono::nanoseconds(1000000000LL * frames / kRate);
    auto next = std::chrono::steady_clock::now();
    auto paced = [&] {
        next += period;
        std::this_thread::sleep_until(next);
        rig.period(frames);
    };
    // Past the gate's first timing of both ways.
    for (int k = 0; k < 200; ++k) paced();
    const SGPoolGate& gate = rig.context.poolGate();
    const auto blocksBefore = gate.blocks();
    const auto pooledBefore = gate.pooledBlocks();
    for (auto _ : state) {
        paced();
        benchmark::ClobberMemory();
    }
    // The share of the measured blocks that went to the pool.
    const auto blocks = gate.blocks() - blocksBefore;
    state.counters["pooled"] = state.range(2) == 0 ? 1.0
                               : blocks ? double(gate.pooledBlocks() - pooledBefore) / double(blocks)
                                        : 0.0;
    state.counters["period_us"] = 1e6 * frames / kRate;
}
BENCHMARK(BM_SinesJackPeriodThreads)
    ->Args({64, 1, 1})
    ->Args({64, 2, 0})
    ->Args({64, 2, 1})
    ->Args({128, 1, 1})
    ->Args({128, 2, 0})
    ->Args({128, 2, 1})
    ->Args({256, 1, 1})
    ->Args({256, 2, 0})
    ->Args({256, 2, 1})
    ->ArgNames({"frames", "threads", "gated"})
    ->MeasureProcessCPUTime()
    ->Iterations(1000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// One second of stereo audio through the converter in chunks of range(2) frames, from
// range(0) Hz to range(1) Hz: the time per iteration is its cost per second of audio.
void BM_RateConverterSecond(benchmark::State& state) {
    const double from = static_cast<double>(state.range(0));
    const double to = static_cast<double>(state.range(1));
    const int chunk = static_cast<int>(state.range(2));
    KDRateConverter converter(from, to, 2, chunk);
    std::vector<float> in(static_cast<std::size_t>(chunk) * 2);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = 0.5f * std::sin(0.0627f * (i / 2));
    std::vector<float> out(static_cast<std::size_t>(converter.maxOutputFrames()) * 2);
    const int chunks = static_cast<int>(from) / chunk;
    for (auto _ : state) {
        for (int k = 0; k < chunks; ++k) converter.Process(in.data(), chunk, out.data());
        benchmark::ClobberMemory();
    }
    state.counters["delay_frames"] = converter.DelayFrames();
}
BENCHMARK(BM_RateConverterSecond)
    ->Args({44100, 48000, 256})
    ->Args({48000, 44100, 256})
    ->Args({44100, 96000, 256})
    ->Args({96000, 44100, 1024})
    ->ArgNames({"from", "to", "chunk"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
