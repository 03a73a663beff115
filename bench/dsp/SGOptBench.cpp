// SPDX-License-Identifier: GPL-3.0-or-later
// The optimised routines against their plain one-value-at-a-time definitions, and the per-sample
// classes built on them. Counters are per sample (one lookup or one truncation per item).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "dsp/SGFunctionTable.h"
#include "dsp/SGOscillator.h"
#include "dsp/SGVInterp.h"
#include "sgopt/SGOpt.h"
#include "sgopt/SGOptReference.h"
#include "signal/SGConstants.h"
#include "signal/SGSignal.h"

namespace {

// Length of the lookup table; the read positions below wrap at this value, and the table end
// itself is one of the positions read.
constexpr std::uint32_t kTableSize = 1024;

// Must run after the timing loop, once iterations() is final. The count is turned into a rate and
// then inverted, so the counter reports time per sample rather than samples per second.
void perSample(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * SGBlockSize);
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(state.iterations() * SGBlockSize),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A block's worth of read positions over the whole table, as a detuned oscillator or a
// resampling sample reader produces them, whole positions and the end of the table included.
std::vector<float> positions() {
    // The phase is kept in double so that repeated steps of 37.3 do not drift. It wraps only when
    // it goes strictly past the end: step 27 gives 1007.1, and step 28 gives 1044.4 − 1024 = 20.4.
    std::vector<float> p(SGBlockSize);
    double phase = 0.0;
    for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
        p[i] = static_cast<float>(phase);
        phase += 37.3;
        if (phase > kTableSize) phase -= kTableSize;
    }
    // Three edge cases are forced into the block: the table start, the table end (1024, which the
    // wrap test never produces), and an exact whole position. The block therefore needs at least
    // 13 samples.
    p[10] = 0.0f;
    p[11] = kTableSize;
    p[12] = 512.0f;
    return p;
}

// Positive values, with a half added on odd indices so the fractional parts vary: i = 0 gives 1.0,
// i = 1 gives 5.2, i = 2 gives 8.4.
std::vector<float> truncations() {
    std::vector<float> x(SGBlockSize);
    for (std::uint32_t i = 0; i < SGBlockSize; ++i)
        x[i] = static_cast<float>(i) * 3.7f + 1.0f + (i % 2 ? 0.5f : 0.0f);
    return x;
}

// The plain loops are kept out of line and unvectorised so that they measure the definitions
// themselves, one value at a time.
__attribute__((noinline, optimize("no-tree-vectorize"))) void plainLookups(const float* table,
                                                                           const float* pos,
                                                                           float* out,
                                                                           std::uint32_t n) {
    // Baseline: the reference definition, called once per position.
    for (std::uint32_t k = 0; k < n; ++k) out[k] = sgopt_reference::interpLookup(table, pos[k]);
}

__attribute__((noinline, optimize("no-tree-vectorize"))) void plainTruncations(const float* x,
                                                                               std::int32_t* out,
                                                                               std::uint32_t n) {
    // Baseline: the reference truncation, one value per call.
    for (std::uint32_t k = 0; k < n; ++k) out[k] = sgopt_reference::truncate(x[k]);
}

// Members are built in declaration order, so the table exists before the constructor body adds one
// harmonic to it, ahead of any read.
struct LookupFixture {
    SGFunctionTable table{kTableSize};
    std::vector<float> pos = positions();
    std::vector<float> out = std::vector<float>(SGBlockSize);
    LookupFixture() { table.addHarmonic(1.0f, 1.0f, 0.0f, 0.0f); }
};

void BM_InterpLookupPlainScalar(benchmark::State& state) {
    LookupFixture f;
    for (auto _ : state) {
        plainLookups(f.table.data(), f.pos.data(), f.out.data(), SGBlockSize);
        // These two calls make the writes to out count as used, so the compiler cannot drop the
        // work being timed.
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    perSample(state);
}

// The optimised single-value routine is called inside an ordinary loop, which the compiler may
// inline or vectorise.
void BM_InterpLookupPerCall(benchmark::State& state) {
    LookupFixture f;
    for (auto _ : state) {
        for (std::uint32_t k = 0; k < SGBlockSize; ++k)
            f.out[k] = SGInterpLookup(f.table.data(), f.pos[k]);
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    perSample(state);
}

void BM_InterpLookupBlock(benchmark::State& state) {
    LookupFixture f;
    for (auto _ : state) {
        // The whole block is handled in one call to the block routine.
        SGInterpLookupBlock(f.table.data(), f.pos.data(), f.out.data(), SGBlockSize);
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    perSample(state);
}

BENCHMARK(BM_InterpLookupPlainScalar);
BENCHMARK(BM_InterpLookupPerCall);
BENCHMARK(BM_InterpLookupBlock);

struct TruncateFixture {
    std::vector<float> x = truncations();
    std::vector<std::int32_t> out = std::vector<std::int32_t>(SGBlockSize);
};

void BM_TruncatePlainScalar(benchmark::State& state) {
    TruncateFixture f;
    for (auto _ : state) {
        plainTruncations(f.x.data(), f.out.data(), SGBlockSize);
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    perSample(state);
}

void BM_TruncatePerCall(benchmark::State& state) {
    TruncateFixture f;
    for (auto _ : state) {
        // Per-call truncation in an ordinary loop, to set beside the plain and block versions.
        for (std::uint32_t k = 0; k < SGBlockSize; ++k) f.out[k] = SGTruncate(f.x[k]);
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    perSample(state);
}

void BM_TruncateBlock(benchmark::State& state) {
    TruncateFixture f;
    for (auto _ : state) {
        SGTruncateBlock(f.x.data(), f.out.data(), SGBlockSize);
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    perSample(state);
}

BENCHMARK(BM_TruncatePlainScalar);
BENCHMARK(BM_TruncatePerCall);
BENCHMARK(BM_TruncateBlock);

void BM_OscillatorTick(benchmark::State& state) {
    SGFunctionTable table(kTableSize);
    table.addHarmonic(1.0f, 1.0f, 0.0f, 0.0f);
    SGOscillator osc(table);
    // One tick() per sample fills an SGSignal block. The oscillator reads from the table built
    // just above, at 441 Hz.
    osc.setFrequency(441.0, SGSampleRate);
    SGSignal out;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < SGBlockSize; ++i) out[i] = osc.tick();
        benchmark::DoNotOptimize(out.samples());
        benchmark::ClobberMemory();
    }
    perSample(state);
}
BENCHMARK(BM_OscillatorTick);

void BM_VInterpApplyRamp(benchmark::State& state) {
    SGVInterp ramp;
    // The start value is set once before the loop, so each later setTarget begins a ramp from
    // wherever the previous block ended.
    ramp.setTarget(0.0, SGBlockSize);
    SGSignal in(0.5f), out;
    bool up = false;
    for (auto _ : state) {
        // Because up starts false, the first block ramps towards 0.25 and the next towards 1.0.
        // The two targets alternate from then on.
        ramp.setTarget(up ? 1.0 : 0.25, SGBlockSize);  // a fresh ramp every block
        up = !up;
        ramp.applyTo(in, out);
        benchmark::DoNotOptimize(out.samples());
        benchmark::ClobberMemory();
    }
    perSample(state);
}
BENCHMARK(BM_VInterpApplyRamp);

void BM_VInterpApplySteady(benchmark::State& state) {
    SGVInterp ramp;
    // The target is set only before the loop. From the first iteration on, applyTo runs with no
    // new target ever given.
    ramp.setTarget(0.7, SGBlockSize);
    SGSignal in(0.5f), out;
    for (auto _ : state) {
        ramp.applyTo(in, out);
        benchmark::DoNotOptimize(out.samples());
        benchmark::ClobberMemory();
    }
    perSample(state);
}
BENCHMARK(BM_VInterpApplySteady);

}  // namespace
