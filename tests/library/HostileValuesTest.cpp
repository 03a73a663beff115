// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ProcessorFixtures.h"
#include "params/SGDoubleProperty.h"
#include "params/SGIntProperty.h"
#include "params/SGPropertyTable.h"
#include "params/SGRangeProperty.h"
#include "signal/SGDynSigContext.h"
#include "signal/SGTempo.h"
#include "support/TestProcessors.h"

// Every value a document can hold, in every property of every kind of the maker table (so a new
// kind is covered as soon as it is registered): no outlet of any block may carry not-a-number
// or infinity, and a processor whose value is put back makes sound again.
namespace {

using vantrel::test::makeKind;
using vantrel::test::testBlock;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kHostile[] = {
    std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, 1e308, -1e308, 0.0, -1.0, 2147483647.0};
constexpr int kHostileBlocks = 48;
constexpr int kRecoveryBlocks = 16;

// An integer property takes the nearest integer a document can hold; not-a-number has none.
bool setHostile(SGProperty& p, double v) {
    if (auto* d = dynamic_cast<SGDoubleProperty*>(&p)) {
        d->setValue(v);
        return true;
    }
    if (auto* r = dynamic_cast<SGRangeProperty*>(&p)) {
        const auto f = static_cast<float>(v);
        r->setValue(f, f);
        return true;
    }
    if (auto* i = dynamic_cast<SGIntProperty*>(&p)) {
        if (std::isnan(v)) return false;
        i->setValue(v >= 2147483647.0    ? INT_MAX
                    : v <= -2147483648.0 ? INT_MIN
                                         : static_cast<std::int32_t>(v));
        return true;
    }
    return false;  // switches, names and file names hold no number
}

bool finiteBlock(const SGSignal& s) {
    for (std::uint32_t i = 0; i < SGBlockSize; ++i)
        if (!std::isfinite(s[i])) return false;
    return true;
}

bool silentBlock(const SGSignal& s) {
    for (std::uint32_t i = 0; i < SGBlockSize; ++i)
        if (s[i] != 0.0f) return false;
    return true;
}

// A source of the test blocks, louder than full scale, on as many outlets as asked.
class BlockSource : public SGSignalProcessor {
public:
    explicit BlockSource(int outlets) : SGSignalProcessor(0, outlets) {
        for (int j = 0; j < outlets; ++j) {
            blocks_.push_back(testBlock(j));
            blocks_.back().scale(2.0f);
        }
    }
    void process() override {
        for (int j = 0; j < outletCount(); ++j)
            outletSignal(j).assign(blocks_[static_cast<std::size_t>(j)]);
    }

private:
    std::vector<SGSignal> blocks_;
};

// One processor of a kind in a signal context, as a patch holds it: every inlet fed, every
// outlet wired to a sink, the clock running at 120 BPM so that the sequencers play.
class Rig {
public:
    explicit Rig(const std::string& kind) : contraption_(makeKind(kind)) {
        context_.setSamplesPerTick(sgSamplesPerTickFromTempo(120.0));
        context_.startClock();
        SGSignalProcessor& p = processor();
        SGDynSigContext::Locked hold(context_);
        p.setContext(&context_);
        auto* source = new BlockSource(p.inletCount());  // the context owns these two
        auto* sink = new vantrel::test::Sink(p.outletCount());
        source->setContext(&context_);
        sink->setContext(&context_);
        for (int i = 0; i < p.inletCount(); ++i) context_.connect(hold, source, i, &p, i);
        for (int j = 0; j < p.outletCount(); ++j) context_.connect(hold, &p, j, sink, j);
    }

    SGSignalProcessor& processor() { return contraption_->processor(); }

    // Runs blocks; false (with the block named) as soon as an outlet carries a value that is
    // not finite.
    ::testing::AssertionResult run(int blocks, bool* soundingAtEnd = nullptr) {
        SGSignalProcessor& p = processor();
        bool sounding = false;
        for (int b = 0; b < blocks; ++b) {
            context_.processBlock();
            sounding = false;
            for (int j = 0; j < p.outletCount(); ++j) {
                if (!finiteBlock(p.outletSignal(j)))
                    return ::testing::AssertionFailure() << "outlet " << j << " of block " << b;
                sounding = sounding || !silentBlock(p.outletSignal(j));
            }
        }
        if (soundingAtEnd) *soundingAtEnd = sounding;
        return ::testing::AssertionSuccess();
    }

private:
    // Declared first so that it goes last: the contraption's processor leaves it on its way.
    SGDynSigContext context_;
    std::unique_ptr<VTContraption> contraption_;
};

struct Position {
    std::string kind;
    int index;
    std::string name;
};

void PrintTo(const Position& p, std::ostream* os) { *os << p.kind << " " << p.name; }

std::vector<Position> everyNumberPosition() {
    registerAllMakers();
    std::vector<Position> all;
    const VTContraptionFactory& factory = VTContraptionFactory::instance();
    for (int m = 0; m < factory.makerCount(); ++m) {
        const std::string kind = factory.maker(m).name();
        std::unique_ptr<VTContraption> c = makeKind(kind);
        // A sink's blocks go to a device or a file, not to another processor; the device
        // inputs' blocks come from the devices.
        if (c->processor().outletCount() == 0 || !c->ownsProcessor()) continue;
        SGPropertyTable& table = c->processor().propertyTable();
        for (int i = 0; i < table.count(); ++i) {
            SGProperty& p = table.property(i);
            if (setHostile(p, 0.0)) all.push_back({kind, i, table.info(i).name});
        }
    }
    return all;
}

class HostileValues : public ::testing::TestWithParam<Position> {};

TEST_P(HostileValues, NoOutletEverCarriesNaNOrInfinityAndTheSoundComesBack) {
    const Position& at = GetParam();
    // Whether the kind sounds at all with its defaults and this input: only then can it be
    // asked to sound again.
    bool soundsByDefault = false;
    {
        Rig reference(at.kind);
        ASSERT_TRUE(reference.run(kRecoveryBlocks, &soundsByDefault));
    }
    for (double v : kHostile) {
        SCOPED_TRACE(v);
        Rig rig(at.kind);
        SGPropertyTable& table = rig.processor().propertyTable();
        Rig fresh(at.kind);
        if (!setHostile(table.property(at.index), v)) continue;
        ASSERT_TRUE(rig.run(kHostileBlocks));
        table.property(at.index).assignFrom(fresh.processor().propertyTable().property(at.index));
        bool sounding = false;
        ASSERT_TRUE(rig.run(kRecoveryBlocks, &sounding));
        if (soundsByDefault) EXPECT_TRUE(sounding) << "silent after the value is put back";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, HostileValues, ::testing::ValuesIn(everyNumberPosition()),
                         [](const ::testing::TestParamInfo<Position>& info) {
                             std::string name = info.param.kind + "_" + info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The values a fuzzer found, each once driving a processor's own state to not-a-number or
// infinity (or a quiet input to full scale). Run without a context, so that what is checked is
// the processor itself: it limits what it derives and goes on sounding, finite, for seconds.
struct Finding {
    const char* kind;
    const char* property;
    double value;
    // A property set to 1 as well: so that the kind sounds at all, or the value takes effect.
    const char* alsoOne = nullptr;
};

void PrintTo(const Finding& f, std::ostream* os) {
    *os << f.kind << " " << f.property << " " << f.value;
}

class FuzzerFinding : public ::testing::TestWithParam<Finding> {};

TEST_P(FuzzerFinding, ProcessorStaysFiniteAndSounding) {
    const Finding& f = GetParam();
    std::unique_ptr<VTContraption> c = makeKind(f.kind);
    SGSignalProcessor& p = c->processor();
    ASSERT_TRUE(setHostile(p.propertyTable().findProperty(f.property), f.value));
    if (f.alsoOne) ASSERT_TRUE(setHostile(p.propertyTable().findProperty(f.alsoOne), 1.0));
    std::vector<SGSignal> inputs;
    for (int i = 0; i < p.inletCount(); ++i) inputs.push_back(testBlock(i));
    for (int i = 0; i < p.inletCount(); ++i)
        vantrel::test::plug(p, i, inputs[static_cast<std::size_t>(i)]);
    // Two and a half seconds: the reverb used to hold full scale for 1.4 s before it broke.
    bool sounding = false;
    for (int b = 0; b < 430; ++b) {
        p.process();
        sounding = false;
        for (int j = 0; j < p.outletCount(); ++j) {
            ASSERT_TRUE(finiteBlock(p.outletSignal(j))) << "outlet " << j << " of block " << b;
            sounding = sounding || !silentBlock(p.outletSignal(j));
        }
    }
    EXPECT_TRUE(sounding);
}

INSTANTIATE_TEST_SUITE_P(Values, FuzzerFinding,
                         ::testing::Values(Finding{"Flanger", "Feedback", 1000.0},
                                           Finding{"MParaEQ", "LSCutoffFrequency", 1e9, "LSGain"},
                                           Finding{"SParaEQ", "BP2Gain", 1000.0},
                                           Finding{"5Combs", "InputGain", -1e308},
                                           Finding{"NastyReverb", "ReverbTime", -0.1},
                                           Finding{"10Harmonics", "Frequency", -1e38, "Gain"}),
                         [](const ::testing::TestParamInfo<Finding>& info) {
                             std::string name =
                                 std::string(info.param.kind) + "_" + info.param.property;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// However deep a document sets it, the phaser adds no more of its swept signal than full depth
// does: a quiet input stays quiet.
TEST(FuzzerFindings, PhaserDepthBeyondFullKeepsAQuietInputQuiet) {
    std::unique_ptr<VTContraption> c = makeKind("Phaser");
    SGSignalProcessor& p = c->processor();
    ASSERT_TRUE(setHostile(p.propertyTable().findProperty("Depth"), 2147483647.0));
    SGSignal quiet = testBlock(0);
    quiet.scale(0.001f / 0.3f);  // about -60 dB
    vantrel::test::plug(p, 0, quiet);
    float peak = 0.0f;
    for (int b = 0; b < 100; ++b) {
        p.process();
        for (std::uint32_t i = 0; i < SGBlockSize; ++i)
            peak = std::max(peak, std::fabs(p.outletSignal(0)[i]));
    }
    EXPECT_GT(peak, 0.0f);
    EXPECT_LT(peak, 0.02f);
}

}  // namespace
