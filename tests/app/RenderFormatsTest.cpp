// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AudioTestFiles.h"
#include "ProgramRunner.h"

// The render's output formats, as a user asks for them on the command line, read back by
// libsndfile; reproducible renders with --seed; the clipping report.

namespace {

namespace fs = std::filesystem;
using ProgramRunner::Outcome;
using ProgramRunner::Sandbox;

std::string example(const std::string& name) {
    return std::string(VANTREL_EXAMPLES_DIR) + "/" + name;
}

// ok is true only when the file opened and every frame was read; info holds what libsndfile found
// in the header.
struct Read {
    bool ok = false;
    SF_INFO info{};
    std::vector<double> samples;  // interleaved, full scale 1
};

Read readBack(const std::string& file) {
    Read r;
    // In read mode sf_open fills info from the file's header; info starts zeroed, as read mode
    // expects.
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &r.info);
    if (!sf) return r;
    // sf_readf_double counts frames, so the buffer needs frames × channels values: two seconds of
    // stereo at 44100 Hz is 88200 × 2 = 176400 doubles.
    r.samples.resize(std::size_t(r.info.frames) * std::size_t(r.info.channels));
    r.ok = sf_readf_double(sf, r.samples.data(), r.info.frames) == r.info.frames;
    sf_close(sf);
    return r;
}

// Root mean square of the values from index `from` to the end, leaving out the leading ones.
double rms(const std::vector<double>& s, std::size_t from) {
    double sum = 0.0;
    for (std::size_t k = from; k < s.size(); ++k) sum += s[k] * s[k];
    return std::sqrt(sum / double(s.size() - from));
}

// Rising zero crossings per second of the left channel.
double frequency(const Read& r) {
    int crossings = 0;
    // A stride of 2 walks the left channel of interleaved stereo, and starting at 2 compares each
    // left value with the previous frame's; a 440 Hz tone over two seconds gives about 880 rising
    // crossings.
    for (std::size_t i = 2; i < r.samples.size(); i += 2)
        if (r.samples[i - 2] < 0 && r.samples[i] >= 0) ++crossings;
    // Frames over the sample rate is the length in seconds, so 880 crossings over 2 s give 440 Hz.
    return crossings / (double(r.info.frames) / r.info.samplerate);
}

// One row of the format table: the options added to the render, the output file whose extension
// may pick the container, and what libsndfile must then report.
struct FormatCase {
    const char* name;
    const char* file;
    std::vector<std::string> options;
    int format;  // libsndfile's major | sub format
    int rate;
};

// Google Test prints a failing case's parameter with this, showing its name instead of raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class RenderFormats : public ::testing::TestWithParam<FormatCase> {};

}  // namespace

// One bar of the 440 Hz test tone at 120 BPM in each format: the container, sample format and
// rate asked for, the whole length, and the tone at the level of the 16-bit WAV render.
TEST_P(RenderFormats, WritesTheFormatAskedFor) {
    const FormatCase& c = GetParam();
    Sandbox box;
    const std::string reference = box.path("reference.wav");
    // The reference is the render with no options, the default 16-bit WAV at 44100 Hz, against
    // which the level is measured.
    ASSERT_EQ(box.run({"--render", example("test-tone.vtx"), reference}).status, 0);
    const std::string out = box.path(c.file);
    std::vector<std::string> args = {"--render", example("test-tone.vtx"), out};
    // The case's options follow the output path on the command line.
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome o = box.run(args);
    ASSERT_EQ(o.status, 0) << o.err;

    const Read want = readBack(reference);
    const Read got = readBack(out);
    ASSERT_TRUE(want.ok);
    ASSERT_TRUE(got.ok) << sf_strerror(nullptr);
    EXPECT_EQ(got.info.format, c.format);
    EXPECT_EQ(got.info.samplerate, c.rate);
    EXPECT_EQ(got.info.channels, 2);
    // 88200 frames at 44100 Hz are two seconds; scaled to the case's rate, 48000 Hz expects 96000
    // frames and 22050 Hz expects 44100, within one frame.
    EXPECT_NEAR(double(got.info.frames), 88200.0 * c.rate / 44100.0, 1.0) << "two seconds";
    // The level in dB relative to the reference, skipping the first 2000 interleaved values (1000
    // frames) of each; 0.05 dB allows an RMS ratio of about 1.006.
    EXPECT_NEAR(20 * std::log10(rms(got.samples, 2000) / rms(want.samples, 2000)), 0.0, 0.05);
    EXPECT_NEAR(frequency(got), 440.0, 2.0);
    EXPECT_TRUE(fs::exists(out));
    // A render that completed leaves no temporary file beside its output.
    EXPECT_FALSE(fs::exists(out + ".tmp"));
}

// The last argument makes each case's name the test's suffix instead of its index, so names must
// be unique; format_overrides_name writes a .snd file that --format flac still makes FLAC.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderFormats,
    ::testing::Values(
        FormatCase{"wav24", "tone.wav", {"--bits", "24"}, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100},
        FormatCase{"wavfloat", "tone.wav", {"--bits=32f"}, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100},
        FormatCase{"wav16_48000_tpdf", "tone.wav", {"--rate", "48000", "--dither", "tpdf"},
                   SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000},
        FormatCase{"wav16_tpdf", "tone.wav", {"--dither", "tpdf"},
                   SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100},
        FormatCase{"flac16", "tone.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100},
        FormatCase{"flac24_96000", "tone.flac", {"--bits", "24", "--rate", "96000"},
                   SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000},
        FormatCase{"aiff16", "tone.aif", {}, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100},
        FormatCase{"aiff24_22050", "tone.aiff", {"--bits", "24", "--rate", "22050"},
                   SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 22050},
        FormatCase{"format_overrides_name", "tone.snd", {"--format", "flac"},
                   SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100}),
    [](const auto& info) { return std::string(info.param.name); });

// The default is the 16-bit WAV of every earlier render; asking for it by name changes nothing.
TEST(RenderFormat, SixteenBitWavAskedForByNameIsTheDefaultByteForByte) {
    Sandbox box;
    const std::string plain = box.path("plain.wav"), named = box.path("named.wav");
    // The render with no format options, compared below against one that spells out every default.
    ASSERT_EQ(box.run({"--render", example("test-tone.vtx"), plain}).status, 0);
    const Outcome o = box.run({"--render", example("test-tone.vtx"), named, "--bits", "16",
                               "--rate", "44100", "--format", "wav", "--dither", "none"});
    ASSERT_EQ(o.status, 0) << o.err;
    // Comparing raw bytes makes the headers match too, not only the samples.
    EXPECT_EQ(AudioTestFiles::readBytes(plain), AudioTestFiles::readBytes(named));
}

TEST(RenderFormat, ImpossibleFormatsAreRefusedBeforeRendering) {
    Sandbox box;
    struct Case {
        std::vector<std::string> options;
        const char* file;
        const char* message;
    };
    // Each case: the options, the output file, and text that must appear on standard error.
    const Case cases[] = {
        {{"--bits", "32f"}, "x.flac", "FLAC holds 16 or 24 bits, not 32-bit float"},
        {{"--bits", "32f", "--format", "flac"}, "x.wav", "FLAC holds 16 or 24 bits"},
        {{"--bits", "8"}, "x.wav", "--bits must be 16, 24 or 32f, not \"8\""},
        {{"--rate", "100"}, "x.wav", "--rate must be a whole number of Hz from 8000 to 384000"},
        {{"--rate", "44100.5"}, "x.wav", "--rate must be a whole number"},
        {{"--format", "mp3"}, "x.wav", "--format must be wav, flac or aiff, not \"mp3\""},
        {{"--dither", "noise"}, "x.wav", "--dither must be none or tpdf"},
        {{"--seed", "-1"}, "x.wav", "--seed must be a whole number from 0 to 32767"},
        {{"--bits", "24"}, "-", "standard output (\"-\") takes only 16-bit WAV"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--render", example("test-tone.vtx")};
        // "-" is passed as it is, meaning standard output; every other name is placed in the
        // sandbox.
        args.push_back(c.file == std::string("-") ? "-" : box.path(c.file));
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome o = box.run(args);
        // Status 2, the same as other refused arguments.
        EXPECT_EQ(o.status, 2) << c.message;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        // Nothing is created under the output's name, not even for the "-" case, where
        // box.path("-") must stay absent.
        EXPECT_FALSE(fs::exists(box.path(c.file))) << c.message;
    }
}

// The examples whose sound comes partly from generators seeded by the clock render the same
// twice with the same --seed.
TEST(RenderFormat, TheSameSeedRendersTheSameFileTwice) {
    Sandbox box;
    for (const char* patch : {"loops.vtx", "groove.vtx", "textures.vtx"}) {
        // The same two outputs serve each patch, every render overwriting them.
        const std::string a = box.path("a.wav"), b = box.path("b.wav");
        for (const std::string& out : {a, b}) {
            // Timed mode with three seconds and the same seed for both renders of a patch.
            const Outcome o = box.run({"--render", example(patch), out, "--mode", "timed",
                                       "--length", "3", "--seed", "1234"});
            ASSERT_EQ(o.status, 0) << patch << ": " << o.err;
        }
        EXPECT_EQ(AudioTestFiles::readBytes(a), AudioTestFiles::readBytes(b)) << patch;
    }
    // The dither of a reduced render follows the seed too.
    const std::string a = box.path("a.flac"), b = box.path("b.flac");
    for (const std::string& out : {a, b})
        ASSERT_EQ(box.run({"--render", example("textures.vtx"), out, "--dither", "tpdf",
                           "--seed", "99"})
                      .status,
                  0);
    EXPECT_EQ(AudioTestFiles::readBytes(a), AudioTestFiles::readBytes(b));
}

// Three tones of half full scale summed into each channel go beyond full scale: the integer
// render cuts them and says how much, the float render keeps them and says nothing.
TEST(RenderFormat, ClippingIsReportedAndFloatKeepsWhatIsBeyondFullScale) {
    Sandbox box;
    std::ifstream in(example("test-tone.vtx"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The line from the tab before TestGen through its newline; the length is the newline's
    // position minus the start plus one, so the newline is kept.
    const std::string line = text.substr(text.find("\tTestGen\t"),
                                         text.find('\n', text.find("\tTestGen\t")) -
                                             text.find("\tTestGen\t") + 1);
    std::string loud = text;
    for (int k = 2; k <= 3; ++k) {
        std::string copy = line;
        // 9 is the length of "TestGen_1"; the copies become TestGen_2 and TestGen_3.
        copy.replace(copy.find("TestGen_1"), 9, "TestGen_" + std::to_string(k));
        // Each copy goes before the SoundOut line, adding a generator beside the first.
        loud.insert(loud.find("\tSoundOut\tSoundOut"), copy);
        const std::string name = "TestGen_" + std::to_string(k);
        // Inserted before "controllers:", these lines connect the new generator to SoundOut's
        // inlets 0 and 1, both channels.
        loud.insert(loud.find("controllers:"),
                    "\t" + name + "\t0\tSoundOut\t0\n\t" + name + "\t0\tSoundOut\t1\n");
    }
    const std::string patch = box.path("loud.vtx");
    std::ofstream(patch) << loud;

    const Outcome o = box.run({"--render", patch, box.path("loud.wav")});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("clipped "), std::string::npos) << o.err;
    // Three half-scale tones peak at 1.5, and 20 log10(1.5) ≈ 3.52 gives "+3.5 dBFS".
    EXPECT_NE(o.err.find(" samples, peak +3.5 dBFS\n"), std::string::npos) << o.err;

    const Outcome f = box.run({"--render", patch, box.path("loud-float.wav"), "--bits", "32f"});
    ASSERT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(f.err.find("clipped"), std::string::npos) << f.err;
    const Read r = readBack(box.path("loud-float.wav"));
    ASSERT_TRUE(r.ok);
    double peak = 0.0;
    for (double s : r.samples) peak = std::max(peak, std::fabs(s));
    // The 32-bit float file keeps the 1.5 peak unclipped.
    EXPECT_NEAR(peak, 1.5, 0.01) << "values beyond full scale are kept";

    // A single tone stays within full scale, so no clipping is reported.
    const Outcome quiet = box.run({"--render", example("test-tone.vtx"), box.path("q.wav")});
    EXPECT_EQ(quiet.err.find("clipped"), std::string::npos) << quiet.err;
}
