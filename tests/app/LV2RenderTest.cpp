// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AudioTestFiles.h"
#include "ProgramRunner.h"

// The headless render with Debian's mda-lv2 delay between the test generator and the main
// output: the render loads the bundles of the LV2 plug-ins the patch names, and a patch
// that names a plug-in not installed still renders, saying so once, and fails.
namespace {

using AudioTestFiles::readWav;
using ProgramRunner::Outcome;
using ProgramRunner::Sandbox;

const char* kDelay = "http://drobilla.net/plugins/mda/Delay";

std::string emptyPresets() {
    std::string s = "{ {  }";
    for (int k = 1; k < 20; ++k) s += ", {  }";
    return s + " }";
}

std::string entry(const std::string& maker, const std::string& name, const std::string& values) {
    return "\t" + maker + "\t" + name + "\t" + values + "\t" + emptyPresets() +
           "{ }{ 40 40 F Z Z 0 0 Z Z Z Z  }\t\n";
}

// A sine from TestGen through the delay (or a plug-in of `delayUri`) into SoundOut.
std::string patch(const std::string& delayUri, const std::string& extra = {}) {
    std::string text = ".vtx 0.6\ntempo:\n\t120\ncontraptions:\n";
    text += entry("TestGen", "TestGen_1", "{ 0.5, 441, 1 }");
    text += entry(delayUri, "MDA_Delay_1", "{ 0.2, 0.1, 0.5, 0.5, 0.5, 0.5 }");
    text += extra;
    text += entry("SoundOut", "SoundOut", "{ \"\", 0, 0, 0, 300 }");
    text += "connections:\n\tTestGen_1\t0\tMDA_Delay_1\t0\n\tMDA_Delay_1\t0\tSoundOut\t0\n"
            "\tMDA_Delay_1\t1\tSoundOut\t1\n";
    return text + "controllers:\nend\n";
}

struct Rendered {
    Outcome outcome;
    std::vector<std::int16_t> samples;
};

Rendered render(const Sandbox& box, const std::string& name, const std::string& text) {
    const std::string in = box.path(name + ".vtx");
    std::ofstream(in, std::ios::binary) << text;
    const std::string out = box.path(name + ".wav");
    Rendered r;
    r.outcome = box.run({"--render", in, out});
    auto wav = readWav(out);
    if (wav.ok) r.samples = wav.samples;
    return r;
}

class LV2Render : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists("/usr/lib/lv2/mda.lv2/Delay.ttl"))
            GTEST_SKIP() << "mda-lv2 is missing: scripts/install-deps.sh installs it";
        // Only the system's plug-ins, whatever the caller has set.
        const char* previous = std::getenv("LV2_PATH");
        if (previous) kept_ = previous;
        hadPath_ = previous != nullptr;
        setenv("LV2_PATH", "/usr/lib/lv2", 1);
    }
    void TearDown() override {
        if (hadPath_)
            setenv("LV2_PATH", kept_.c_str(), 1);
        else
            unsetenv("LV2_PATH");
    }

private:
    std::string kept_;
    bool hadPath_ = false;
};

}  // namespace

TEST_F(LV2Render, ThePatchThroughTheDelayRendersTheSameTwiceWithItsEchoes) {
    Sandbox box;
    Rendered first = render(box, "first", patch(kDelay));
    Rendered second = render(box, "second", patch(kDelay));
    ASSERT_EQ(first.outcome.status, 0) << first.outcome.err;
    EXPECT_EQ(first.outcome.err.find("not installed"), std::string::npos) << first.outcome.err;
    ASSERT_EQ(first.samples.size(), 2u * 88200u) << "one bar of 120 beats a minute, stereo";
    EXPECT_EQ(first.samples, second.samples);
    // Both channels carry sound; the wet right channel is not the left one.
    double left = 0.0, right = 0.0, difference = 0.0;
    for (std::size_t i = 0; i + 1 < first.samples.size(); i += 2) {
        left += std::fabs(first.samples[i]);
        right += std::fabs(first.samples[i + 1]);
        difference += std::fabs(first.samples[i] - first.samples[i + 1]);
    }
    const double frames = first.samples.size() / 2.0;
    EXPECT_GT(left / frames, 1000.0);
    EXPECT_GT(right / frames, 1000.0);
    EXPECT_GT(difference / frames, 100.0);
}

TEST_F(LV2Render, APluginNotInstalledIsLeftOutWithOneMessageAndTheRunFails) {
    Sandbox box;
    const std::string gone = "http://example.org/plugins/gone";
    Rendered r = render(box, "gone", patch(gone, entry(gone, "Gone_2", "{ }")));
    EXPECT_EQ(r.outcome.status, 1) << "the sound is not the patch's: " << r.outcome.err;
    const std::string& err = r.outcome.err;
    const std::string header = "could not be made";
    const std::size_t at = err.find(header);
    ASSERT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find(header, at + 1), std::string::npos) << "one message";
    for (const std::string& name : {"MDA_Delay_1", "Gone_2"})
        EXPECT_NE(err.find(name + ": cannot make '" + gone + "': this LV2 plug-in is not installed"),
                  std::string::npos)
            << err;
    ASSERT_EQ(r.samples.size(), 2u * 88200u) << "what is there is still rendered";
    for (std::int16_t s : r.samples) ASSERT_EQ(s, 0) << "the plug-in and its connections are gone";
}

namespace {

// A plug-in folder with a bundle whose metadata is broken: reading its description says so in
// one line, and so shows whether the bundle was loaded.
std::string brokenBundleFolder(const Sandbox& box) {
    const std::filesystem::path bundle = box.path("lv2/broken.lv2");
    std::filesystem::create_directories(bundle);
    std::ofstream(bundle / "manifest.ttl")
        << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "<urn:vantrel:test:broken> a lv2:Plugin ; lv2:binary <broken.so> ; "
           "rdfs:seeAlso <broken.ttl> .\n";
    std::ofstream(bundle / "broken.ttl") << "<urn:vantrel:test:broken> a lv2:Plugin ; lv2:port [\n";
    return box.path("lv2");
}

}  // namespace

// Only the bundle of a plug-in the patch names is loaded: a patch without plug-ins loads none,
// and one naming the broken bundle's plug-in loads that bundle and leaves the plug-in out.
TEST_F(LV2Render, APluginBundleIsLoadedOnlyForAPatchThatNamesItsPlugin) {
    Sandbox box;
    setenv("LV2_PATH", brokenBundleFolder(box).c_str(), 1);
    const std::string loaded = "metadata is broken";

    std::string plain = ".vtx 0.6\ntempo:\n\t120\ncontraptions:\n";
    plain += entry("TestGen", "TestGen_1", "{ 0.5, 441, 1 }");
    plain += entry("SoundOut", "SoundOut", "{ \"\", 0, 0, 0, 300 }");
    plain += "connections:\n\tTestGen_1\t0\tSoundOut\t0\ncontrollers:\nend\n";
    Rendered without = render(box, "plain", plain);
    ASSERT_EQ(without.outcome.status, 0) << without.outcome.err;
    EXPECT_EQ(without.outcome.err.find(loaded), std::string::npos) << without.outcome.err;

    Rendered with = render(box, "plugin", patch("urn:vantrel:test:broken"));
    ASSERT_EQ(with.outcome.status, 1) << "the plug-in is left out: " << with.outcome.err;
    EXPECT_NE(with.outcome.err.find(loaded), std::string::npos) << with.outcome.err;
    EXPECT_NE(with.outcome.err.find("not installed"), std::string::npos) << with.outcome.err;

    Rendered elsewhere = render(box, "elsewhere", patch(kDelay));
    ASSERT_EQ(elsewhere.outcome.status, 1) << "the delay is left out: " << elsewhere.outcome.err;
    EXPECT_NE(elsewhere.outcome.err.find("not installed"), std::string::npos)
        << "the delay is not in this folder: " << elsewhere.outcome.err;
}

// The delay's bundle among every bundle installed, behind a broken one that comes first: the
// render loads the delay's bundle alone and sounds as with nothing else installed.
TEST_F(LV2Render, APatchNamingOnePluginReadsNoOtherBundle) {
    Sandbox box;
    const std::string only = "/usr/lib/lv2";
    Rendered alone = render(box, "alone", patch(kDelay));
    setenv("LV2_PATH", (brokenBundleFolder(box) + ":" + only).c_str(), 1);
    Rendered among = render(box, "among", patch(kDelay));
    ASSERT_EQ(among.outcome.status, 0) << among.outcome.err;
    EXPECT_EQ(among.outcome.err.find("metadata is broken"), std::string::npos) << among.outcome.err;
    ASSERT_EQ(among.samples.size(), 2u * 88200u);
    EXPECT_EQ(among.samples, alone.samples);
}
