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
    static SGStaticPropertyTable::ClassInfo info;
    info.buildOnce([this](auto& add) {
        add(table_, amplitude, "Amplitude", SGGainUnits::instance(), 0.0, 1.0);
        add(table_, frequency, "Frequency", SGFrequencyUnits::instance(), 10.0, 20000.0);
        add(table_, waveform, "Waveform", SGAbstractUnits::instance(), 0.0, 0.0);
    });
    return table_.bind(info);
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
    bool steady;  // every lane's gain holds
    float* out[SGLaneCount];
};

// Audio thread.
SG_LANE_ROUTINE void renderSineLanes(SineLanes& l) {
    SGLaneF x = l.x;
    SGLaneF y = l.y;
    SGLaneF g = l.g;
    const SGLaneD s = l.s;
    const SGLaneD c = l.c;
    const SGGainSmoother::Glide<SGLaneF> glide = l.glide;
    float* o0 = l.out[0];
    float* o1 = l.out[1];
    float* o2 = l.out[2];
    float* o3 = l.out[3];
    const auto store = [&](std::uint32_t i, SGLaneF v) {
        o0[i] = v[0];
        o1[i] = v[1];
        o2[i] = v[2];
        o3[i] = v[3];
    };
    if (l.steady) {
        for (std::uint32_t i = 0; i < SGBlockSize; ++i)
            store(i, g * VTTestSignalGenerator::turnPhasor(s, c, x, y));
    } else {
        for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
            const SGLaneF v = VTTestSignalGenerator::turnPhasor(s, c, x, y);
            g = glide.next(g);
            store(i, g * v);
        }
    }
    l.x = x;
    l.y = y;
    l.g = g;
}

}  // namespace

void VTTestSignalGenerator::processBatch(SGDynSigPipe* const* pipes, int count) {
    VTTestSignalGenerator* sines[SGLaneCount];
    int n = 0;
    SGSignal scratch;
    const auto runLanes = [&] {
        SineLanes l{};
        l.steady = true;
        for (int k = 0; k < SGLaneCount; ++k) {
            // Empty lanes repeat the first generator and write to the scratch block.
            VTTestSignalGenerator* gen = sines[k < n ? k : 0];
            l.s[k] = gen->sinStep_;
            l.c[k] = gen->cosStep_;
            l.x[k] = gen->x_;
            l.y[k] = gen->y_;
            l.g[k] = gen->gain_.current;
            const SGGainSmoother::Glide<float> glide = gen->gain_.glide();
            l.glide.drive[k] = glide.drive;
            l.glide.pole[k] = glide.pole;
            l.steady = l.steady && SGGainSmoother::isSteady(glide, gen->gain_.current);
            l.out[k] = k < n ? gen->outletSignal(0).samples() : scratch.samples();
        }
        renderSineLanes(l);
        for (int k = 0; k < n; ++k) {
            sines[k]->x_ = l.x[k];
            sines[k]->y_ = l.y[k];
            sines[k]->gain_.finishBlock(l.g[k]);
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
        if (n == SGLaneCount) runLanes();
    }
    if (n > 0) runLanes();
}
