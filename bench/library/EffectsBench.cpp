// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>

#include "library/effects/VTCmixReverb.h"
#include "library/effects/VTFlanger.h"
#include "library/effects/VTPhaser.h"
#include "library/effects/VTSDelay.h"
#include "library/filters/VT5Combs.h"
#include "library/filters/VTMonoParametric.h"
#include "library/filters/VTStereoParametric.h"

namespace {

// A block of noise for every inlet; one block per iteration, reported per sample. The change
// step (if any) runs before every block, as a user sweeping a control or a controller would.
template <class Processor>
void runEffect(benchmark::State& state, Processor& p, int connectedInlets,
               const std::function<void(Processor&, int)>& change = {}) {
    // Two input blocks cover at most two connected inlets, so connectedInlets must be 0, 1 or 2:
    // in[k] is read for every k below it. Both blocks come from one noise source with samples
    // between -0.5 and 0.5.
    SGSignal in[2];
    SGNoise noise;
    noise.setRange(-0.5, 0.5);
    // The noise is generated once, before timing, so the loop measures only the processor, and
    // every iteration feeds it the same blocks.
    for (auto& block : in) noise.fillBlock(block);
    // Only the first connectedInlets inlets are pointed at the noise; any other inlet keeps
    // whatever signal the processor was built with.
    for (int k = 0; k < connectedInlets; ++k) p.inlet(k).signal = &in[k];
    // The block counter lets the change step alternate. toggle(block, a, b) gives b when block is
    // even and a when it is odd, so block 0 gets the second value, block 1 the first, and so on.
    int block = 0;
    for (auto _ : state) {
        // An empty std::function means no change step. The default benchmarks pass none, so their
        // parameters keep the values set before runEffect.
        if (change) change(p, block++);
        p.process();
        // DoNotOptimize on the output pointer and ClobberMemory after it stop the compiler from
        // treating process()'s writes as unused and dropping them.
        benchmark::DoNotOptimize(p.outletSignal(0).samples());
        benchmark::ClobberMemory();
    }
    // The inlets are pointed back at SGZeroSignal before the stack blocks in[] are destroyed. The
    // processor outlives this function in its caller, so without this it would hold pointers to
    // dead blocks.
    for (int k = 0; k < connectedInlets; ++k) p.inlet(k).signal = &SGZeroSignal;
    // kIsRate divides the sample count by the elapsed time and kInvert turns that into time per
    // sample. For example, 1000 iterations of 64-sample blocks in 1 ms give 1e-3 / 64000, about
    // 15.6 ns a sample.
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * SGBlockSize,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Items are samples too, so the items-per-second column is samples per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * SGBlockSize);
}

// Alternates between two values, so every block sees a change.
double toggle(int block, double a, double b) { return block % 2 ? a : b; }

void BM_ReverbDefault(benchmark::State& state) {
    VTCmixReverb p;
    runEffect(state, p, 1);
}
void BM_ReverbTimeChangingEveryBlock(benchmark::State& state) {
    VTCmixReverb p;
    // The template argument is written out because a lambda cannot be deduced against
    // std::function<void(Processor&, int)>. Without it runEffect would not compile.
    runEffect<VTCmixReverb>(state, p, 1, [](VTCmixReverb& r, int b) {
        // reverbTime jumps between 10.0 on even blocks and 0.1 on odd ones, and the mix between
        // 0.8 and 0.2, so both change on every block.
        r.reverbTime.setValue(toggle(b, 0.1, 10.0));
        r.wetDryMix.setValue(toggle(b, 0.2, 0.8));
    });
}

void BM_FlangerDefault(benchmark::State& state) {
    VTFlanger p;
    runEffect(state, p, 1);
}
void BM_FlangerHeaviest(benchmark::State& state) {
    VTFlanger p;
    // The frequency range is set once, before timing. Only rate, feedback and mix change inside
    // the loop.
    p.frequencyRange.setValue(20.0f, 4000.0f);
    runEffect<VTFlanger>(state, p, 1, [](VTFlanger& f, int b) {
        // 100 and 99 differ only slightly, so every block sets a changed rate while the rate stays
        // close to 100.
        f.rate.setValue(toggle(b, 100.0, 99.0));
        f.feedback.setValue(toggle(b, 0.95, 0.9));
        f.wetDryMix.setValue(toggle(b, 0.5, 0.6));
    });
}

void BM_PhaserDefault(benchmark::State& state) {
    VTPhaser p;
    runEffect(state, p, 1);
}
void BM_PhaserHeaviest(benchmark::State& state) {
    VTPhaser p;
    p.frequencyRange.setValue(20.0f, 4000.0f);
    // Feedback is fixed before timing. The change step alters only the rate, between 99 on even
    // blocks and 100 on odd ones.
    p.feedback.setValue(0.95);
    runEffect<VTPhaser>(state, p, 1,
                        [](VTPhaser& f, int b) { f.rate.setValue(toggle(b, 100.0, 99.0)); });
}

// Every coefficient recomputed before every block.
template <class Eq>
void changeEveryBand(Eq& eq, int b) {
    // Each of the ten setters alternates between two values, so every band's frequency, width and
    // gain differ from the block before.
    eq.hsCutoffFrequency.setValue(toggle(b, 8000.0, 12000.0));
    eq.hsGain.setValue(toggle(b, 6.0, -6.0));
    eq.bp1CenterFrequency.setValue(toggle(b, 900.0, 1100.0));
    eq.bp1Bandwidth.setValue(toggle(b, 200.0, 300.0));
    eq.bp1Gain.setValue(toggle(b, 3.0, -3.0));
    eq.bp2CenterFrequency.setValue(toggle(b, 400.0, 600.0));
    eq.bp2Bandwidth.setValue(toggle(b, 100.0, 150.0));
    eq.bp2Gain.setValue(toggle(b, 9.0, -9.0));
    eq.lsCutoffFrequency.setValue(toggle(b, 80.0, 120.0));
    eq.lsGain.setValue(toggle(b, 12.0, -12.0));
}

void BM_MonoEqDefault(benchmark::State& state) {
    VTMonoParametric p;
    runEffect(state, p, 1);
}
void BM_MonoEqEveryBandChangingEveryBlock(benchmark::State& state) {
    VTMonoParametric p;
    // Naming the instance changeEveryBand<VTMonoParametric> turns the template into a single
    // function that std::function can hold.
    runEffect<VTMonoParametric>(state, p, 1, changeEveryBand<VTMonoParametric>);
}
void BM_StereoEqDefault(benchmark::State& state) {
    VTStereoParametric p;
    // Two connected inlets, so in[0] and in[1] both feed the stereo equaliser.
    runEffect(state, p, 2);
}
void BM_StereoEqEveryBandChangingEveryBlock(benchmark::State& state) {
    VTStereoParametric p;
    runEffect<VTStereoParametric>(state, p, 2, changeEveryBand<VTStereoParametric>);
}

void BM_FiveCombsDefault(benchmark::State& state) {
    VT5Combs p;
    // Both five-comb benchmarks set inputGain to 1.0 before runEffect, so the default and retuned
    // cases run at the same gain.
    p.inputGain.setValue(1.0);
    runEffect(state, p, 1);
}
void BM_FiveCombsEveryCombRetunedEveryBlock(benchmark::State& state) {
    VT5Combs p;
    p.inputGain.setValue(1.0);
    runEffect<VT5Combs>(state, p, 1, [](VT5Combs& c, int b) {
        // Each comb's frequency is offset by its index, so no two combs share one. Comb 2, for
        // example, gets 1998 on even blocks and 18 on odd ones.
        for (int n = 0; n < VT5Combs::kCombs; ++n) {
            c.frequency[n].setValue(toggle(b, 16.0 + n, 2000.0 - n));
            // Every comb's reverb time jumps between 0.02 on even blocks and 10.0 on odd ones.
            c.reverbTime[n].setValue(toggle(b, 10.0, 0.02));
        }
    });
}

void BM_StereoDelayDefault(benchmark::State& state) {
    VTSDelay p;
    // The default delay has one inlet connected; the heaviest case below connects two.
    runEffect(state, p, 1);
}
void BM_StereoDelayHeaviest(benchmark::State& state) {
    // Both inlets, tempo-synchronised at the longest time, a fractional read position, a new mix
    // every block.
    VTSDelay p;
    p.delayUnits.setValue(VTSDelay::kSemiquavers);
    p.leftDelay.setValue(15);
    p.rightDelay.setValue(32);
    p.feedback.setValue(0.9);
    // Two inlets are connected, and only the mix changes per block: 0.7 on even blocks, 0.3 on odd
    // ones.
    runEffect<VTSDelay>(state, p, 2,
                        [](VTSDelay& d, int b) { d.wetDryMix.setValue(toggle(b, 0.3, 0.7)); });
}

// Each BENCHMARK registers its function during static initialisation, in the order listed here.
BENCHMARK(BM_ReverbDefault);
BENCHMARK(BM_ReverbTimeChangingEveryBlock);
BENCHMARK(BM_FlangerDefault);
BENCHMARK(BM_FlangerHeaviest);
BENCHMARK(BM_PhaserDefault);
BENCHMARK(BM_PhaserHeaviest);
BENCHMARK(BM_MonoEqDefault);
BENCHMARK(BM_MonoEqEveryBandChangingEveryBlock);
BENCHMARK(BM_StereoEqDefault);
BENCHMARK(BM_StereoEqEveryBandChangingEveryBlock);
BENCHMARK(BM_FiveCombsDefault);
BENCHMARK(BM_FiveCombsEveryCombRetunedEveryBlock);
BENCHMARK(BM_StereoDelayDefault);
BENCHMARK(BM_StereoDelayHeaviest);

}  // namespace
