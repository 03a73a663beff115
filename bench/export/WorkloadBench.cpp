// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <functional>

#include "BenchExportChunks.h"
#include "audio/VTIOContraptionPool.h"
#include "library/effects/VTCmixReverb.h"
#include "library/effects/VTSDelay.h"
#include "library/filters/VTStereoParametric.h"
#include "library/generators/VTTestSignalGenerator.h"
#include "signal/SGDynSigContext.h"

// The four workloads that scripts/compare-peers.sh also renders with Pure Data and SuperCollider
// (bench/workloads/*.vtx), built here in code and rendered through the export's renderer, one
// chunk (131072 frames) an iteration, on one thread and on two. Compare the pairs side by side;
// x_realtime is seconds of sound per second, "pooled" the share of blocks two threads handed to
// the worker, "pooled_over_serial" the block times the choice came from.
namespace {

using Build = std::function<void(SGDynSigContext&, SGDynSigPipe*)>;

VTTestSignalGenerator* sine(SGDynSigContext& context, double hz, double amplitude) {
    auto* g = new VTTestSignalGenerator;  // the context owns the processors
    g->setContext(&context);
    g->amplitude.setValue(amplitude);
    g->frequency.setValue(hz);
    return g;
}

template <typename P>
P* make(SGDynSigContext& context) {
    auto* p = new P;
    p->setContext(&context);
    return p;
}

// 256 sines at 55 + 17 i Hz, each at 0.96 / 256, summed into the main output.
void sines(SGDynSigContext& context, SGDynSigPipe* out) {
    for (int i = 0; i < 256; ++i)
        context.connect(SGDynSigContext::Locked(context),
                        sine(context, 55.0 + 17.0 * i, 0.96 / 256), 0, out, 0);
}

// 64 chains of a sine into a stereo delay (200 and 300 ms, feedback 0.3) into the main output.
void delays(SGDynSigContext& context, SGDynSigPipe* out) {
    for (int i = 0; i < 64; ++i) {
        auto* d = make<VTSDelay>(context);
        d->leftDelay.setValue(200);
        d->rightDelay.setValue(300);
        d->feedback.setValue(0.3);
        d->wetDryMix.setValue(0.5);
        context.connect(SGDynSigContext::Locked(context), sine(context, 55.0 + 17.0 * i, 0.96 / 64),
                        0, d, 0);
        context.connect(SGDynSigContext::Locked(context), d, 0, out, 0);
        context.connect(SGDynSigContext::Locked(context), d, 1, out, 1);
    }
}

// 32 reverbs fed by one sine.
void reverbs(SGDynSigContext& context, SGDynSigPipe* out) {
    auto* g = sine(context, 440.0, 0.5 / 32);
    for (int i = 0; i < 32; ++i) {
        auto* r = make<VTCmixReverb>(context);
        context.connect(SGDynSigContext::Locked(context), g, 0, r, 0);
        context.connect(SGDynSigContext::Locked(context), r, 0, out, 0);
        context.connect(SGDynSigContext::Locked(context), r, 1, out, 1);
    }
}

// 32 stereo four-band equalisers with both inlets from one sine.
void equalisers(SGDynSigContext& context, SGDynSigPipe* out) {
    auto* g = sine(context, 440.0, 0.5 / 32);
    for (int i = 0; i < 32; ++i) {
        auto* e = make<VTStereoParametric>(context);
        e->hsGain.setValue(-6.0);
        e->bp1Gain.setValue(3.0);
        e->bp2Gain.setValue(-3.0);
        e->lsGain.setValue(3.0);
        context.connect(SGDynSigContext::Locked(context), g, 0, e, 0);
        context.connect(SGDynSigContext::Locked(context), g, 0, e, 1);
        context.connect(SGDynSigContext::Locked(context), e, 0, out, 0);
        context.connect(SGDynSigContext::Locked(context), e, 1, out, 1);
    }
}

void renderWorkload(benchmark::State& state, const Build& build) {
    SGDynSigContext context;
    VTIOContraptionPool pool;
    SGSignalProcessor* out = pool.acquireOutput(0);
    out->setContext(&context);
    build(context, out);
    context.setThreadCount(static_cast<int>(state.range(0)));
    benchExportChunks(state, context, pool);
    // Whether the blocks went to the workers: only when timing showed that it pays.
    const SGPoolGate& gate = context.poolGate();
    state.counters["pooled"] =
        gate.blocks() ? double(gate.pooledBlocks()) / double(gate.blocks()) : 0.0;
    state.counters["pooled_over_serial"] = context.poolGate().lastRatio();
}

void BM_Workload256Sines(benchmark::State& state) { renderWorkload(state, sines); }
void BM_Workload64Delays(benchmark::State& state) { renderWorkload(state, delays); }
void BM_Workload32Reverbs(benchmark::State& state) { renderWorkload(state, reverbs); }
void BM_Workload32Equalisers(benchmark::State& state) { renderWorkload(state, equalisers); }

// Threads 1 and 2 next to each other; real time, since the workers' time is not this thread's.
BENCHMARK(BM_Workload256Sines)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Workload64Delays)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Workload32Reverbs)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Workload32Equalisers)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
