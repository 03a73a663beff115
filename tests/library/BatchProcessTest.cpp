// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "library/effects/VTCmixReverb.h"
#include "library/filters/VTMonoParametric.h"
#include "library/filters/VTStereoParametric.h"
#include "library/generators/VTTestSignalGenerator.h"
#include "signal/SGNoise.h"
#include "signal/SGSchedule.h"

namespace {

// A kind with a batch routine: how to build its instance number k, and how a user would turn
// its controls before block b (the same turn on both sides of a comparison).
struct BatchKind {
    const char* name;
    std::function<std::unique_ptr<SGSignalProcessor>(int k)> make;
    std::function<void(SGSignalProcessor&, int k, int b)> change;
    int blocks = 24;
};

// Instances of one kind, each with its own input blocks; the same k and block give the same
// instance and the same inputs in every set.
struct InstanceSet {
    std::vector<std::unique_ptr<SGSignalProcessor>> pipes;
    std::vector<std::vector<SGSignal>> inputs;

    InstanceSet(const BatchKind& kind, int count) {
        for (int k = 0; k < count; ++k) {
            pipes.push_back(kind.make(k));
            SGSignalProcessor& p = *pipes.back();
            inputs.emplace_back(static_cast<std::size_t>(p.inletCount()));
            for (int i = 0; i < p.inletCount(); ++i)
                // Every third instance leaves its last inlet unconnected.
                if (!(k % 3 == 2 && i == p.inletCount() - 1))
                    p.inlet(i).signal =
                        &inputs[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
        }
    }
    ~InstanceSet() {
        for (auto& p : pipes)
            for (int i = 0; i < p->inletCount(); ++i) p->inlet(i).signal = &SGZeroSignal;
    }

    void prepareBlock(const BatchKind& kind, int b) {
        for (std::size_t k = 0; k < pipes.size(); ++k) {
            SGNoise noise;
            noise.seed = static_cast<std::int32_t>(0x10000 * (k + 1) + 977 * b);
            // A loud block now and then, and silence for a while, as inputs do.
            noise.setRange(b % 5 == 3 ? -4.0 : -0.5, b % 5 == 3 ? 4.0 : 0.5);
            for (SGSignal& in : inputs[k]) {
                if (b >= 6 && b < 9)
                    in.fill(0.0f);
                else
                    noise.fillBlock(in);
            }
            if (kind.change) kind.change(*pipes[k], static_cast<int>(k), b);
        }
    }
};

// Runs count instances block by block through process() one after the other and, on a twin
// set, through the kind's batch routine; every outlet sample must be the same bit pattern.
// Every count the schedule may hand over, so that groups of lanes run full and partly filled.
void expectBatchMatchesProcess(const BatchKind& kind) {
    for (int count = 1; count <= SGSchedule::kMaxBatch; ++count) {
        InstanceSet single(kind, count);
        InstanceSet batched(kind, count);
        std::vector<SGDynSigPipe*> pipes;
        for (auto& p : batched.pipes) pipes.push_back(p.get());
        const SGDynSigPipe::BatchProcess batch = pipes.front()->batchProcess();
        ASSERT_NE(batch, nullptr) << kind.name;
        for (int b = 0; b < kind.blocks; ++b) {
            single.prepareBlock(kind, b);
            batched.prepareBlock(kind, b);
            for (auto& p : single.pipes) p->process();
            batch(pipes.data(), count);
            for (int k = 0; k < count; ++k) {
                SGSignalProcessor& a = *single.pipes[static_cast<std::size_t>(k)];
                SGSignalProcessor& z = *batched.pipes[static_cast<std::size_t>(k)];
                for (int c = 0; c < a.outletCount(); ++c)
                    ASSERT_EQ(std::memcmp(a.outletSignal(c).samples(), z.outletSignal(c).samples(),
                                          SGBlockSize * sizeof(float)),
                              0)
                        << kind.name << ": " << count << " instances, instance " << k << ", outlet "
                        << c << ", block " << b;
            }
        }
    }
}

double toggle(int b, double x, double y) { return b % 2 ? x : y; }

TEST(BatchProcess, TestGeneratorsSideBySideGiveTheirOwnSamples) {
    BatchKind kind;
    kind.name = "TestGen";
    kind.make = [](int k) {
        auto g = std::make_unique<VTTestSignalGenerator>();
        g->noise().seed = 0x12340000 + 0x10000 * k;
        g->amplitude.setValue(0.1 + 0.1 * k);
        g->frequency.setValue(55.0 + 17.0 * k);
        // Instance 5 is noise from the start.
        if (k == 5) g->waveform.setValue(0);
        return g;
    };
    kind.change = [](SGSignalProcessor& p, int k, int b) {
        auto& g = static_cast<VTTestSignalGenerator&>(p);
        // Every gain has settled by block 30, and the lanes hold it; from then on the odd
        // instances glide again beside settled ones.
        if (b == 30) {
            EXPECT_TRUE(SGGainSmoother::isSteady(g.gain().glide(), g.gain().current)) << k;
            if (k % 2) g.amplitude.setValue(0.01 * k);
        }
        if (b % 3 == 2) g.frequency.setValue(toggle(b + k, 20000.0, 10.0 + k));
        // Instance 1 turns to noise for a while, and a frequency set then waits.
        if (k == 1 && b == 8) g.waveform.setValue(0);
        if (k == 1 && b == 14) g.waveform.setValue(VTTestSignalGenerator::kSine);
    };
    kind.blocks = 48;
    expectBatchMatchesProcess(kind);
}

template <class Eq>
void turnEqualiser(Eq& eq, int k, int b) {
    if (b % 3 != 1) return;
    const int t = b / 3 + k;
    eq.hsCutoffFrequency.setValue(toggle(t, 8000.0, 12000.0 + 100.0 * k));
    eq.hsGain.setValue(toggle(t, 6.0, -6.0 - k));
    eq.bp1CenterFrequency.setValue(toggle(t, 900.0, 1100.0));
    eq.bp1Bandwidth.setValue(toggle(t, 200.0, 300.0));
    eq.bp1Gain.setValue(toggle(t, 3.0 + k, -3.0));
    eq.bp2CenterFrequency.setValue(toggle(t, 400.0, 15000.0));
    eq.bp2Bandwidth.setValue(toggle(t, 100.0, 2000.0));
    eq.bp2Gain.setValue(toggle(t, 30.0, -9.0));
    eq.lsCutoffFrequency.setValue(toggle(t, 80.0 + k, 120.0));
    eq.lsGain.setValue(toggle(t, 12.0, -30.0));
}

TEST(BatchProcess, EqualisersSideBySideGiveTheirOwnSamples) {
    // Stereo and mono equalisers share the routine; every fourth instance is mono.
    expectBatchMatchesProcess({"SParaEQ",
                               [](int k) -> std::unique_ptr<SGSignalProcessor> {
                                   std::unique_ptr<VTParametricEqualiser> eq;
                                   if (k % 4 == 3)
                                       eq = std::make_unique<VTMonoParametric>();
                                   else
                                       eq = std::make_unique<VTStereoParametric>();
                                   eq->dither().seed = 0x23450000 + 0x10000 * k;
                                   turnEqualiser(*eq, k, 1);
                                   return eq;
                               },
                               [](SGSignalProcessor& p, int k, int b) {
                                   turnEqualiser(static_cast<VTParametricEqualiser&>(p), k, b);
                               }});
}

TEST(BatchProcess, ReverbsSideBySideGiveTheirOwnSamples) {
    BatchKind kind;
    kind.name = "NastyReverb";
    kind.make = [](int k) {
        auto r = std::make_unique<VTCmixReverb>();
        r->dither().seed = 0x34560000 + 0x10000 * k;
        r->reverbTime.setValue(0.5 + 0.7 * k);
        r->wetDryMix.setValue(0.1 * k);
        return r;
    };
    kind.change = [](SGSignalProcessor& p, int k, int b) {
        auto& r = static_cast<VTCmixReverb&>(p);
        if (b % 5 == 2) r.reverbTime.setValue(toggle(b + k, 0.1, 10.0));
        if (b % 7 == 3) r.wetDryMix.setValue(toggle(b + k, 0.0, 1.0));
        // A reverb that went non-finite starts again from silence, out of step with the others.
        if (k == 2 && b == 10) r.forgetNonFiniteState();
    };
    expectBatchMatchesProcess(kind);
}

// The equaliser as it ran before its channels shared one loop: the dither into both outlets,
// then each channel's DC blocker and sections block by block, in double precision taps.
class ReferenceEqualiser {
public:
    void process(VTParametricEqualiser& eq, SGNoise& dither, const SGSignal* in, SGSignal* out,
                 int channels) {
        for (int c = 0; c < channels; ++c)
            for (std::uint32_t i = 0; i < SGBlockSize; ++i)
                out[c][i] = static_cast<float>(dither.next()) + in[c][i];
        for (int c = 0; c < channels; ++c) {
            Channel& ch = channels_[c];
            float* o = out[c].samples();
            for (std::uint32_t i = 0; i < SGBlockSize; ++i) o[i] = ch.dc.step(o[i]);
            shelf(eq.highShelf(), ch.s[0], o);
            shelf(eq.lowShelf(), ch.s[1], o);
            peak(eq.band1(), ch.s[2], o);
            peak(eq.band2(), ch.s[3], o);
        }
    }

private:
    struct Channel {
        SGDCBlocker dc;
        float s[4][4] = {};  // x1, x2, y1, y2 of each section
    };
    template <class Section, class Step>
    static void run(const Section& k, float (&s)[4], float* o, Step step) {
        for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
            const float x = o[i];
            const auto y = static_cast<float>(step(k, x, s));
            s[1] = s[0];
            s[0] = x;
            s[3] = s[2];
            s[2] = y;
            o[i] = y;
        }
    }
    static void shelf(const VTShelfSection& k, float (&s)[4], float* o) {
        run(k, s, o, [](const VTShelfSection& k, float x, float(&s)[4]) {
            return k.b0 * x + k.b1 * s[0] + k.b2 * s[1] - k.a1 * s[2] - k.a2 * s[3];
        });
    }
    static void peak(const VTPeakSection& k, float (&s)[4], float* o) {
        run(k, s, o, [](const VTPeakSection& k, float x, float(&s)[4]) {
            return k.b0 * x + k.b1 * (s[0] - s[2]) + k.b2 * s[1] - k.a * s[3];
        });
    }
    Channel channels_[2];
};

TEST(BatchProcess, TheEqualisersOneLoopGivesWhatItsStagesGaveOneAfterAnother) {
    VTStereoParametric eq;
    eq.dither().seed = 0x31410000;
    SGNoise dither = eq.dither();
    ReferenceEqualiser reference;
    SGSignal in[2];
    SGSignal expected[2];
    eq.inlet(0).signal = &in[0];
    eq.inlet(1).signal = &in[1];
    SGNoise source;
    source.setRange(-0.8, 0.8);
    for (int b = 0; b < 40; ++b) {
        turnEqualiser(eq, 0, b);
        for (SGSignal& s : in) source.fillBlock(s);
        eq.process();
        reference.process(eq, dither, in, expected, 2);
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(std::memcmp(eq.outletSignal(c).samples(), expected[c].samples(),
                                  SGBlockSize * sizeof(float)),
                      0)
                << "channel " << c << ", block " << b;
    }
    eq.inlet(0).signal = &SGZeroSignal;
    eq.inlet(1).signal = &SGZeroSignal;
}

}  // namespace
