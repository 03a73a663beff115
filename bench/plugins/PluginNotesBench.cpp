// SPDX-License-Identifier: GPL-3.0-or-later
// What the notes handed to a hosted instrument cost: one block of Debian's Nekobi (VST 2 and
// LV2 builds) through the signal graph, fed 0, 16 or 128 note events a 256-frame block by a note
// source, beside one another in one run. A note held from the first block keeps the synthesiser
// playing in every case, so the 0-event case is the plug-in playing alone and the difference is
// the events' cost: the host's conversion and the plug-in's own handling (Nekobi renders a block
// in pieces split at its events).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "library/plugins/VSTContraptionMaker.h"
#include "makers/VTPluginMakers.h"
#include "params/SGSignalProcessor.h"
#include "signal/SGConstants.h"
#include "signal/SGDynSigContext.h"

namespace {

constexpr const char* kNekobiVst = "/usr/lib/vst/Nekobi-vst.so";
constexpr const char* kNekobiLv2 = "http://distrho.sf.net/plugins/Nekobi";

// A note held from the first block, then `count` events a block, spread evenly: note-ons and
// note-offs in turn on other notes, so the synthesiser keeps changing what it plays.
class EventSource : public SGSignalProcessor {
public:
    explicit EventSource(int count) : SGSignalProcessor(0, 0, 0, 1), count_(count) {}
    void process() override {
        SGNoteBlock& out = noteOutletEvents(0);
        if (!started_) out.add(0, 0x90, 36, 100);
        started_ = true;
        for (int k = 0; k < count_; ++k) {
            const int frame = k * int(SGBlockSize) / count_;
            const auto note = std::uint8_t(48 + (serial_ / 2) % 24);
            out.add(frame, serial_ % 2 == 0 ? 0x90 : 0x80, note, 100);
            ++serial_;
        }
    }

private:
    int count_;
    int serial_ = 0;
    bool started_ = false;
};

class Sink : public SGSignalProcessor {
public:
    Sink() : SGSignalProcessor(1, 0) {}
    void process() override { benchmark::DoNotOptimize(inletSignal(0)[0]); }
};

void playBlocks(benchmark::State& state, SGSignalProcessor& instrument) {
    SGDynSigContext context;
    EventSource source(static_cast<int>(state.range(0)));
    Sink sink;
    {
        SGDynSigContext::Locked held(context);
        for (SGDynSigPipe* p :
             {static_cast<SGDynSigPipe*>(&source), static_cast<SGDynSigPipe*>(&instrument),
              static_cast<SGDynSigPipe*>(&sink)})
            p->setContext(&context);
        context.connect(held, &instrument, 0, &sink, 0);
        context.connectNotes(held, &source, 0, &instrument, 0);
    }
    for (auto _ : state) context.processBlock();
    state.counters["events"] = static_cast<double>(state.range(0));
    SGDynSigContext::Locked held(context);
    for (SGDynSigPipe* p :
         {static_cast<SGDynSigPipe*>(&source), static_cast<SGDynSigPipe*>(&instrument),
          static_cast<SGDynSigPipe*>(&sink)})
        p->leaveContext();
}

void BM_VSTInstrumentEventsPerBlock(benchmark::State& state) {
    if (!std::filesystem::exists(kNekobiVst)) {
        state.SkipWithError("dpf-plugins-vst is not installed");
        return;
    }
    VSTContraptionMaker maker("Nekobi-vst", kNekobiVst);
    std::unique_ptr<VTContraption> nekobi = maker.create({});
    if (!nekobi) {
        state.SkipWithError("Nekobi could not be created");
        return;
    }
    playBlocks(state, nekobi->processor());
}

void BM_LV2InstrumentEventsPerBlock(benchmark::State& state) {
    registeredLV2Plugins();
    std::unique_ptr<VTContraption> nekobi =
        VTContraptionFactory::instance().createContraption(kNekobiLv2, {});
    if (!nekobi) {
        state.SkipWithError("dpf-plugins-lv2 is not installed");
        return;
    }
    playBlocks(state, nekobi->processor());
}

}  // namespace

BENCHMARK(BM_VSTInstrumentEventsPerBlock)->Arg(0)->Arg(16)->Arg(128);
BENCHMARK(BM_LV2InstrumentEventsPerBlock)->Arg(0)->Arg(16)->Arg(128);
