// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/sequencers/VTLoopPlayer.h"

#include <cmath>

#include "wave/VTSharedSoundFilePaths.h"
#include "params/SGPropertyUnits.h"
#include "sgopt/SGOpt.h"
#include "signal/SGClockTicks.h"

namespace {

// Brings a 16-bit sample into [-1, 1).
constexpr float kScale = 1.0f / 32768.0f;
// The phase counts in 6-tick units, a sixteenth of this bar.
constexpr std::int64_t kTicksPerBar = 96;

// x brought into [0, length).
double wrapInto(double x, double length) {
    // Values already in range skip fmod. Adding length back to a tiny negative remainder can round
    // to exactly length, which the last test turns into 0.
    if (x >= length || x < 0.0) {
        x = std::fmod(x, length);
        if (x < 0.0) x += length;
        if (!(x < length)) x = 0.0;
    }
    return x;
}

}  // namespace

VTLoopPlayer::VTLoopPlayer() : SGSignalProcessor(0, 2) {}

VTLoopPlayer::~VTLoopPlayer() = default;

SGPropertyTable& VTLoopPlayer::propertyTable() {
    return table_.describe<VTLoopPlayer>([this](auto& add) {
        const SGPropertyUnits* none = SGAbstractUnits::instance();
        add(table_, file, "File", none, 0.0, 0.0);
        add(table_, barCount, "BarCount", none, 0.0, 0.0);
        add(table_, stretch, "Stretch", none, 0.0, 0.0);
        add(table_, phase, "Phase", none, 0.0, 0.0);
        add(table_, mute, "Mute", none, 0.0, 0.0);
    });
}

// Returns the loop's frame count, or 0 when the file gives no sound.
std::uint32_t VTLoopPlayer::loadLoop(VTSample16& sample, const char* stored) {
    if (!sample.load(resolveSharedSoundFileName(stored))) return 0;
    const std::uint32_t count = sample.frames();
    if (count == 0) return 0;
    // Two guard samples repeat the first two, so the interpolation after the last frame leads
    // back into the loop start.
    std::int16_t* d = sample.data();
    const std::uint32_t used = count * sample.channels();
    // play() reads one frame past p. At the last frame, that read lands here: d[used] for mono, or
    // d[used] and d[used + 1] for stereo. Both slots lie inside the guard samples. With a
    // one-frame mono file, 1 % used picks d[0].
    d[used] = d[0];
    d[used + 1] = d[1 % used];
    return count;
}

void VTLoopPlayer::loadLoopSound(LoopSound& sound, const char* stored) {
    sound.count = loadLoop(sound.sample, stored);
}

void VTLoopPlayer::play(double h, double loopLength, double rate) {
    // h is the place of the block start within the loop, in samples. The file position runs on
    // from it; at the loop end it starts again from the loop start, within the block as well.
    const double loopEnd = loopLength * rate;
    // Positions are in file frames. loopEnd is the loop length in file frames.
    double position = h * rate;
    // A loop longer than the file plays silence from the file's end to the loop end.
    const double count = count_;
    const auto n = static_cast<std::int32_t>(count_);
    const std::int16_t* d = sample_.data();
    const bool stereo = sample_.isStereo();
    float* l = outletSignal(0).samples();
    float* r = outletSignal(1).samples();
    for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
        if (position < count) {
            // Position is rounded to float, whose steps near 661500 are 1/16. p can therefore land
            // on n, and the loops below wrap it back.
            std::int32_t p = SGTruncate(static_cast<float>(position));
            const auto f = static_cast<float>(position - p);
            while (p >= n) p -= n;
            while (p < 0) p += n;
            if (stereo) {
                const float a = d[2 * p], b = d[2 * p + 2], c = d[2 * p + 1], e = d[2 * p + 3];
                l[i] = (a + (b - a) * f) * kScale;
                r[i] = (c + (e - c) * f) * kScale;
            } else {
                const float a = d[p], b = d[p + 1];
                l[i] = r[i] = (a + (b - a) * f) * kScale;
            }
        } else {
            l[i] = r[i] = 0.0f;
        }
        position = position + rate;
        // Wraps within the block, so the loop restarts mid-block.
        if (position >= loopEnd) position -= loopEnd;
    }
    position_ = position;
}

void VTLoopPlayer::process() {
    // The first callback loads on this thread. The second takes in a sound read elsewhere by
    // swapping buffers, with no allocation here.
    load_.update(
        file.testAndClearChanged(), [this] {
            const SGCStringProperty::Reading name(file);
            count_ = loadLoop(sample_, name.text());
        },
        [this](LoopSound& sound) {
            sample_.swap(sound.sample);
            count_ = sound.count;
        });
    const SGDynSigContext* ctx = context();
    const double pos = ctx != nullptr ? ctx->clockPosition() : 0.0;
    const double spt = ctx != nullptr ? ctx->samplesPerTick() : 0.0;
    // The bound stays under 2^53, so ceil and the int64 conversion below are exact.
    const bool clockUsable =
        std::isfinite(pos) && std::fabs(pos) < 9.0e15 && spt > 0.0 && std::isfinite(spt);
    // t is the first whole tick at or after pos, and e is its offset in samples. For example, pos
    // 10.25 with spt 100 gives t 11 and e 75.
    const double t = clockUsable ? std::ceil(pos) : 0.0;
    const double e = (t - pos) * spt;
    const auto tick = static_cast<std::int64_t>(t);

    // A change of "Mute" waits for a bar line at the first tick of a block.
    if (clockUsable && mute.isChanged() && e < SGBlockSize &&
        sgTickInPattern(tick, kTicksPerBar) == 0) {
        playing_ = !mute.value();
        mute.clearChanged();
    }

    const bool running = ctx != nullptr && ctx->isClockRunning() && clockUsable;
    if (count_ == 0 || !running || !playing_) {
        outletSignal(0).fill(0.0f);
        outletSignal(1).fill(0.0f);
        return;
    }
    // A count of zero or less plays a one-bar loop.
    const std::int32_t bars = barCount.value() > 0 ? barCount.value() : 1;
    const std::int64_t loopTicks = kTicksPerBar * bars;
    const double loopLength = spt * static_cast<double>(loopTicks);
    // The block start lies e samples before the tick. For example, a tick at place 8 in the loop
    // with spt 100 and e 75 gives h = 725.
    double h =
        static_cast<double>(sgTickInPattern(tick, loopTicks)) * spt - e + phase.value() * spt * 6.0;
    h = wrapInto(h, loopLength);
    // Stretching fits the whole file into the loop: 88200 frames over 96000 samples gives 0.91875.
    // Otherwise the file plays at its own rate, so it is cut or padded with silence.
    rate_ = stretch.value() ? count_ / loopLength : sample_.rateFactor();
    play(h, loopLength, rate_);
}
