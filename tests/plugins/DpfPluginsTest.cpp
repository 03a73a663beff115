// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PluginFixtures.h"
#include "signal/SGConstants.h"
#include "signal/SGSignal.h"
#include "support/RecordingMessageBox.h"

using namespace vantrel::test;

namespace {

// The folder where the tests look for the DISTRHO plug-ins. REQUIRE_DPF skips a test when its file
// is not there.
const char* kDpfFolder = "/usr/lib/vst";

std::string dpfPath(const std::string& file) { return std::string(kDpfFolder) + "/" + file; }

// A real plug-in of Debian's DISTRHO collection, made into a contraption.
struct RealPlugin {
    // The maker name comes from the file name: "MaBitcrush-vst.so" gives "MaBitcrush-vst", as
    // checked below. Members are initialised in declaration order, so box exists before the
    // plug-in is loaded and catches any message shown meanwhile.
    explicit RealPlugin(const std::string& file)
        : maker(VSTContraptionMaker::makerNameFor(file), dpfPath(file)),
          contraption(maker.create({})) {}
    VSTSignalProcessor& processor() { return vstProcessor(*contraption); }

    RecordingMessageBox box;
    VSTContraptionMaker maker;
    std::unique_ptr<VTContraption> contraption;
};

// Runs blocks of a sine through inlet 0 (and 1 when there is one) and gives outlet `outlet`'s
// samples of every block. Blocks past `soundBlocks` feed silence.
std::vector<float> run(VSTSignalProcessor& p, int blocks, int soundBlocks, double hertz = 441.0,
                       float amplitude = 0.8f, int outlet = 0) {
    // One signal is reused for every block. n counts samples across blocks, so the sine runs on
    // without a jump at block edges.
    SGSignal in;
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b) {
        for (std::uint32_t i = 0; i < SGBlockSize; ++i) {
            double n = static_cast<double>(b) * SGBlockSize + i;
            in[i] = b < soundBlocks
                        ? amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hertz *
                                                                  n / SGSampleRate))
                        : 0.0f;
        }
        // Every inlet reads the same sine.
        for (int k = 0; k < p.inletCount(); ++k) p.inlet(k).signal = &in;
        p.process();
        const SGSignal& o = p.outletSignal(outlet);
        // Each block's output is appended in turn, so out ends up with blocks × SGBlockSize
        // samples.
        out.insert(out.end(), o.samples(), o.samples() + SGBlockSize);
    }
    // in is local, so the inlets are pointed back at SGZeroSignal before it goes out of scope.
    for (int k = 0; k < p.inletCount(); ++k) p.inlet(k).signal = &SGZeroSignal;
    return out;
}

// Root mean square over the range from, to, not including to. For example, 0.6 and 0.8 give
// sqrt((0.36 + 0.64) / 2) ≈ 0.707.
double rms(const std::vector<float>& v, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t n = from; n < to; ++n) sum += static_cast<double>(v[n]) * v[n];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Counts the exact float values from index from to the end, so quantisation levels show up as a
// small count.
std::size_t distinctValues(const std::vector<float>& v, std::size_t from) {
    return std::set<float>(v.begin() + static_cast<long>(from), v.end()).size();
}

// The names are read as the property table keeps them. "resoluti" and "Early/La" show that long
// names are cut to eight characters.
std::vector<std::string> parameterNames(VSTSignalProcessor& p) {
    std::vector<std::string> names;
    for (int i = 0; i < p.propertyTable().count(); ++i)
        names.push_back(p.propertyTable().info(i).name);
    return names;
}

// GTEST_SKIP returns from the test, so the macro must be a statement in the test body itself,
// before the plug-in is loaded.
#define REQUIRE_DPF(file)                        \
    if (!std::filesystem::exists(dpfPath(file))) \
    GTEST_SKIP() << dpfPath(file) << " is missing: scripts/install-deps.sh installs dpf-plugins-vst"

}  // namespace

TEST(DpfPlugins, BitcrusherListsItsParameterAndQuantisesASine) {
    REQUIRE_DPF("MaBitcrush-vst.so");
    RealPlugin r("MaBitcrush-vst.so");
    ASSERT_NE(r.contraption, nullptr);
    EXPECT_TRUE(r.box.messages.empty());
    EXPECT_EQ(r.contraption->makerName(), "MaBitcrush-vst");
    VSTSignalProcessor& p = r.processor();
    EXPECT_EQ(p.inletCount(), 1);
    EXPECT_EQ(p.outletCount(), 2);
    EXPECT_EQ(parameterNames(p), (std::vector<std::string>{"resoluti"}));
    // Finding the property by name must give the same object as parameter 0, not a copy.
    EXPECT_EQ(&p.propertyTable().findProperty("resoluti"), &p.parameter(0));

    // The sine itself takes some hundred values over its period; 6 bits leave a few levels.
    std::vector<float> sine;
    // The unprocessed sine shows more than 90 distinct values. A low count in the output therefore
    // comes from the plug-in, not from the test signal.
    for (std::uint32_t n = 0; n < 20 * SGBlockSize; ++n)
        sine.push_back(
            0.8f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 441.0 * n / SGSampleRate)));
    EXPECT_GT(distinctValues(sine, SGBlockSize), 90u);
    auto crushed = run(p, 20, 20);
    std::size_t atDefault = distinctValues(crushed, SGBlockSize);
    EXPECT_GT(rms(crushed, SGBlockSize, crushed.size()), 0.4) << "the sound goes through";
    EXPECT_LE(atDefault, 65u);
    EXPECT_GE(atDefault, 4u);
    // The lowest resolution, set through the property, leaves two levels at most.
    p.parameter(0).setValue(0.0);
    auto harsh = run(p, 20, 20);
    EXPECT_LE(distinctValues(harsh, SGBlockSize), 2u);
    EXPECT_LT(distinctValues(harsh, SGBlockSize), atDefault);
}

TEST(DpfPlugins, ReverbRingsOnAfterItsInputStopsUntilItsFeedbackIsTakenAway) {
    REQUIRE_DPF("MaFreeverb-vst.so");
    RealPlugin r("MaFreeverb-vst.so");
    ASSERT_NE(r.contraption, nullptr);
    VSTSignalProcessor& p = r.processor();
    EXPECT_EQ(parameterNames(p), (std::vector<std::string>{"fb2", "damp", "fb1", "spread"}));
    // Silence in must give output that is exactly zero.
    auto quiet = run(p, 10, 0);
    EXPECT_EQ(rms(quiet, 0, quiet.size()), 0.0) << "silence in, silence out";

    // A burst of 20 blocks, then silence: the tail long after the burst.
    auto ringing = run(p, 120, 20);
    // Blocks 80 to 120 come long after the 20-block burst has ended.
    EXPECT_GT(rms(ringing, 80 * SGBlockSize, 120 * SGBlockSize), 0.01);

    SGProperty& feedback = p.propertyTable().findProperty("fb1");
    // The ASSERT makes sure that "fb1" really is parameter 2 before that index is set.
    ASSERT_EQ(&feedback, &p.parameter(2));
    p.parameter(2).setValue(0.0);
    // reset clears what the earlier runs left ringing, so the dry measurement starts from silence.
    p.reset();
    auto dry = run(p, 120, 20);
    EXPECT_GT(rms(dry, 2 * SGBlockSize, 20 * SGBlockSize), 0.01) << "still sounds while fed";
    EXPECT_LT(rms(dry, 80 * SGBlockSize, 120 * SGBlockSize), 1e-6);
}

TEST(DpfPlugins, SynthesiserStaysSilentWithoutANote) {
    REQUIRE_DPF("Kars-vst.so");
    RealPlugin r("Kars-vst.so");
    ASSERT_NE(r.contraption, nullptr);
    VSTSignalProcessor& p = r.processor();
    EXPECT_EQ(parameterNames(p), (std::vector<std::string>{"Sustain", "Release", "Volume"}));
    EXPECT_EQ(p.inletCount(), 0);
    EXPECT_EQ(p.outletCount(), 1);
    // Volume and sustain are set to full, so any silence cannot come from a zero volume.
    p.parameter(2).setValue(1.0);
    p.parameter(0).setValue(1.0);
    // Pre-filling the outlet with 7 shows that the zeros are written by processing, not left in
    // the buffer.
    p.outletSignal(0).fill(7.0f);
    auto out = run(p, 40, 40);
    EXPECT_EQ(rms(out, 0, out.size()), 0.0);
    VSTABI::Effect& e = p.effect();
    // Reads the plug-in's own value, bypassing the host's property.
    EXPECT_FLOAT_EQ(e.getParameter(&e, 2), 1.0f) << "the volume reached the plug-in";
}

TEST(DpfPlugins, AnEntryWithChangedParametersReadsBackIntoTheSameValues) {
    REQUIRE_DPF("MVerb-vst.so");
    RealPlugin r("MVerb-vst.so");
    ASSERT_NE(r.contraption, nullptr);
    VSTSignalProcessor& p = r.processor();
    ASSERT_EQ(p.parameterCount(), 9);
    EXPECT_EQ(p.propertyTable().info(8).name, "Early/La");
    p.parameter(0).setValue(0.2);
    p.parameter(7).setValue(0.9);
    // The two changed parameters pass through processing before the entry is written.
    run(p, 2, 2);
    std::ostringstream written;
    r.contraption->writeEntry(written);

    RealPlugin copy("MVerb-vst.so");
    ASSERT_NE(copy.contraption, nullptr);
    std::istringstream in(written.str());
    std::string makerName, instanceName;
    in >> makerName >> instanceName;
    EXPECT_EQ(makerName, "MVerb-vst");
    copy.contraption->readEntry(in);
    EXPECT_FALSE(in.fail());
    VSTSignalProcessor& q = copy.processor();
    VSTABI::Effect& e = q.effect();
    for (int i = 0; i < 9; ++i) {
        // Each value is checked both on the host's property and through the plug-in's own
        // getParameter.
        EXPECT_NEAR(q.parameter(i).value(), p.parameter(i).value(), 1e-6) << i;
        EXPECT_NEAR(e.getParameter(&e, i), p.parameter(i).value(), 1e-6)
            << "plug-in's own value " << i;
    }
    std::ostringstream rewritten;
    copy.contraption->writeEntry(rewritten);
    std::string a = written.str(), b = rewritten.str();
    // The entries are compared from the first '{' onwards, which leaves the names in front of it
    // out of the comparison.
    EXPECT_EQ(b.substr(b.find('{')), a.substr(a.find('{')));
}
