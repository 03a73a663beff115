// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "audio/VTIOContraptionPool.h"
#include "export/VTExportRenderer.h"
#include "signal/SGDynSigContext.h"

// Renders the patch in `context` off-line, one export chunk (131072 frames, about 3 seconds) an
// iteration, from a reset with the clock running; x_realtime is seconds of sound per second.
inline void benchExportChunks(benchmark::State& state, SGDynSigContext& context,
                              VTIOContraptionPool& pool) {
    context.resetAll();
    context.startClock();
    VTExportRenderer renderer(context, pool);
    for (auto _ : state) {
        renderer.renderChunk();
        benchmark::DoNotOptimize(renderer.samples());
        benchmark::ClobberMemory();
    }
    const double audioSeconds =
        double(state.iterations()) * VTExportRenderer::kChunkFrames / 44100.0;
    state.counters["x_realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            VTExportRenderer::kChunkFrames);
}
