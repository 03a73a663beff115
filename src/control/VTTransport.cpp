// SPDX-License-Identifier: GPL-3.0-or-later
#include "control/VTTransport.h"

#include "signal/SGDynSigContext.h"
#include "signal/SGTempo.h"

// The tempo is not stored: it is worked out again from the context's samples per tick on each
// call.
double VTTransport::tempo() const { return sgTempoFromSamplesPerTick(context_.samplesPerTick()); }

bool VTTransport::setTempo(double bpm) {
    if (!sgIsUsableTempo(bpm)) return false;
    // The derived value is checked as well, so the context never receives a samples-per-tick value
    // that is zero, negative, NaN or infinite, whatever the conversion gives.
    const double spt = sgSamplesPerTickFromTempo(bpm);
    if (!(spt > 0.0) || !std::isfinite(spt)) return false;
    context_.setSamplesPerTick(spt);
    return true;
}

double VTTransport::samplesPerTick() const { return context_.samplesPerTick(); }

void VTTransport::play() { context_.startClock(); }

void VTTransport::playFromStart() {
    // The position is reset before the clock starts, so playback begins at tick 0 and not at the
    // old position.
    context_.setClockPosition(0.0);
    context_.startClock();
}

void VTTransport::stop() { context_.stopClock(); }

bool VTTransport::isPlaying() const { return context_.isClockRunning(); }

void VTTransport::goToStart() {
    context_.stopClock();
    context_.setClockPosition(0.0);
}

double VTTransport::position() const { return context_.clockPosition(); }

void VTTransport::setPosition(double ticks) {
    // A non-finite position is ignored and leaves the clock where it was.
    if (std::isfinite(ticks)) context_.setClockPosition(ticks);
}

// The result is the new playing state; the caller starts real-time audio only on true.
bool VTTransport::togglePlay() {
    if (isPlaying()) {
        stop();
        return false;
    }
    play();
    return true;
}

bool VTTransport::togglePlayFromStart() {
    if (isPlaying()) {
        stop();
        return false;
    }
    playFromStart();
    return true;
}

void VTTransport::resetForNewDocument() {
    stop();
    context_.setClockPosition(0.0);
    setTempo(kDefaultTempo);
}

std::string VTTransport::timecodeText(double ticks) {
    // A non-finite position is shown as tick 0.
    if (!std::isfinite(ticks)) ticks = 0.0;
    return std::to_string(sgBarNumber(ticks)) + " \u00B7 " + std::to_string(sgBeatInBar(ticks));
}
