// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/effects/VTSSpat.h"

#include <cmath>

#include "params/SGPropertyUnits.h"

namespace {

// Blocks per second; the phase, the smoother and the gains move once per process() call.
constexpr double kBlockRate = SGSampleRate / SGBlockSize;
// Farther than any place the path can take the source in a sensible space: a source thrown far
// out by a degenerate geometry comes back within a few blocks instead of holding the smoother.
constexpr float kFarthest = 10000.0f;

}  // namespace

// Stepped once a block, the smoother runs at the block rate, starting from distance 1.
VTSSpat::VTSSpat() : SGSignalProcessor(1, 3) {
    panTable_.fillPanCurve();
    smoother_.sampleRate = static_cast<float>(kBlockRate);
    smoother_.setPole(SGGainSmoother::poleForCutoff(5.0, smoother_.sampleRate));
    smoother_.current = 1.0f;
    smoother_.target = 1.0f;
    path_.parse(kDefaultPath);
}

SGPropertyTable& VTSSpat::propertyTable() {
    return table_.describe<VTSSpat>([this](auto& add) {
        const SGPropertyUnits* none = SGAbstractUnits::instance();
        add(table_, pathSegments, "PathSegments", none, 0.0, 0.0);
        add(table_, pathOriginX, "PathOriginX", none, 0.0, 0.0);
        add(table_, pathOriginY, "PathOriginY", none, 0.0, 0.0);
        add(table_, pathRotation, "PathRotation", none, 0.0, 0.0);
        add(table_, pathScale, "PathScale", none, 0.0, 0.0);
        add(table_, trajectoryRate, "TrajectoryRate", none, -3.0, 3.0);
        add(table_, spaceScale, "SpaceScale", none, 1.0, 20.0);
        add(table_, dopplerAmount, "DopplerAmount", none, 0.0, 2.0);
        add(table_, amplitudeAmount, "AmplitudeAmount", none, 0.0, 1.0);
        add(table_, speakerSeparation, "SpeakerSeparation", none, 1.0, 10.0);
        add(table_, reverbAmount, "ReverbAmount", none, 0.5, 2.0);
    });
}

// Phase 0 ... 1 is one trip round the path: rate 0.5 over 3 points gives one trip every 6 seconds.
void VTSSpat::setRate() {
    const double n = path_.controlPointCount();
    const double rate = trajectoryRate.value();
    const auto c = static_cast<float>(rate / n);
    float inc = static_cast<float>(c / kBlockRate);
    // More than a whole trip per block means nothing; backwards as forwards.
    if (inc > 0.99f) inc = 0.99f;
    if (inc < -0.99f) inc = -0.99f;
    increment_ = inc;
    // A one-pole low-pass coefficient for a cutoff of 5 × points × rate Hz; a backward rate gives
    // the same pole.
    const double w = 2.0 * 3.1415926 * (5.0 * n * rate) / kBlockRate;
    const double c2 = 2.0 - std::cos(w);
    smoother_.setPole(static_cast<float>(c2 - std::sqrt(c2 * c2 - 1.0)));
}

void VTSSpat::readTap(SGVInterp& tap, float r, float k, SGSignal& out) {
    const double e = r * k * 0.0029239766081871343;
    tap.setTarget(e, static_cast<std::int32_t>(SGBlockSize));
    const float f = 1.0f / static_cast<float>(SGSampleRate);
    // g falls from one block's length by one sample per step and adds to the glided delay, so
    // earlier samples of the block read farther back.
    float g = static_cast<float>(SGBlockSize) * f;
    float* o = out.samples();
    for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
        const double d = tap.next();
        o[i] = line_.readAt(d + g);
        g = g - f;
    }
}

void VTSSpat::process() {
    if (trajectoryRate.testAndClearChanged()) setRate();
    if (pathSegments.testAndClearChanged()) {
        // A text that is not a path leaves the path the source is on.
        const SGCStringProperty::Reading text(pathSegments);
        path_.parse(text.text());
        // A new path restarts at its start; its point count sets both the length and the rate.
        start_ = 0.0f;
        length_ = static_cast<float>(path_.controlPointCount());
        setRate();
    }
    path_.setOffset(static_cast<float>(pathOriginX.value()),
                    static_cast<float>(pathOriginY.value()));
    path_.setRotation(pathRotation.value());
    path_.setScale(pathScale.value());
    line_.write(inletSignal(0));

    // With the increment under 1 in size, one wrap keeps the phase within 0 ... 1 in either
    // direction.
    const float pos = phase_ * length_ + start_;
    phase_ = phase_ + increment_;
    if (phase_ > 1.0f) phase_ = phase_ - 1.0f;
    if (phase_ < 0.0f) phase_ = phase_ + 1.0f;
    float x, y;
    path_.evaluate(pos, x, y);
    x_ = x;
    y_ = y;

    const float space = static_cast<float>(spaceScale.value());
    const float h = static_cast<float>(speakerSeparation.value()) * 0.5f;
    // With half-separation 0.5, a source at x 0.6, y 0 is heard at 0.5 / 1.5 × 0.6 = 0.2.
    float p = h / (h + (y + 1.0f)) * x;
    // A source on the line through both speakers' mirror point has no lateral place; it is
    // heard straight ahead.
    if (!std::isfinite(p)) p = 0.0f;
    // Distance from (p, -1) on the bottom edge; not-a-number counts as the farthest.
    float r = std::sqrt((x - p) * (x - p) + (y + 1.0f) * (y + 1.0f)) * space;
    if (!(r <= kFarthest)) r = kFarthest;

    smoother_.target = r;
    smoother_.current = smoother_.inputGain * smoother_.target + smoother_.pole * smoother_.current;
    const float s = smoother_.current;

    SGSignal& send = outletSignal(2);
    // A k of zero sets the send's delay target to zero.
    readTap(reverbDelay_, 3.0f * space, 0.0f, send);
    // A higher source raises the send: y 0 with amount 1 gives l 1.5 and a gain of 1 / 3.25, about
    // 0.31.
    const float l = (2.5f - (y + 1.0f)) * static_cast<float>(reverbAmount.value());
    send.scale(1.0f / (l * l + 1.0f));

    const float m = s * static_cast<float>(amplitudeAmount.value()) * 2.0f;
    // At smoothed distance 0.5 and amount 1, m is 1 and the gain halves; amount 0 leaves it at 1.
    const float a = 1.0f / (m * m + 1.0f);
    // The right gain reads the pan curve mirrored, so a centred source gets equal gains.
    const float o = (p + 1.0f) * 0.5f;
    leftGain_.setTarget(pan_.lookup(o) * a, static_cast<std::int32_t>(SGBlockSize));
    rightGain_.setTarget(pan_.lookup(1.0f - o) * a, static_cast<std::int32_t>(SGBlockSize));

    SGSignal& left = outletSignal(0);
    SGSignal& right = outletSignal(1);
    readTap(directDelay_, s, static_cast<float>(dopplerAmount.value()) * 40.0f, left);
    float* lo = left.samples();
    float* ro = right.samples();
    for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
        // The right sample uses the unscaled direct signal before the left one is overwritten in
        // place.
        ro[i] = static_cast<float>(rightGain_.next() * lo[i]);
        lo[i] = static_cast<float>(leftGain_.next() * lo[i]);
    }
}
