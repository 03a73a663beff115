// SPDX-License-Identifier: GPL-3.0-or-later
// A document of N contraptions (half test generators, half equalisers, each generator through
// its equaliser into one sound output) read, rendered for 0.1 s and closed, the way the
// command-line render does it. Linear work shows as a time per contraption that stays the same
// from 2,000 to 8,000; the ratio of the two rows' times is the figure to quote.
//
//   load_ms, render_ms, close_ms   processor time of each phase on this thread
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTContraptionMaker.h"
#include "document/KDMessageDocumentDialogs.h"
#include "document/VTDocAppData.h"
#include "document/VTDocument.h"
#include "document/VTDocumentReadProgress.h"
#include "makers/VTMakerTable.h"
#include "signal/SGDynSigContext.h"

namespace {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::unique_ptr<VTDocument> emptyDocument() {
    return VTDocument::Create(std::make_unique<VTDocAppData>(),
                              std::make_unique<KDMessageDocumentDialogs>());
}

// The line of the contraption called `name` in a document the program wrote.
std::string entryOf(const std::string& text, const std::string& name) {
    const std::string key = "\t" + name + "\t";
    const std::size_t at = text.find(key);
    const std::size_t begin = text.rfind('\n', at) + 1;
    return text.substr(begin, text.find('\n', at) - begin + 1);
}

std::string replaceName(std::string line, const std::string& from, const std::string& to) {
    const std::size_t at = line.find("\t" + from + "\t");
    line.replace(at + 1, from.size(), to);
    return line;
}

// The text of a document of `count` contraptions, built from the entries the program writes.
std::string documentText(int count) {
    registerAllMakers();
    std::string sample;
    {
        // Made through the document, so the entries are what the program writes.
        auto doc = emptyDocument();
        auto index = [](const char* name) {
            return VTContraptionFactory::instance().findMaker(name)->index();
        };
        VTContraption* out = doc->AddContraption(index("SoundOut"));
        VTContraption* gen = doc->AddContraption(index("TestGen"));
        VTContraption* eq = doc->AddContraption(index("MParaEQ"));
        doc->Connect(gen, 0, eq, 0);
        doc->Connect(eq, 0, out, 0);
        sample = doc->WriteText();
        const std::string outLine = entryOf(sample, out->name());
        const std::string genLine = entryOf(sample, gen->name());
        const std::string eqLine = entryOf(sample, eq->name());
        std::string text = sample.substr(0, sample.find("contraptions:\n"));
        text += "contraptions:\n";
        text += outLine;
        std::string wires = "connections:\n";
        for (int k = 0; k < count / 2; ++k) {
            // Named as the program names them, so the names are kept as read.
            std::string g = "TestGen_";
            g += std::to_string(k + 2);
            std::string e = "MParaEQ_";
            e += std::to_string(k + 2);
            text += replaceName(genLine, gen->name(), g);
            text += replaceName(eqLine, eq->name(), e);
            wires += "\t" + g + "\t0\t" + e + "\t0\n";
            wires += "\t" + e + "\t0\t" + out->name() + "\t0\n";
        }
        text += wires;
        text += "end\n";
        return text;
    }
}

void BM_DocumentLoadRenderClose(benchmark::State& state) {
    const std::string text = documentText(static_cast<int>(state.range(0)));
    double load = 0, render = 0, close = 0;
    for (auto _ : state) {
        auto doc = emptyDocument();
        double t0 = threadSeconds();
        std::istringstream in(text);
        in.imbue(std::locale::classic());
        std::string header;
        std::getline(in, header);
        const bool read = doc->ReadBody(in);
        double t1 = threadSeconds();
        for (int b = 0; b < 4410 / 256 + 1; ++b) doc->Context().processBlock();
        double t2 = threadSeconds();
        int wires = 0;
        for (int i = 0; i < doc->ContraptionCount(); ++i)
            wires += doc->ContraptionAt(i)->connectionCount();
        if (!read || doc->ContraptionCount() < state.range(0) || wires < state.range(0))
            state.SkipWithError("not read");
        doc.reset();
        double t3 = threadSeconds();
        load += t1 - t0;
        render += t2 - t1;
        close += t3 - t2;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = 1e3 * load / n;
    state.counters["render_ms"] = 1e3 * render / n;
    state.counters["close_ms"] = 1e3 * close / n;
}
BENCHMARK(BM_DocumentLoadRenderClose)
    ->Arg(2000)
    ->Arg(8000)
    ->ArgName("contraptions")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A progress that never stops the read, as the window's when the user waits.
class GoOn : public VTDocumentReadProgress {
public:
    bool Continue(std::uint64_t, std::uint64_t) override {
        ++steps;
        return true;
    }
    int steps = 0;
};

// The document file of 8,000 contraptions opened over itself, as File > Open does, without a
// progress (0) and with one (1): the second keeps the patch it replaces, to put it back on
// Cancel, and says how far it has come every 64 entries. The ratio of the rows is the cost.
void BM_DocumentReadFileProgress(benchmark::State& state) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "vantrel-bench-progress.vtx").string();
    std::ofstream(path, std::ios::binary) << documentText(8000);
    auto doc = emptyDocument();
    GoOn progress;
    bool changed = false;
    doc->ReadFile(path, changed);
    if (state.range(0) != 0) doc->SetReadProgress(&progress);
    for (auto _ : state)
        if (!doc->ReadFile(path, changed)) state.SkipWithError("not read");
    state.counters["steps"] = progress.steps;
    doc->SetReadProgress(nullptr);
    doc.reset();
    std::remove(path.c_str());
}
BENCHMARK(BM_DocumentReadFileProgress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
