// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "LibraryBenchSupport.h"
#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTContraptionMaker.h"
#include "makers/VTMakerTable.h"
#include "signal/SGDynSigContext.h"
#include "signal/SGTempo.h"

// Every kind of the maker table, one contraption at a time, as a patch runs it: every inlet
// fed, every outlet wired, the clock running at 120 beats a minute so that the sequencers play.
// A new kind is measured as soon as it is registered. Reported in nanoseconds per sample, the
// context's own cost included (it is the same for every kind).
namespace {

// Distinct, moving blocks on as many outlets as the measured kind has inlets: windows into one
// stretch of a sine sweep, so that feeding costs a copy and not the measured kind's time.
class Feed : public SGSignalProcessor {
public:
    explicit Feed(int outlets) : SGSignalProcessor(0, outlets), sweep_(kSweep) {
        for (std::size_t i = 0; i < sweep_.size(); ++i)
            sweep_[i] = static_cast<float>(0.5 * std::sin(1e-6 * static_cast<double>(i * i)));
    }
    void process() override {
        for (int j = 0; j < outletCount(); ++j) {
            const std::size_t at = (start_ + 97u * static_cast<std::size_t>(j)) % (kSweep - SGBlockSize);
            std::copy_n(sweep_.data() + at, SGBlockSize, outletSignal(j).samples());
        }
        start_ += SGBlockSize;
    }

private:
    static constexpr std::size_t kSweep = 1 << 16;
    std::vector<float> sweep_;
    std::size_t start_ = 0;
};

class Drain : public SGSignalProcessor {
public:
    explicit Drain(int inlets) : SGSignalProcessor(inlets, 0) {}
    void process() override {
        for (int i = 0; i < inletCount(); ++i) benchmark::DoNotOptimize(inletSignal(i).samples());
    }
};

void BM_Kind(benchmark::State& state, const std::string& kind) {
    SGDynSigContext context;
    std::unique_ptr<VTContraption> c = VTContraptionFactory::instance().createContraption(kind, {});
    SGSignalProcessor& p = c->processor();
    context.setSamplesPerTick(sgSamplesPerTickFromTempo(120.0));
    context.startClock();
    {
        SGDynSigContext::Locked hold(context);
        p.setContext(&context);
        auto* feed = new Feed(p.inletCount());  // the context owns these two
        auto* drain = new Drain(p.outletCount());
        feed->setContext(&context);
        drain->setContext(&context);
        for (int i = 0; i < p.inletCount(); ++i) context.connect(hold, feed, i, &p, i);
        for (int j = 0; j < p.outletCount(); ++j) context.connect(hold, &p, j, drain, j);
    }
    for (auto _ : state) {
        context.processBlock();
        benchmark::ClobberMemory();
    }
    vantrel::bench::reportPerSample(state);
    // The contraption leaves the context before the context goes.
    c.reset();
}

// Sinks and device inputs are left out: their blocks go to or come from the devices.
const bool registered = [] {
    registerAllMakers();
    const VTContraptionFactory& factory = VTContraptionFactory::instance();
    for (int m = 0; m < factory.makerCount(); ++m) {
        const std::string kind = factory.maker(m).name();
        std::unique_ptr<VTContraption> c = factory.maker(m).create({});
        if (!c || c->processor().outletCount() == 0 || !c->ownsProcessor()) continue;
        benchmark::RegisterBenchmark(("BM_Kind/" + kind).c_str(), BM_Kind, kind);
    }
    return true;
}();

}  // namespace
