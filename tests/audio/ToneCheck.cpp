// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToneCheck.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "audio/EWaveError.h"
#include "audio/KDWaveStream.h"

namespace vantrel::test {

// Writes interleaved stereo, frame f at out[2f] and out[2f+1] with the same sample in both, and
// writes nothing when the first output slot is null. The cast truncates toward zero, so a sample
// of 0.5 becomes 16383 (16383.5 cut down).
void ToneProcessor::OnProcess(KDWaveStream&, const std::int16_t* const*, std::uint32_t, int frames,
                              std::int16_t* const* outputs) {
    std::int16_t* out = outputs[0];
    if (!out) return;
    for (int f = 0; f < frames; ++f) {
        auto v = static_cast<std::int16_t>(32767.0 * Next());
        out[2 * f] = v;
        out[2 * f + 1] = v;
    }
}

// The same interleaved layout as the 16-bit path, but the sine's value goes out unscaled, so
// amplitude 1.0 is full scale.
void ToneProcessor::OnProcessFloat(KDWaveStream&, const float* const*, std::uint32_t, int frames,
                                   float* const* outputs) {
    float* out = outputs[0];
    if (!out) return;
    for (int f = 0; f < frames; ++f) {
        auto v = static_cast<float>(Next());
        out[2 * f] = v;
        out[2 * f + 1] = v;
    }
}

// phase_ counts cycles and stays in [0, 1). Subtracting 1 rather than resetting to 0 keeps the
// sine continuous across buffers. With step_ = 1000 / 44100 ≈ 0.02268, a 1 kHz cycle takes about
// 44.1 samples.
double ToneProcessor::Next() {
    const double v = amplitude_ * std::sin(2.0 * std::numbers::pi * phase_);
    phase_ += step_;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return v;
}

std::string ToneReport::describe() const {
    std::ostringstream text;
    text << seconds << " s examined: " << frequency << " Hz, rms " << rms
         << ", quietest 10 ms peak " << quietestPeak << ", largest step " << largestStep;
    return text.str();
}

// The onset is the first sample louder than 0.05, and the examined part starts `settle` seconds
// after it. For example, with the onset at frame 1000, settle 0.3 and rate 44100, begin is 1000 +
// 13230 = 14230; 2 s more is 88200 frames, so at least 102430 samples are needed.
bool CheckTone(const std::vector<float>& samples, double settle, double seconds, ToneReport& report,
               std::string& why, double rate) {
    auto onset =
        std::find_if(samples.begin(), samples.end(), [](float v) { return std::abs(v) > 0.05f; });
    if (onset == samples.end()) {
        why = "the recording holds no tone at all (" + std::to_string(samples.size()) + " frames)";
        return false;
    }
    const std::size_t begin = (onset - samples.begin()) + static_cast<std::size_t>(settle * rate);
    const std::size_t length = static_cast<std::size_t>(seconds * rate);
    if (begin + length > samples.size()) {
        why = "the recording (" + std::to_string(samples.size()) + " frames, tone from frame " +
              std::to_string(onset - samples.begin()) + ") is too short: " +
              std::to_string((samples.size() - std::min(samples.size(), begin)) / rate) +
              " s after the tone settled";
        return false;
    }
    const float* x = samples.data() + begin;
    report.seconds = seconds;
    double sum = 0;
    double firstCrossing = -1, lastCrossing = -1;
    long crossings = 0;
    report.quietestPeak = 1e9;
    report.largestStep = 0;
    float windowPeak = 0;
    for (std::size_t i = 0; i < length; ++i) {
        sum += double{x[i]} * x[i];
        windowPeak = std::max(windowPeak, std::abs(x[i]));
        // Windows are rate / 100 samples long (441 at 44.1 kHz, that is 10 ms). Only complete
        // windows update quietestPeak; the peak of a trailing partial window is dropped.
        if ((i + 1) % static_cast<std::size_t>(rate / 100) == 0) {
            report.quietestPeak = std::min(report.quietestPeak, double{windowPeak});
            windowPeak = 0;
        }
        if (i == 0) continue;
        report.largestStep = std::max(report.largestStep, double{std::abs(x[i] - x[i - 1])});
        // An upward crossing is placed by linear interpolation between i-1 and i. With x[i-1] =
        // -0.1 and x[i] = 0.3, t = (i-1) + 0.25. The first crossing only sets the reference, so
        // `crossings` counts whole cycles between the first and last crossing.
        if (x[i - 1] < 0 && x[i] >= 0) {
            double t = (i - 1) + x[i - 1] / double{x[i - 1] - x[i]};
            if (firstCrossing < 0) {
                firstCrossing = t;
            } else {
                ++crossings;
            }
            lastCrossing = t;
        }
    }
    report.rms = std::sqrt(sum / length);
    // Frequency is the number of cycles times the rate over the samples they span. For example,
    // 2000 cycles over 88200 samples gives 1000 Hz. Without a complete cycle it reports 0.
    report.frequency = crossings > 0 ? crossings * rate / (lastCrossing - firstCrossing) : 0.0;
    return true;
}

namespace {

// A sine at a known pitch fitted to one window by least squares: x[n] ~ a cos(wn) + b sin(wn),
// with n counted from the start of the whole examined part so the phases of all windows
// compare.
struct WindowFit {
    double level = 0;
    double phase = 0;
    double residual = 0;
};

// Solves the least-squares normal equations [cc cs; cs ss]·[a b] = [xc xs] by Cramer's rule. The
// fit equals level·cos(ωn − phase). Because n counts from the start of the examined part, a sine
// exactly at omega gives the same phase in every window. The residual is the largest single
// deviation, not an RMS, so one click is enough to raise it.
WindowFit fitWindow(const float* x, std::size_t first, std::size_t length, double omega) {
    double cc = 0, ss = 0, cs = 0, xc = 0, xs = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const double n = static_cast<double>(first + i);
        const double c = std::cos(omega * n), s = std::sin(omega * n);
        cc += c * c;
        ss += s * s;
        cs += c * s;
        xc += x[first + i] * c;
        xs += x[first + i] * s;
    }
    const double det = cc * ss - cs * cs;
    const double a = (xc * ss - xs * cs) / det;
    const double b = (xs * cc - xc * cs) / det;
    WindowFit fit;
    fit.level = std::hypot(a, b);
    fit.phase = std::atan2(b, a);
    for (std::size_t i = 0; i < length; ++i) {
        const double n = static_cast<double>(first + i);
        const double model = a * std::cos(omega * n) + b * std::sin(omega * n);
        fit.residual = std::max(fit.residual, std::abs(x[first + i] - model));
    }
    return fit;
}

// Takes the short way round the ±π seam. For example, 3.1 − (−3.1) = 6.2 becomes about −0.083, so
// a window-to-window phase step is never read as nearly a whole turn.
double wrapPhase(double p) {
    while (p > std::numbers::pi) p -= 2.0 * std::numbers::pi;
    while (p < -std::numbers::pi) p += 2.0 * std::numbers::pi;
    return p;
}

// How far a window may stray: a level 5 % off, a fit that misses by a quarter of the sine's own
// step (a frame lost or repeated where the sine moves fastest leaves about half a step), a pitch
// 0.2 Hz off (a frame lost or repeated near a peak moves the phase by a whole step's worth, which
// is at least 0.46 Hz over a 10 ms window at any rate the tests use).
constexpr double kLevelTolerance = 0.05;
constexpr double kResidualOfStep = 0.25;
constexpr double kPitchToleranceHz = 0.2;
// One 16-bit step in float scale, used as an allowance for quantisation in the limits below.
constexpr double kQuantum = 1.0 / 32768.0;

}  // namespace

bool WholeToneReport::clean() const {
    return windows > 0 && goodWindows == windows && largestStep <= sineStep * 1.02 + 4 * kQuantum;
}

std::string WholeToneReport::describe() const {
    std::ostringstream text;
    text << seconds << " s examined in " << windows << " windows of 10 ms, " << goodWindows
         << " good (" << 100.0 * delivered() << " % of the tone delivered)";
    if (firstFault >= 0) text << ", first fault " << firstFault << " s in";
    text << "; pitch " << meanPitch << " Hz, worst window " << worstPitch
         << " Hz off; quietest level " << quietestLevel << "; worst fit residual "
         << worstResidual << "; largest step " << largestStep << " (the sine's own "
         << sineStep << ")";
    return text.str();
}

// The report is reset first, so a reused report keeps nothing from an earlier call. With onset
// 1000, last loud sample at 99999 and rate 44100, the margin is 2205, begin 3205 and end 100000,
// so (100000 − 2205 − 3205) / 441 gives 214 windows.
bool CheckWholeTone(const std::vector<float>& samples, double frequency, double amplitude,
                    double rate, double minSeconds, WholeToneReport& report, std::string& why) {
    report = WholeToneReport{};
    const auto loud = [](float v) { return std::abs(v) > 0.05f; };
    const auto onset = std::find_if(samples.begin(), samples.end(), loud);
    if (onset == samples.end()) {
        why = "the recording holds no tone at all (" + std::to_string(samples.size()) + " frames)";
        return false;
    }
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    const auto margin = static_cast<std::size_t>(0.05 * rate);
    const std::size_t begin = static_cast<std::size_t>(onset - samples.begin()) + margin;
    const std::size_t end = samples.size() - static_cast<std::size_t>(last - samples.rbegin());
    const auto window = static_cast<std::size_t>(std::lround(rate / 100.0));
    // The comparison comes before the subtraction, so a tone shorter than its two margins gives 0
    // windows instead of wrapping the unsigned difference.
    const std::size_t count = end > begin + margin ? (end - margin - begin) / window : 0;
    // A tone cut short is a dropout as well: the windows it lacks count as bad ones.
    const auto expected = static_cast<std::size_t>(std::ceil(minSeconds * 100.0));
    // With minSeconds 2.5, 250 windows are expected. A 214-window tone then reports 250 windows,
    // and the 36 it lacks can never be good.
    report.windows = static_cast<int>(std::max(count, expected));
    report.seconds = static_cast<double>(count * window) / rate;
    // A single window has no neighbour to compare its phase with, so neither pitch nor drift could
    // be measured.
    if (count < 2) {
        why = "the recording holds only " + std::to_string(report.seconds) + " s of the tone";
        return false;
    }
    const float* x = samples.data() + begin;
    const double omega = 2.0 * std::numbers::pi * frequency / rate;
    // The largest difference between neighbouring samples of A·sin(ωn) is 2A·sin(ω/2), reached at
    // the zero crossings.
    report.sineStep = 2.0 * amplitude * std::sin(omega / 2.0);
    report.quietestLevel = 1e9;
    const double windowSeconds = static_cast<double>(window) / rate;
    double previousPhase = 0, drift = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const WindowFit fit = fitWindow(x, k * window, window, omega);
        double pitchError = 0;
        if (k > 0) {
            const double turn = wrapPhase(fit.phase - previousPhase);
            drift += turn;
            // The phase turn between windows, converted to Hz. For example, a turn of 0.01 rad
            // over 10 ms is 0.159 Hz, inside the 0.2 Hz tolerance.
            pitchError = std::abs(turn) / (2.0 * std::numbers::pi * windowSeconds);
        }
        previousPhase = fit.phase;
        report.quietestLevel = std::min(report.quietestLevel, fit.level);
        report.worstResidual = std::max(report.worstResidual, fit.residual);
        report.worstPitch = std::max(report.worstPitch, pitchError);
        const bool good = std::abs(fit.level - amplitude) <= kLevelTolerance * amplitude &&
                          fit.residual <= kResidualOfStep * report.sineStep + 2 * kQuantum &&
                          pitchError <= kPitchToleranceHz;
        if (good) {
            ++report.goodWindows;
        } else if (report.firstFault < 0) {
            // Measured from the start of the examined part, not from the start of the recording.
            report.firstFault = static_cast<double>(k) * windowSeconds;
        }
    }
    // The phase's whole drift from the first window to the last gives the mean pitch: a stream
    // that loses or repeats frames now and then, or runs at the wrong speed, shows here.
    const double span = static_cast<double>(std::max<std::size_t>(count, 2) - 1) * windowSeconds;
    // A sine faster than `frequency` makes the fitted phase fall from window to window, so the
    // drift is negative and meanPitch comes out above `frequency`.
    report.meanPitch = frequency - drift / (2.0 * std::numbers::pi * span);
    // A short tone with no bad window inside it gets its first fault where the examined part ends.
    if (count < expected && report.firstFault < 0) {
        report.firstFault = static_cast<double>(count) * windowSeconds;
    }
    // Steps are measured only inside the examined windows, so a fade-in or fade-out outside the
    // margins is not counted.
    for (std::size_t i = 1; i < count * window; ++i) {
        report.largestStep = std::max(report.largestStep, double{std::abs(x[i] - x[i - 1])});
    }
    return true;
}

// The lead is 0.1 s (4410 samples at 44.1 kHz). It must be silent under the same 0.05 threshold
// that marks the tone's onset, and a recording no longer than the lead is rejected.
bool RecordedFromBeforeTheTone(const std::vector<float>& samples, double rate) {
    const auto lead = static_cast<std::size_t>(0.1 * rate);
    return samples.size() > lead &&
           std::all_of(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(lead),
                       [](float v) { return std::abs(v) <= 0.05f; });
}

// Returns at the first run that is both complete and clean; otherwise the last attempt's run. Each
// attempt examines 2 s starting 0.3 s after the onset, at the default 44.1 kHz, and calls it clean
// for amplitude 0.5.
ToneRun PlayToneUntilClean(const std::function<std::vector<float>(ToneRun&)>& recordOnce) {
    ToneRun run;
    for (int attempt = 0; attempt < kToneAttempts; ++attempt) {
        const std::vector<float> recorded = recordOnce(run);
        run.complete = CheckTone(recorded, 0.3, 2.0, run.report, run.why);
        if (run.complete && IsCleanTone(run.report, 0.5)) break;
    }
    return run;
}

// ASSERT_TRUE returns only from this helper. The expected rms of a sine at 0.5 is 0.5/√2 ≈ 0.354.
void ExpectClean1kHzTone(const ToneRun& run) {
    ASSERT_TRUE(run.complete) << run.why;
    SCOPED_TRACE(run.report.describe() + (run.streamOverloaded ? " (the stream underran)" : ""));
    EXPECT_NEAR(run.report.frequency, 1000.0, 2.0);
    EXPECT_NEAR(run.report.rms, 0.5 / std::numbers::sqrt2, 0.01);
    EXPECT_GT(run.report.quietestPeak, 0.45);
    // One sample step of a 1 kHz sine at 0.5 is at most 0.0712.
    EXPECT_LT(run.report.largestStep, 0.08);
}

// The processor lives on this function's stack, so it is unhooked before returning. The 300 ms
// sleep lets the tone play before the server goes. Timing begins after endServer, so `limit`
// covers StopStream alone.
void ExpectServerLossReportedOnStop(KDWaveStream& stream, const std::function<void()>& endServer,
                                    const std::string& expectedText, std::chrono::seconds limit) {
    ToneProcessor tone(1000.0, 0.5);
    stream.SetOnProcess(&tone);
    stream.SetOutputDevices(0, 1);
    stream.SetOutputBufferSize(4096);
    stream.StartStream();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    endServer();
    const auto began = std::chrono::steady_clock::now();
    try {
        stream.StopStream();
        ADD_FAILURE() << "StopStream reported nothing";
    } catch (const EWaveOutError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(expectedText));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - began, limit);
    EXPECT_FALSE(stream.Running());
    stream.SetOnProcess(nullptr);
}

}  // namespace vantrel::test
