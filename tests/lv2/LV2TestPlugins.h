// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "contraptions/VTContraption.h"
#include "contraptions/VTContraptionFactory.h"
#include "library/plugins/lv2/LV2ContraptionMaker.h"
#include "library/plugins/lv2/LV2SignalProcessor.h"
#include "makers/VTPluginMakers.h"
#include "signal/SGConstants.h"
#include "signal/SGSignal.h"

// The LV2 plug-ins the tests use: Debian's mda-lv2 and swh-lv2, and the test bundles built
// beside the suite (a stateful plug-in with a worker, one whose instantiation fails, one that
// requires a feature nobody offers, a MIDI echo, and a bundle with broken metadata).
namespace vantrel::test::lv2 {

inline const char* kDelay = "http://drobilla.net/plugins/mda/Delay";
inline const char* kCombo = "http://drobilla.net/plugins/mda/Combo";
inline const char* kSynth = "http://drobilla.net/plugins/mda/JX10";
inline const char* kDjFlanger = "http://plugin.org.uk/swh-plugins/djFlanger";
inline const char* kPitchShift = "http://plugin.org.uk/swh-plugins/amPitchshift";
inline const char* kStateful = "urn:vantrel:test:stateful";
inline const char* kFailing = "urn:vantrel:test:failing";
inline const char* kNeedsFeature = "urn:vantrel:test:needs-feature";
inline const char* kMidiEcho = "urn:vantrel:test:midi-echo";
// Debian's dpf-plugins-lv2: a monophonic synthesiser.
inline const char* kNekobi = "http://distrho.sf.net/plugins/Nekobi";

struct Scan {
    const PluginFolder* tree = nullptr;
    std::string standardError;  // what the scan wrote on standard error
};

// Registers every maker with the test bundles first in the plug-in path, once per process.
inline const Scan& scan() {
    static const Scan result = [] {
        const std::string path = std::string(VANTREL_LV2_FIXTURE_DIR) + ":/usr/lib/lv2";
        setenv("LV2_PATH", path.c_str(), 1);
        testing::internal::CaptureStderr();
        Scan s;
        s.tree = &registeredLV2Plugins();
        s.standardError = testing::internal::GetCapturedStderr();
        unsetenv("LV2_PATH");
        return s;
    }();
    return result;
}

inline LV2ContraptionMaker* maker(const std::string& uri) {
    scan();
    return dynamic_cast<LV2ContraptionMaker*>(VTContraptionFactory::instance().findMaker(uri));
}

inline std::unique_ptr<VTContraption> create(const std::string& uri) {
    scan();
    return VTContraptionFactory::instance().createContraption(uri, {});
}

inline LV2SignalProcessor& processor(VTContraption& c) {
    return static_cast<LV2SignalProcessor&>(c.processor());
}

// Runs blocks with `input(block, frame)` on every inlet and gives outlet `outlet`'s samples.
template <class Input>
std::vector<float> run(LV2SignalProcessor& p, int blocks, Input&& input, int outlet = 0) {
    SGSignal in;
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b) {
        for (std::uint32_t i = 0; i < SGBlockSize; ++i) in[i] = input(b, i);
        for (int k = 0; k < p.inletCount(); ++k) p.inlet(k).signal = &in;
        p.process();
        const SGSignal& o = p.outletSignal(outlet);
        out.insert(out.end(), o.samples(), o.samples() + SGBlockSize);
    }
    for (int k = 0; k < p.inletCount(); ++k) p.inlet(k).signal = &SGZeroSignal;
    return out;
}

inline std::vector<float> runSilence(LV2SignalProcessor& p, int blocks, int outlet = 0) {
    return run(p, blocks, [](int, std::uint32_t) { return 0.0f; }, outlet);
}

inline double rms(const std::vector<float>& v, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to && i < v.size(); ++i) sum += double(v[i]) * v[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

}  // namespace vantrel::test::lv2
