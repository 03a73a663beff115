// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/granulators/VTBubbleBlower.h"

#include <algorithm>
#include <cmath>

#include "library/granulators/VTGrainPanCurve.h"
#include "library/granulators/VTGrainQuantizer.h"
#include "params/SGPropertyUnits.h"
#include "signal/SGRoundToFloat.h"
#include "wave/VTSharedSoundFilePaths.h"

namespace {

constexpr double kSR = SGSampleRate;
// Density counts grains per second: normalisation multiplies it by a duration in seconds, and the
// onset gap divides by it before scaling to samples.
constexpr double kMinDensity = 0.1;
constexpr double kMaxDensity = 2000.0;

// Density as the stream uses it: within its range, so that the onset arithmetic stays finite
// and the stream always moves on.
double usableDensity(double d) {
    // Written as a negated comparison so that NaN also fails and becomes the minimum.
    if (!(d >= kMinDensity)) return kMinDensity;
    return d > kMaxDensity ? kMaxDensity : d;
}

}  // namespace

VTBubbleBlower::VTBubbleBlower() : VTGranularProcessor(0, 2) {
    for (SGNoise* g : {&gen_.amplitude, &gen_.pan, &gen_.pitch, &gen_.inskip, &gen_.onset,
                       &gen_.duration, &gen_.attDec, &gen_.skew})
        g->seedFromClock();
    // Onset draws lie strictly between 0 and 1, so their logarithm is finite.
    gen_.onset.offset = 9.999999747378752e-06;
    gen_.onset.scale = 0.9999900000002526;
    (void)VTGrainPanCurve();
}

SGPropertyTable& VTBubbleBlower::propertyTable() {
    return table_.describe<VTBubbleBlower>([this](auto& add) {
        const SGPropertyUnits* none = SGAbstractUnits::instance();
        add(table_, file, "File", none, 0.0, 0.0);
        addLevelProperties(add);
        add(table_, inskip, "Inskip", SGTimeMillisecondsUnits::instance(), 0.0, 15000.0);
        addPitchProperty(add);
        // The same bounds that usableDensity applies, so values set from outside this range are
        // clamped the same way.
        add(table_, density, "Density", none, 0.1, 2000.0);
        addShapeProperties(add);
    });
}

VTBubbleBlower::~VTBubbleBlower() = default;

std::int32_t VTBubbleBlower::playableOf(const VTSample16& sample) {
    const auto frames = static_cast<std::int32_t>(sample.frames());
    // For example, a 3-frame sample gives 1 playable frame. Two or fewer give 0, and
    // VTBubbleGrain::render then writes silence.
    return frames > 2 ? frames - 2 : 0;
}

void VTBubbleBlower::loadFile() {
    // Grains hold pointers into the sample: they go before it is replaced.
    voices_.releaseAll();
    nextOnset_ = 0;
    // Cleared before the load, so if the file cannot be read, grains started later see no frames
    // and stay silent.
    playable_ = 0;
    const SGCStringProperty::Reading name(file);
    if (!sample_.load(resolveSharedSoundFileName(name.text()))) return;
    playable_ = playableOf(sample_);
}

void VTBubbleBlower::loadGrainSound(GrainSound& sound, const char* stored) {
    // On failure, playable keeps its default of 0.
    if (sound.sample.load(resolveSharedSoundFileName(stored)))
        sound.playable = playableOf(sound.sample);
}

void VTBubbleBlower::installSound(GrainSound& sound) {
    // Same order as in loadFile: grains let go of the old sample before the swap.
    voices_.releaseAll();
    nextOnset_ = 0;
    sample_.swap(sound.sample);
    playable_ = sound.playable;
}

float VTBubbleBlower::normalisation() const {
    const double meanAttDec = gen_.attDec.mean();
    const double meanDur = gen_.duration.mean() * 0.001;
    const double overlap = usableDensity(density.value()) * meanDur;
    // For example, density 10 with a mean duration of 400 ms gives overlap 4 and factor 0.5. With
    // a mean attDec of 0 the result is 1.0.
    const double factor = overlap < 1.0 ? 1.0 : 1.0 / std::sqrt(overlap);
    return static_cast<float>(factor * (2.0 - meanAttDec));
}

void VTBubbleBlower::takeRangeChanges() {
    // A generator is touched only when its property changed. The onset generator is never taken
    // here; density is applied when scheduling.
    auto take = [](SGRangeProperty& p, SGNoise& g) {
        if (!p.testAndClearChanged()) return;
        const SGFloatRange r = p.value();
        g.setRange(r.low, r.high);
    };
    take(amplitude, gen_.amplitude);
    take(panning, gen_.pan);
    take(pitchScaler, gen_.pitch);
    take(inskip, gen_.inskip);
    take(grainDuration, gen_.duration);
    take(attDecRatio, gen_.attDec);
    take(grainSkew, gen_.skew);
}

bool VTBubbleBlower::renderGrain(VTBubbleGrain& g) {
    return g.render(scratchL_, scratchR_, outletSignal(0), outletSignal(1));
}

void VTBubbleBlower::startGrain(std::uint32_t w, float norm) {
    VTBubbleGrain* g = voices_.allocate();
    if (g == nullptr) return;
    const double pan = gen_.pan.next();
    const double skew = gen_.skew.next();
    const double attDec = gen_.attDec.next();
    const double amp = gen_.amplitude.next();
    const double durationMs = gen_.duration.next();
    const double pitch = gen_.pitch.next();
    const double inskipMs = gen_.inskip.next();

    const double rateFactor = sample_.rateFactor();
    g->data = sample_.data();
    g->frames = playable_;
    g->stereo = sample_.isStereo();
    g->rate = sgRoundToFloat(pitch) * rateFactor;
    // The inskip in output samples, then scaled by the sample's rate factor to give file frames.
    g->position = rateFactor * sgRoundToFloat(inskipMs * 0.001 * kSR);
    g->onset = static_cast<std::int32_t>(w);
    const auto D = static_cast<float>(durationMs * 0.001 * kSR);
    g->setEnvelope(D, attDec, skew);

    const SGTableFunction& curve = VTGrainPanCurve();
    const auto n = static_cast<float>(amp * norm);
    // Halved because the grain's envelope peaks at 2 and its sustain doubles the gains, so the
    // peak gain is curve × amp × norm.
    g->leftGain = curve.lookup(pan) * n * 0.5f;
    g->rightGain = n * 0.5f * curve.lookup(1.0 - pan);

    // A half turn over the attack. Starting from (0, -1), after attack steps y reaches 1; with
    // attack 4 each step is about π/4.
    const float u = 3.1415925f / static_cast<float>(g->attack);
    g->sinU = static_cast<float>(std::sin(static_cast<double>(u)));
    g->cosU = static_cast<float>(std::cos(static_cast<double>(u)));
    g->x = 0.0f;
    g->y = -1.0f;
    g->state = VTBubbleGrain::Attack;
    // Rendered at once, so a grain with onset w inside this block sounds from w. A grain that ends
    // within this block is handed back straight away.
    if (!renderGrain(*g)) voices_.release();
}

void VTBubbleBlower::scheduleGrains() {
    const float norm = normalisation();
    VTGrainQuantizer quantizer;
    quantizer.setUp(context(), quantizeAmount.value(), quantizeClocks.value());
    const double dens = usableDensity(density.value());
    // Caps the pending gap at 2/density seconds, so raising the density pulls a far-off onset in.
    // At density 10 the cap is 0.2 s.
    const double longest = std::trunc(2.0 / dens * kSR);
    if (nextOnset_ > longest) nextOnset_ = static_cast<std::uint32_t>(longest);
    const std::int32_t limit = std::clamp(maxGrains.value(), 1, kGrainCount);
    while (nextOnset_ < SGBlockSize) {
        // At the grain limit, the onset still moves on, so grains are skipped rather than delayed.
        if (voices_.activeCount() < limit) startGrain(quantizer.pull(nextOnset_), norm);
        // An exponential gap with a mean of 1/density seconds gives a random stream of onsets.
        const double next = std::trunc(-std::log(gen_.onset.next()) / dens * kSR + nextOnset_);
        // The longest gap the onset generator can give is well inside the 32-bit range.
        nextOnset_ = static_cast<std::uint32_t>(next);
    }
    // The part that runs past the end of the block carries into the next one.
    nextOnset_ -= SGBlockSize;
}

void VTBubbleBlower::process() {
    // A load is handled before rendering, so no grain reads a sample that is swapped mid-block.
    load_.update(
        file.testAndClearChanged(), [this] { loadFile(); },
        [this](GrainSound& sound) { installSound(sound); });
    takeRangeChanges();
    // Both outlets start at zero because grains add into them.
    outletSignal(0).fill(0.0f);
    outletSignal(1).fill(0.0f);
    voices_.forEachActive([this](VTBubbleGrain& g) { return renderGrain(g); });
    // Scheduled after the running grains are rendered, so a new grain renders its first block only
    // once.
    scheduleGrains();
}
