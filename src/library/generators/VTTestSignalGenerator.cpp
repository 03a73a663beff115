// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/generators/VTTestSignalGenerator.h"

#include <cmath>

#include "params/SGPropertyUnits.h"

namespace {

// The phase step of one sample at the given frequency, in single precision.
float phaseStep(double hertz) { return static_cast<float>(hertz * 6.283185 / SGSampleRate); }

}  // namespace

VTTestSignalGenerator::VTTestSignalGenerator() : SGSignalProcessor(0, 1) {
    setFrequency(440.0);
    noise_.seedFromClock();
    noise_.setRange(-1.0, 1.0);
}

SGPropertyTable& VTTestSignalGenerator::propertyTable() {
    return table_.describe<VTTestSignalGenerator>([this](auto& add) {
        add(table_, amplitude, "Amplitude", SGGainUnits::instance(), 0.0, 1.0);
        add(table_, frequency, "Frequency", SGFrequencyUnits::instance(), 10.0, 20000.0);
        add(table_, waveform, "Waveform", SGAbstractUnits::instance(), 0.0, 0.0);
    });
}

void VTTestSignalGenerator::setFrequency(double hertz) {
    float w = phaseStep(hertz);
    sinStep_ = static_cast<float>(std::sin(static_cast<double>(w)));
    cosStep_ = static_cast<float>(std::cos(static_cast<double>(w)));
}

bool VTTestSignalGenerator::beginBlock() {
    const bool sine = waveform.value() == kSine;
    // Consumed only while the sine runs: a frequency set during noise takes effect when the
    // sine comes back.
    if (sine && frequency.testAndClearChanged()) setFrequency(frequency.value());
    if (amplitude.testAndClearChanged()) gain_.setTarget(amplitude.value());
    return sine;
}

void VTTestSignalGenerator::renderSine(SGSignal& out) {
    // A rotating phasor: each sample turns (x, y) by the step, so a new frequency takes over
    // without a phase jump. It is never renormalised. The gain glides in the same loop, or
    // holds, once it has settled.
    const double s = sinStep_;
    const double c = cosStep_;
    const SGGainSmoother::Glide<float> glide = gain_.glide();
    float x = x_;
    float y = y_;
    float g = gain_.current;
    float* d = out.samples();
    if (SGGainSmoother::isSteady(glide, g)) {
        for (std::uint32_t i = 0; i < SGBlockSize; ++i) d[i] = g * turnPhasor(s, c, x, y);
    } else {
        for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
            const float v = turnPhasor(s, c, x, y);
            g = glide.next(g);
            d[i] = g * v;
        }
    }
    x_ = x;
    y_ = y;
    gain_.finishBlock(g);
}

void VTTestSignalGenerator::renderNoise(SGSignal& out) {
    noise_.fillBlock(out);
    gain_.applyTo(out, out);
}

void VTTestSignalGenerator::process() {
    SGSignal& out = outletSignal(0);
    if (beginBlock())
        renderSine(out);
    else
        renderNoise(out);
}

namespace {

// Four sines, one per lane; a lane without a generator writes to a scratch block.
struct SineLanes {
    SGLaneD s, c;
    SGLaneF x, y, g;
    SGGainSmoother::Glide<SGLaneF> glide;
    float* out[SGLaneCount];
};

// Each sample of a sine depends on the one before, through a chain of conversions, products
// and sums many cycles long. Several groups of four in one loop keep the processor busy while
// each chain waits. Sixteen sines a call measured fastest.
constexpr int kSineGroups = 4;

// Groups of sines through one block, four samples at a time, each lane's four samples stored
// together. With Glides, every lane's gain takes its step each sample: a lane whose gain holds
// steps to the same value, so its samples are those of the steady loop. Audio thread.
template <int Groups, bool Glides>
[[gnu::always_inline]] inline void renderGroups(SineLanes* lanes) {
    SGLaneD s[Groups], c[Groups];
    SGLaneF x[Groups], y[Groups], g[Groups];
    SGGainSmoother::Glide<SGLaneF> glide[Groups];
    for (int k = 0; k < Groups; ++k) {
        s[k] = lanes[k].s;
        c[k] = lanes[k].c;
        x[k] = lanes[k].x;
        y[k] = lanes[k].y;
        g[k] = lanes[k].g;
        glide[k] = lanes[k].glide;
    }
    for (std::uint32_t i = 0; i < SGBlockSize; i += SGLaneCount) {
        SGLaneF v[Groups][SGLaneCount];
        for (int j = 0; j < SGLaneCount; ++j) {
            for (int k = 0; k < Groups; ++k) {
                const SGLaneF p = VTTestSignalGenerator::turnPhasor(s[k], c[k], x[k], y[k]);
                if constexpr (Glides) g[k] = glide[k].next(g[k]);
                v[k][j] = g[k] * p;
            }
        }
        for (int k = 0; k < Groups; ++k) sgStoreLanes(v[k], lanes[k].out, i);
    }
    for (int k = 0; k < Groups; ++k) {
        lanes[k].x = x[k];
        lanes[k].y = y[k];
        lanes[k].g = g[k];
    }
}

// Inlined, as renderGroups is, so that each build of renderSineLanes has its own copy.
template <int Groups>
[[gnu::always_inline]] inline void renderGroupsOf(SineLanes* lanes, bool steady) {
    if (steady)
        renderGroups<Groups, false>(lanes);
    else
        renderGroups<Groups, true>(lanes);
}

// One to kSineGroups groups; audio thread.
SG_LANE_ROUTINE void renderSineLanes(SineLanes* lanes, int groups, bool steady) {
    static_assert(kSineGroups == 4);
    switch (groups) {
        case 1: renderGroupsOf<1>(lanes, steady); break;
        case 2: renderGroupsOf<2>(lanes, steady); break;
        case 3: renderGroupsOf<3>(lanes, steady); break;
        default: renderGroupsOf<4>(lanes, steady); break;
    }
}

}  // namespace

void VTTestSignalGenerator::processBatch(SGDynSigPipe* const* pipes, int count) {
    constexpr int kMost = kSineGroups * SGLaneCount;
    VTTestSignalGenerator* sines[kMost];
    int n = 0;
    SGSignal scratch;
    const auto runLanes = [&] {
        SineLanes lanes[kSineGroups];
        const int groups = (n + SGLaneCount - 1) / SGLaneCount;
        bool steady = true;
        for (int k = 0; k < groups * SGLaneCount; ++k) {
            // Empty lanes repeat the first generator and write to the scratch block.
            VTTestSignalGenerator* gen = sines[k < n ? k : 0];
            SineLanes& l = lanes[k / SGLaneCount];
            const int lane = k % SGLaneCount;
            l.s[lane] = gen->sinStep_;
            l.c[lane] = gen->cosStep_;
            l.x[lane] = gen->x_;
            l.y[lane] = gen->y_;
            l.g[lane] = gen->gain_.current;
            const SGGainSmoother::Glide<float> glide = gen->gain_.glide();
            l.glide.drive[lane] = glide.drive;
            l.glide.pole[lane] = glide.pole;
            steady = steady && SGGainSmoother::isSteady(glide, gen->gain_.current);
            l.out[lane] = k < n ? gen->outletSignal(0).samples() : scratch.samples();
        }
        renderSineLanes(lanes, groups, steady);
        for (int k = 0; k < n; ++k) {
            const SineLanes& l = lanes[k / SGLaneCount];
            const int lane = k % SGLaneCount;
            sines[k]->x_ = l.x[lane];
            sines[k]->y_ = l.y[lane];
            sines[k]->gain_.finishBlock(l.g[lane]);
        }
        n = 0;
    };
    for (int p = 0; p < count; ++p) {
        auto* gen = static_cast<VTTestSignalGenerator*>(pipes[p]);
        if (!gen->beginBlock()) {
            gen->renderNoise(gen->outletSignal(0));
            continue;
        }
        sines[n++] = gen;
        if (n == kMost) runLanes();
    }
    if (n > 0) runLanes();
}
