// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include "BenchWavFile.h"
#include "library/effects/VTSSpat.h"
#include "library/sequencers/VTLoopPlayer.h"
#include "signal/SGDynSigContext.h"

namespace {

void runSSpat(benchmark::State& state, bool heaviest) {
    VTSSpat s;
    SGSignal input;
    // The input is the same fixed sine block used for the granulator, fed to inlet 0 on every
    // block.
    for (std::uint32_t i = 0; i < SGBlockSize; ++i) input[i] = 0.3f * std::sin(i * 0.05f);
    s.inlet(0).signal = &input;
    if (heaviest) {
        // The path is given as a string of twelve numbers, and the rate, Doppler amount and scale
        // are set with it, all before timing.
        s.pathSegments.setValue("0.1,0.1, 0.8,0.2, 0.7,-0.6, -0.3,-0.9, -0.9,0.4, 0.2,0.9");
        s.trajectoryRate.setValue(3.0);
        s.dopplerAmount.setValue(2.0);
        s.spaceScale.setValue(20.0);
    }
    for (auto _ : state) {
        s.process();
        benchmark::DoNotOptimize(s.outletSignal(0).samples());
        benchmark::ClobberMemory();
    }
    VT_BENCH_PER_SAMPLE(state);
}

void runLoop(benchmark::State& state, std::uint16_t channels, bool stretch) {
    // Each static file is made once per process, and the three loop benchmarks share them.
    static const std::string mono = benchWavFile("vantrel-bench-loop1.wav", 1, 100000);
    static const std::string stereo = benchWavFile("vantrel-bench-loop2.wav", 2, 100000);
    SGDynSigContext ctx;
    VTLoopPlayer p;
    // The player is attached to ctx before the clock starts and before the file and stretch are
    // set.
    p.setContext(&ctx);
    ctx.startClock();
    p.file.setValue((channels == 2 ? stereo : mono).c_str());
    p.stretch.setValue(stretch);
    p.barCount.setValue(2);
    // step is the number of clock ticks one block covers. For example, with 64-sample blocks and
    // 32 samples a tick it would be 2.
    const double step = SGBlockSize / ctx.samplesPerTick();
    for (auto _ : state) {
        p.process();
        // The clock is moved by hand after each block because process() is called directly and not
        // through the context, so nothing else advances it.
        ctx.setClockPosition(ctx.clockPosition() + step);
        benchmark::DoNotOptimize(p.outletSignal(0).samples());
        benchmark::ClobberMemory();
    }
    // The player is detached from ctx while both still exist, before they leave scope.
    p.setContext(nullptr);
    VT_BENCH_PER_SAMPLE(state);
}

void BM_SSpatDefault(benchmark::State& state) { runSSpat(state, false); }
void BM_SSpatFastFarDoppler(benchmark::State& state) { runSSpat(state, true); }
void BM_LoopPlayerMonoStretch(benchmark::State& state) { runLoop(state, 1, true); }
void BM_LoopPlayerStereoStretch(benchmark::State& state) { runLoop(state, 2, true); }
void BM_LoopPlayerStereoOwnSpeed(benchmark::State& state) { runLoop(state, 2, false); }

BENCHMARK(BM_SSpatDefault);
BENCHMARK(BM_SSpatFastFarDoppler);
BENCHMARK(BM_LoopPlayerMonoStretch);
BENCHMARK(BM_LoopPlayerStereoStretch);
BENCHMARK(BM_LoopPlayerStereoOwnSpeed);

}  // namespace
