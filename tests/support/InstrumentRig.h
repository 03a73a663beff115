// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "contraptions/VTContraption.h"
#include "signal/SGConstants.h"
#include "signal/SGDynSigContext.h"
#include "support/NoteProcessors.h"

// A hosted instrument played through a signal graph off-line: a NoteScore feeds its note inlet,
// a tape keeps every sample of its first outlet, and a recorder what its note outlet sends.
// The instrument's processor stays its contraption's; the rig only lends it to the graph.
namespace vantrel::test {

// A pipe without outlets that keeps every sample its inlet reads, block after block.
class Tape : public SGSignalProcessor {
public:
    Tape() : SGSignalProcessor(1, 0) { samples.reserve(std::size_t(SGBlockSize) * 2000); }
    void process() override {
        const SGSignal& in = inletSignal(0);
        samples.insert(samples.end(), in.samples(), in.samples() + SGBlockSize);
    }
    std::vector<float> samples;
};

struct InstrumentRig {
    explicit InstrumentRig(SGSignalProcessor& instrument) : instrument(instrument) {
        SGDynSigContext::Locked held(context);
        score.setContext(&context);
        tape.setContext(&context);
        instrument.setContext(&context);
        context.connect(held, &instrument, 0, &tape, 0);
        context.connectNotes(held, &score, 0, &instrument, 0);
        // What the instrument sends, when it sends MIDI.
        if (instrument.noteOutletCount() > 0) {
            sent.setContext(&context);
            context.connectNotes(held, &instrument, 0, &sent, 0);
        }
    }
    ~InstrumentRig() {
        SGDynSigContext::Locked held(context);
        for (SGDynSigPipe* p :
             {static_cast<SGDynSigPipe*>(&score), static_cast<SGDynSigPipe*>(&instrument),
              static_cast<SGDynSigPipe*>(&tape), static_cast<SGDynSigPipe*>(&sent)})
            if (p->context() != nullptr) p->leaveContext();
    }
    void run(int blocks) {
        for (int b = 0; b < blocks; ++b) context.processBlock();
    }
    bool cutScore() {
        return context.disconnectNotes(SGDynSigContext::Locked(context), &score, 0, &instrument, 0);
    }
    const std::vector<float>& out() const { return tape.samples; }

    SGDynSigContext context;
    SGSignalProcessor& instrument;
    NoteScore score;
    Tape tape;
    NoteRecorder sent;  // the events of the instrument's note outlet in the last block
};

// The first sample at or after `from` whose size exceeds `level`; the end when none does.
inline std::size_t firstSound(const std::vector<float>& v, std::size_t from, float level = 0.0f) {
    for (std::size_t n = from; n < v.size(); ++n)
        if (std::fabs(v[n]) > level) return n;
    return v.size();
}

inline double rmsOf(const std::vector<float>& v, std::size_t from, std::size_t to) {
    double sum = 0.0;
    to = std::min(to, v.size());
    for (std::size_t n = from; n < to; ++n) sum += double(v[n]) * v[n];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// The fundamental of v[from, to) in hertz, by the lag of the highest normalised
// autocorrelation between 40 Hz and 2 kHz, refined between neighbouring lags.
inline double pitchOf(const std::vector<float>& v, std::size_t from, std::size_t to) {
    std::vector<double> x(v.begin() + long(from), v.begin() + long(to));
    double mean = 0.0;
    for (double s : x) mean += s;
    mean /= double(x.size());
    for (double& s : x) s -= mean;
    const int minLag = int(SGSampleRate / 2000), maxLag = int(SGSampleRate / 40);
    std::vector<double> r(std::size_t(maxLag) + 2, 0.0);
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double num = 0.0, a = 0.0, b = 0.0;
        for (std::size_t n = 0; n + std::size_t(lag) < x.size(); ++n) {
            num += x[n] * x[n + std::size_t(lag)];
            a += x[n] * x[n];
            b += x[n + std::size_t(lag)] * x[n + std::size_t(lag)];
        }
        r[std::size_t(lag)] = a > 0.0 && b > 0.0 ? num / std::sqrt(a * b) : 0.0;
    }
    // The first lag near the best one: a multiple of the period scores nearly as well.
    double best = 0.0;
    for (int lag = minLag; lag <= maxLag; ++lag) best = std::max(best, r[std::size_t(lag)]);
    int at = minLag;
    for (int lag = minLag; lag <= maxLag; ++lag)
        if (r[std::size_t(lag)] >= 0.95 * best && r[std::size_t(lag)] >= r[std::size_t(lag - 1)] &&
            r[std::size_t(lag)] >= r[std::size_t(lag + 1)]) {
            at = lag;
            break;
        }
    const double y0 = r[std::size_t(at - 1)], y1 = r[std::size_t(at)], y2 = r[std::size_t(at + 1)];
    const double denominator = y0 - 2.0 * y1 + y2;
    const double shift = denominator != 0.0 ? 0.5 * (y0 - y2) / denominator : 0.0;
    return SGSampleRate / (double(at) + shift);
}

// (frame, status, data 1, data 2) of each event of a block.
using Seen = std::vector<std::tuple<int, int, int, int>>;

inline Seen seen(const std::vector<SGNoteEvent>& events) {
    Seen out;
    for (const SGNoteEvent& e : events)
        out.emplace_back(e.frame, e.bytes[0], e.bytes[1], e.bytes[2]);
    return out;
}

// What ends an instrument's held notes; the tests try each on its own.
enum class Ending { TransportStops, CableDeleted, SourceRemoved, PresetRecalled };

inline const char* nameOf(Ending e) {
    switch (e) {
        case Ending::TransportStops:
            return "the transport stops";
        case Ending::CableDeleted:
            return "the connection is deleted";
        case Ending::SourceRemoved:
            return "the note source leaves the graph";
        case Ending::PresetRecalled:
            return "a preset is recalled";
    }
    return "";
}

inline constexpr Ending kEndings[] = {Ending::TransportStops, Ending::CableDeleted,
                                      Ending::SourceRemoved, Ending::PresetRecalled};

// Does what ends the notes as a user does it: the transport's stop, the score's cable deleted,
// the score taken out of the graph (as its contraption is deleted), or a preset other than the
// current one recalled.
inline void end(Ending e, InstrumentRig& rig, VTContraption& contraption) {
    switch (e) {
        case Ending::TransportStops:
            rig.context.stopClock();
            break;
        case Ending::CableDeleted:
            EXPECT_TRUE(rig.cutScore());
            break;
        case Ending::SourceRemoved: {
            SGDynSigContext::Locked held(rig.context);
            rig.score.leaveContext();
            break;
        }
        case Ending::PresetRecalled:
            contraption.storePreset(0);
            contraption.storePreset(1);
            contraption.recallPreset(0);
            break;
    }
}

// Hertz of a MIDI note number in equal temperament, A4 (69) at 440 Hz.
inline double noteHertz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

}  // namespace vantrel::test
