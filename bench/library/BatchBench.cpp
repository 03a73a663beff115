// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "library/effects/VTCmixReverb.h"
#include "library/filters/VTStereoParametric.h"
#include "library/generators/VTTestSignalGenerator.h"
#include "signal/SGNoise.h"

namespace {

// Eight (or sixteen) instances of a kind, one block each per iteration, run one by one through
// process() (Scalar) or together through the kind's batch routine (Batch). ns/sample is per
// instance, so all compare directly.
constexpr int kInstances = 8;

// Holds count processors of one kind. Every inlet reads from one of the two shared noise blocks,
// and pipes lists the same processors in the form the batch routine takes.
template <class Processor>
struct Bank {
    std::vector<std::unique_ptr<Processor>> owned;
    std::vector<SGDynSigPipe*> pipes;
    // The two input blocks are filled once and read unchanged in every iteration.
    SGSignal inputs[2];

    template <class Setup>
    Bank(Setup setup, int count) {
        SGNoise noise;
        // Fills both input blocks with noise between −0.5 and 0.5.
        noise.setRange(-0.5, 0.5);
        for (SGSignal& in : inputs) noise.fillBlock(in);
        for (int k = 0; k < count; ++k) {
            owned.push_back(std::make_unique<Processor>());
            Processor& p = *owned.back();
            setup(p, k);
            // Inlets alternate between the two blocks: inlet 0 reads inputs[0], inlet 1 reads
            // inputs[1], and inlet 2 reads inputs[0] again.
            for (int i = 0; i < p.inletCount(); ++i) p.inlet(i).signal = &inputs[i % 2];
            pipes.push_back(&p);
        }
    }
    // The destructor body runs before the members are destroyed, and inputs is destroyed before
    // owned. Pointing every inlet back at SGZeroSignal first means no processor is left referring
    // to a destroyed input block.
    ~Bank() {
        for (auto& p : owned)
            for (int i = 0; i < p->inletCount(); ++i) p->inlet(i).signal = &SGZeroSignal;
    }
};

void reportPerInstanceSample(benchmark::State& state, int count) {
    // The sample count is multiplied by the instance count, so the figure is time per sample per
    // instance. That lets eight-instance and sixteen-instance runs compare directly with the
    // scalar ones.
    const double samples = static_cast<double>(state.iterations()) * SGBlockSize * count;
    state.counters["ns/sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Processor, class Setup>
void runBank(benchmark::State& state, Setup setup, bool batch, int count = kInstances) {
    Bank<Processor> bank(setup, count);
    // The batch routine is taken from the first instance and used for all of them, so count must
    // be at least 1.
    const SGDynSigPipe::BatchProcess routine = bank.pipes.front()->batchProcess();
    for (auto _ : state) {
        if (batch) {
            routine(bank.pipes.data(), count);
        } else {
            // Scalar path: each instance is cast back to its own type and calls process() in turn.
            for (SGDynSigPipe* p : bank.pipes) static_cast<Processor*>(p)->process();
        }
        // Only the first instance's output is marked as used.
        benchmark::DoNotOptimize(bank.owned.front()->outletSignal(0).samples());
        benchmark::ClobberMemory();
    }
    reportPerInstanceSample(state, count);
}

void sine(VTTestSignalGenerator& g, int k) {
    g.amplitude.setValue(0.96 / 256);
    // Each instance gets its own frequency: k = 0 gives 55 Hz, k = 7 gives 174 Hz, and k = 15
    // gives 310 Hz.
    g.frequency.setValue(55.0 + 17.0 * k);
}

void equaliser(VTStereoParametric& eq, int k) {
    eq.hsGain.setValue(6.0);
    // This gain differs per instance, from −3 at k = 0 to −10 at k = 7, so no two equalisers share
    // coefficients.
    eq.bp1Gain.setValue(-3.0 - k);
    eq.bp2Gain.setValue(9.0);
    eq.lsGain.setValue(-6.0);
}

// The reverbs keep their default settings.
void reverb(VTCmixReverb&, int) {}

void BM_TestGenSine8Scalar(benchmark::State& s) { runBank<VTTestSignalGenerator>(s, sine, false); }
void BM_TestGenSine8Batch(benchmark::State& s) { runBank<VTTestSignalGenerator>(s, sine, true); }
// As the schedule hands them over when sixteen are ready together.
void BM_TestGenSine16Batch(benchmark::State& s) {
    runBank<VTTestSignalGenerator>(s, sine, true, 16);
}
void BM_StereoEq8Scalar(benchmark::State& s) { runBank<VTStereoParametric>(s, equaliser, false); }
void BM_StereoEq8Batch(benchmark::State& s) { runBank<VTStereoParametric>(s, equaliser, true); }
void BM_StereoEq16Batch(benchmark::State& s) {
    runBank<VTStereoParametric>(s, equaliser, true, 16);
}

void BM_Reverb8Scalar(benchmark::State& s) { runBank<VTCmixReverb>(s, reverb, false); }
void BM_Reverb8Batch(benchmark::State& s) { runBank<VTCmixReverb>(s, reverb, true); }

BENCHMARK(BM_TestGenSine8Scalar);
BENCHMARK(BM_TestGenSine8Batch);
BENCHMARK(BM_TestGenSine16Batch);
BENCHMARK(BM_StereoEq8Scalar);
BENCHMARK(BM_StereoEq8Batch);
BENCHMARK(BM_StereoEq16Batch);
BENCHMARK(BM_Reverb8Scalar);
BENCHMARK(BM_Reverb8Batch);

}  // namespace
