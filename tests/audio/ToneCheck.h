// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audio/KDWaveProcessor.h"

namespace vantrel::test {

// Plays a sine on channels 0 and 1 of output slot 0, phase-continuous across buffers.
class ToneProcessor : public KDWaveProcessor {
public:
    ToneProcessor(double frequency, double amplitude)
        : step_(frequency / 44100.0), amplitude_(amplitude) {}
    void OnProcess(KDWaveStream&, const std::int16_t* const*, std::uint32_t, int frames,
                   std::int16_t* const* outputs) override;
    void OnProcessFloat(KDWaveStream&, const float* const*, std::uint32_t, int frames,
                        float* const* outputs) override;

private:
    double Next();
    double step_;
    double amplitude_;
    double phase_ = 0.0;
};

// What a recording of the tone shows.
struct ToneReport {
    double seconds = 0;    // length of the part examined
    double frequency = 0;  // from the upward zero crossings
    double rms = 0;
    double quietestPeak = 0;  // smallest peak over any 10 ms window (a dropout shows here)
    double largestStep = 0;   // largest sample-to-sample change (a jump shows here)
    std::string describe() const;
};

// Examines `seconds` of the recording, starting `settle` seconds after the tone first appears.
// False (with the reason in report) when the recording holds less than that.
// `rate` is the recording's sample rate.
bool CheckTone(const std::vector<float>& samples, double settle, double seconds, ToneReport& report,
               std::string& why, double rate = 44100.0);

// What a whole recording of a sine shows, 10 ms at a time. Each window is fitted with a sine at
// the expected pitch: its level, what the fit leaves over (a click, a lost or repeated frame
// shows there) and its phase against the window before (a lost or repeated frame near a peak,
// where the fit hardly notices it, shows there as a moment of wrong pitch).
struct WholeToneReport {
    double seconds = 0;        // from the first window examined to the last
    int windows = 0;           // 10-ms windows examined, and those missing from a short tone
    int goodWindows = 0;       // windows at full level, clean and at the tone's pitch
    double quietestLevel = 0;  // smallest fitted amplitude of any window
    double worstResidual = 0;  // largest difference between a sample and its window's fit
    double worstPitch = 0;     // largest pitch error of any window, in Hz
    double meanPitch = 0;      // over the whole recording, from the first and last phase
    double largestStep = 0;    // largest sample-to-sample change
    double sineStep = 0;       // the largest step of the sine itself
    double firstFault = -1;    // seconds from the first window to the first bad one
    double delivered() const { return windows > 0 ? static_cast<double>(goodWindows) / windows : 0; }
    // Every window good and no step beyond the sine's own.
    bool clean() const;
    std::string describe() const;
};

// Examines the whole tone of `frequency` and `amplitude` in a recording at `rate`: from 50 ms
// after it first appears (past any fade-in) to 50 ms before it last sounds (before the fade-out).
// A tone shorter than `minSeconds` counts the windows it lacks as bad. False (with the reason)
// only when the recording holds hardly any tone at all.
bool CheckWholeTone(const std::vector<float>& samples, double frequency, double amplitude,
                    double rate, double minSeconds, WholeToneReport& report, std::string& why);

// True when the recording began before the tone did: its first 0.1 s is silent. A recorder that
// lost data (parec on a busy machine may drop its first seconds) gives a recording that says
// nothing about the player.
bool RecordedFromBeforeTheTone(const std::vector<float>& samples, double rate);

// A 1 kHz tone of the given amplitude with no dropout and no jump.
inline bool IsCleanTone(const ToneReport& r, double amplitude) {
    return r.frequency > 998.0 && r.frequency < 1002.0 && r.quietestPeak > 0.9 * amplitude &&
           r.largestStep < 0.08;
}

// How often an end-to-end tone run is tried before a dropout counts as the stream's.
inline constexpr int kToneAttempts = 3;

// Under the sanitizers the program runs several times slower than the build users run: at the
// shortest periods a busy machine can make it miss a deadline in every run. Such runs were
// counted as disturbed, so they say nothing of the program; the optimised suite holds it to
// every run.
#ifdef VANTREL_SANITIZED
inline constexpr bool kSlowedBySanitizers = true;
#else
inline constexpr bool kSlowedBySanitizers = false;
#endif

// The outcome of an end-to-end tone run.
struct ToneRun {
    ToneReport report;
    bool complete = false;
    bool streamOverloaded = false;
    std::string why;
};

// Plays the tone until a run comes out clean, at most kToneAttempts times. `recordOnce` starts
// the stream, records, notes whether the stream overloaded, stops it and gives the recorded
// left channel. A machine too busy to feed the server in time drops out through no fault of
// the stream; such a run is tried again, a stream that drops out every time is not.
ToneRun PlayToneUntilClean(const std::function<std::vector<float>(ToneRun&)>& recordOnce);

// What a clean 1 kHz tone at amplitude 0.5 must show.
void ExpectClean1kHzTone(const ToneRun& run);

// Plays the tone through output device 1, lets `endServer` take the sound server away while it
// plays, and expects the stop to report an output error holding `expectedText` within `limit`
// and to leave the stream stopped.
void ExpectServerLossReportedOnStop(KDWaveStream& stream, const std::function<void()>& endServer,
                                    const std::string& expectedText, std::chrono::seconds limit);

}  // namespace vantrel::test
