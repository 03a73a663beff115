// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>

#include "WaveTestFiles.h"
#include "wave/VTWaveFileInfo.h"

using namespace WaveTestFiles;

namespace {

// One sox output format and what the probe must report for it; a dataOffset of 0 marks a file that
// must come back decoded rather than read in place, and why is printed when an expectation fails.
struct SoxCase {
    const char* name;
    const char* soxFormat;  // sox output options: rate and channels first
    bool good;
    std::uint32_t channels;
    double rate;
    std::uint32_t dataOffset;
    const char* why;
};

// Googletest finds this overload by argument-dependent lookup, so a failing case is shown by its
// name alone.
void PrintTo(const SoxCase& c, std::ostream* os) { *os << c.name; }

class SoxProbeTest : public ::testing::TestWithParam<SoxCase> {};

}  // namespace

// 1000 frames of a sine made by sox in every format a user is likely to have.
TEST_P(SoxProbeTest, ProbesWhatSoxWrites) {
    REQUIRE_SOX();
    const SoxCase& c = GetParam();
    ScratchDir dir;
    std::string file = dir.path(std::string(c.name) + ".wav");
    soxSine(c.soxFormat, file, 1000);

    VTWaveFileInfo info;
    // The return value and info.isGood must agree; for a refused file nothing else in info is
    // checked.
    EXPECT_EQ(probeWaveFile(file, info), c.good) << c.why;
    EXPECT_EQ(info.isGood, c.good) << c.why;
    if (!c.good) return;
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.sampleRate, c.rate);
    EXPECT_EQ(info.frames, 1000u);
    EXPECT_EQ(info.dataOffset, c.dataOffset);
    // decoded must be set exactly when the file has no in-place data offset, as for the 8-bit,
    // 24-bit, extensible and float cases.
    EXPECT_EQ(info.decoded, c.dataOffset == 0);
}

// The lambda names each instantiated test after its case, so the names must be unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Formats, SoxProbeTest,
    ::testing::Values(
        SoxCase{"mono16_22050", "-r 22050 -c 1 -b 16 -e signed", true, 1, 22050, 44, ""},
        SoxCase{"stereo16_44100", "-r 44100 -c 2 -b 16 -e signed", true, 2, 44100, 44, ""},
        SoxCase{"mono16_48000", "-r 48000 -c 1 -b 16 -e signed", true, 1, 48000, 44, ""},
        SoxCase{"stereo16_48000", "-r 48000 -c 2 -b 16 -e signed", true, 2, 48000, 44, ""},
        // The rest are read through libsndfile and converted to 16 bits: no data offset, and
        // at most the first two channels.
        SoxCase{"mono8_22050", "-r 22050 -c 1 -b 8", true, 1, 22050, 0, "8 bits per sample"},
        SoxCase{"stereo8_44100", "-r 44100 -c 2 -b 8", true, 2, 44100, 0, "8 bits per sample"},
        SoxCase{"mono24_44100", "-r 44100 -c 1 -b 24", true, 1, 44100, 0,
                "24 bits, written with an extensible header"},
        SoxCase{"stereo24_48000", "-r 48000 -c 2 -b 24", true, 2, 48000, 0,
                "24 bits, written with an extensible header"},
        SoxCase{"three16_44100", "-r 44100 -c 3 -b 16 -e signed", true, 2, 44100, 0,
                "16 bits, but tagged WAVE_FORMAT_EXTENSIBLE rather than PCM"},
        SoxCase{"float32_44100", "-r 44100 -c 1 -b 32 -e floating-point", true, 1, 44100, 0,
                "floating-point samples"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// 16-bit stereo at 44100 Hz, 10 frames, assembled from chunks.
const Bytes kFmt = chunk("fmt ", fmtBody(1, 2, 44100, 16));
// 40 bytes of data make 10 frames at 2 channels times 2 bytes; every hand case's frame count rests
// on this.
const Bytes kData = chunk("data", Bytes(40, 0x11));

// frames and dataOffset are checked only for cases marked good.
struct HandCase {
    const char* name;
    Bytes file;
    bool good;
    std::uint32_t frames;
    std::uint32_t dataOffset;
};

// A 4-byte ICMT chunk is 12 bytes, the INFO body 16 and the LIST chunk 24, which is why a LIST
// before the data moves the offset from 44 to 68.
Bytes listInfo() {
    Bytes body = {'I', 'N', 'F', 'O'};
    Bytes comment = chunk("ICMT", Bytes{'h', 'i', '!', 0});
    body.insert(body.end(), comment.begin(), comment.end());
    return chunk("LIST", body);
}

// A plain file puts the samples at 44: the 12-byte RIFF header, the 24-byte fmt chunk and the
// 8-byte data header; each case's offset adds the bytes of the chunks placed before the data.
std::vector<HandCase> handCases() {
    // Seven bytes of body give 16 bytes with the pad byte and 15 without, so a reader must accept
    // both the padded and the unpadded layout.
    Bytes odd = chunk("junk", Bytes(7, 0xaa), true);
    Bytes oddNoPad = chunk("junk", Bytes(7, 0xaa), false);
    Bytes wrongForm = riffWave({kFmt, kData});
    // Byte 8 is the first letter of the form type, so the file no longer reads as WAVE.
    wrongForm[8] = 'A';
    Bytes notRiff = riffWave({kFmt, kData});
    // RIFX is the big-endian form id, which must be refused rather than read as RIFF.
    notRiff[0] = 'R', notRiff[1] = 'I', notRiff[2] = 'F', notRiff[3] = 'X';
    return {
        {"Plain", riffWave({kFmt, kData}), true, 10, 44},
        {"ListBeforeData", riffWave({kFmt, listInfo(), kData}), true, 10, 44 + 24},
        {"ListBeforeFmt", riffWave({listInfo(), kFmt, kData}), true, 10, 44 + 24},
        {"FactAndListAfterData", riffWave({kFmt, chunk("fact", Bytes(4, 0)), kData, listInfo()}),
         true, 10, 44 + 12},
        {"OddChunkPadded", riffWave({kFmt, odd, kData}), true, 10, 44 + 16},
        {"OddChunkWithoutPad", riffWave({kFmt, oddNoPad, kData}), true, 10, 44 + 15},
        {"FormatChunkOf18Bytes", riffWave({chunk("fmt ", fmtBody(1, 2, 44100, 16, 2)), kData}),
         true, 10, 46},
        {"OddDataLengthDropsTheHalfFrame", riffWave({kFmt, chunk("data", Bytes(41, 1))}), true, 10,
         44},
        {"EmptyData", riffWave({kFmt, chunk("data", {})}), true, 0, 44},
        {"SixChannels",
         riffWave({chunk("fmt ", fmtBody(1, 6, 8000, 16)), chunk("data", Bytes(120, 0))}), true, 10,
         44},
        {"DataBeforeFormat", riffWave({kData, kFmt}), false, 0, 0},
        {"NoDataChunk", riffWave({kFmt}), false, 0, 0},
        {"NoFormatChunk", riffWave({kData}), false, 0, 0},
        {"NotWave", wrongForm, false, 0, 0},
        {"NotRiff", notRiff, false, 0, 0},
        {"FormatChunkTooShort", riffWave({chunk("fmt ", Bytes(14, 1)), kData}), false, 0, 0},
        {"ZeroChannels", riffWave({chunk("fmt ", fmtBody(1, 0, 44100, 16)), kData}), false, 0, 0},
        {"ZeroRate", riffWave({chunk("fmt ", fmtBody(1, 2, 0, 16)), kData}), false, 0, 0},
        {"Extensible16Bit", riffWave({chunk("fmt ", fmtBody(0xfffe, 2, 44100, 16, 24)), kData}),
         false, 0, 0},
        {"ChunksOutsideTheRiffSize", riffWave({kFmt, kData}, 4 + 24), false, 0, 0},
        {"RiffSizeZero", riffWave({kFmt, kData}, 0), false, 0, 0},
        // Damaged files read as far as they are sound.
        {"RiffSizeLargerThanFile", riffWave({kFmt, kData}, 1000000), true, 10, 44},
        {"DataLengthPastTheEnd",
         [] {
             // Offset 40 is the data chunk's size field (12 plus 24 plus the 4-byte id); the frame
             // count must still come from the 40 bytes really present.
             Bytes b = riffWave({kFmt, kData});
             putU32(b, 40, 0x7ffffff0);
             return b;
         }(),
         true, 10, 44},
        {"DataCutShort",
         [] {
             Bytes b = riffWave({kFmt, kData});
             // Taking 6 bytes from the 40 leaves 34: 8 frames of 4 bytes plus 2 bytes that must be
             // dropped.
             b.resize(b.size() - 6);  // 8 full frames and half of one are left
             return b;
         }(),
         true, 8, 44},
        {"DataHeaderCutOff",
         [] {
             Bytes b = riffWave({kFmt, kData});
             // Only the data chunk's id survives; its size field is gone, so there is no data
             // chunk to use.
             b.resize(40);
             return b;
         }(),
         false, 0, 0},
        {"HugeChunkBeforeData",
         [] {
             Bytes junk = chunk("junk", Bytes(4, 0));
             // The junk chunk's size field is set so that skipping it lands far past the file, and
             // the data chunk behind it can never be reached.
             putU32(junk, 4, 0xfffffff0);
             return riffWave({kFmt, junk, kData});
         }(),
         false, 0, 0},
    };
}

void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }

class HandProbeTest : public ::testing::TestWithParam<HandCase> {};

}  // namespace

TEST_P(HandProbeTest, AcceptsAndRefusesAsItShould) {
    const HandCase& c = GetParam();
    ScratchDir dir;
    std::string file = dir.path("t.wav");
    writeFile(file, c.file);
    VTWaveFileInfo info;
    EXPECT_EQ(probeWaveFile(file, info), c.good);
    ASSERT_EQ(info.isGood, c.good);
    if (!c.good) return;
    EXPECT_EQ(info.frames, c.frames);
    EXPECT_EQ(info.dataOffset, c.dataOffset);
    // The product is widened to 64 bits so a huge frame count cannot wrap around and pass; the
    // data described must fit inside the file.
    EXPECT_LE(info.dataOffset + std::uint64_t(info.frames) * info.channels * 2, c.file.size());
}

INSTANTIATE_TEST_SUITE_P(Files, HandProbeTest, ::testing::ValuesIn(handCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProbeWaveFileTest, MissingEmptyAndUnreadableNamesAreNotGood) {
    ScratchDir dir;
    VTWaveFileInfo info;
    // Set first so the test sees that a failed probe clears it.
    info.isGood = true;
    EXPECT_FALSE(probeWaveFile("", info));
    EXPECT_FALSE(info.isGood);
    EXPECT_FALSE(probeWaveFile(dir.path("absent.wav"), info));
    // A directory opens on some systems but must not be taken for a sound file.
    EXPECT_FALSE(probeWaveFile(dir.dir().string(), info));  // a directory
    writeFile(dir.path("empty.wav"), {});
    EXPECT_FALSE(probeWaveFile(dir.path("empty.wav"), info));
}

// A document may name a FIFO or a device: opening a FIFO for reading would wait for a writer
// forever and a device never ends, so neither is a sound file, and the probe returns at once.
TEST(ProbeWaveFileTest, FifosAndDevicesAreRefusedWithoutWaiting) {
    ScratchDir dir;
    // Mode 0600 limits the FIFO to its owner; the assertion stops the test if no FIFO could be
    // made.
    ASSERT_EQ(::mkfifo(dir.path("pipe.wav").c_str(), 0600), 0);
    VTWaveFileInfo info;
    EXPECT_FALSE(probeWaveFile(dir.path("pipe.wav"), info));
    EXPECT_FALSE(probeWaveFile("/dev/zero", info));
    EXPECT_FALSE(info.isGood);
}

// Every prefix of a sound file, and files of noise with a plausible start, must either be
// refused or describe only bytes the file really holds.
TEST(ProbeWaveFileTest, TruncatedAndGarbageFilesNeverPointOutsideTheFile) {
    ScratchDir dir;
    std::string file = dir.path("t.wav");
    // The 3-byte junk chunk without a pad byte leaves the data chunk at an odd offset, so prefixes
    // cut through every kind of header.
    Bytes whole = riffWave({kFmt, listInfo(), chunk("junk", Bytes(3, 0), false), kData});
    for (std::size_t n = 0; n <= whole.size(); ++n) {
        Bytes cut(whole.begin(), whole.begin() + n);
        writeFile(file, cut);
        VTWaveFileInfo info;
        if (probeWaveFile(file, info)) {
            // The bound is the prefix length n, not the size of the whole file.
            EXPECT_LE(info.dataOffset + std::uint64_t(info.frames) * info.channels * 2, n) << n;
        }
    }

    // A fixed seed makes every run probe the same 300 files.
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        // An empty chunk list leaves only the 12-byte RIFF and WAVE header, followed by up to 199
        // random bytes.
        Bytes b = riffWave({});
        std::size_t n = rng() % 200;
        for (std::size_t k = 0; k < n; ++k) b.push_back(std::uint8_t(rng()));
        // Sprinkle the chunk ids a reader looks for, with random sizes behind them.
        for (const char* id : {"fmt ", "data", "LIST"})
            if (rng() % 2 && b.size() > 20) {
                // The offset stays at 12 or later, keeping the RIFF header whole, and at most 9
                // bytes short of the end, so all 4 id bytes fit.
                std::size_t at = 12 + rng() % (b.size() - 20);
                std::copy(id, id + 4, b.begin() + at);
            }
        // Half the rounds also replace the RIFF size with a random one, which may be far larger or
        // smaller than the file.
        if (rng() % 2) putU32(b, 4, rng());
        writeFile(file, b);
        VTWaveFileInfo info;
        if (probeWaveFile(file, info)) {
            EXPECT_LE(info.dataOffset + std::uint64_t(info.frames) * info.channels * 2, b.size());
        }
    }
}
