// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DocumentFixture.h"
#include "document/VTDocumentMessages.h"

// Everything a document names that the program cannot give it is said: entries that cannot be
// made (in one message, and kept for the command line), and sound files the players cannot play.
namespace vantrel::test {
namespace {

using LeftOutEntries = DocumentTest;
namespace M = VTDocumentMessages;

// Twenty empty preset slots, the first one and 19 more, joined by commas inside braces.
std::string emptyPresets() {
    std::string s = "{ {  }";
    for (int k = 1; k < 20; ++k) s += ", {  }";
    return s + " }";
}

// An entry is a tab-separated kind, name, values and presets, then a fixed tail, a trailing tab
// and a newline.
std::string entry(const std::string& kind, const std::string& name, const std::string& values) {
    return "\t" + kind + "\t" + name + "\t" + values + "\t" + emptyPresets() +
           "{ }{ 0 0 F Z Z 0 0 Z Z Z Z  }\t\n";
}

std::string soundOut() { return entry("SoundOut", "SoundOut", "{ \"\", 0, 0, 0, 300 }"); }

// A RIFF WAVE file of a given format tag and sample size holding `frames` mono frames of zeros.
std::string wave(std::uint16_t tag, std::uint16_t bits, std::uint32_t frames) {
    // u16 writes little-endian, low byte first, and u32 writes its low half before its high half;
    // 44100 (0xAC44) becomes the bytes 44 AC 00 00.
    auto u16 = [](std::uint16_t v) { return std::string{char(v & 0xff), char(v >> 8)}; };
    auto u32 = [&u16](std::uint32_t v) { return u16(v & 0xffff) + u16(v >> 16); };
    // The frames are mono, so 100 frames of 16 bits take 200 bytes. The RIFF size of 36 + bytes
    // covers "WAVE", the 24-byte fmt chunk and the 8-byte data header. The fmt fields are the tag,
    // 1 channel, 44100 Hz, the byte rate, the block align and the bits per sample.
    const std::uint32_t bytes = frames * (bits / 8);
    return "RIFF" + u32(36 + bytes) + "WAVEfmt " + u32(16) + u16(tag) + u16(1) + u32(44100) +
           u32(44100 * (bits / 8)) + u16(bits / 8) + u16(bits) + "data" + u32(bytes) +
           std::string(bytes, '\0');
}

// The names follow the program's own numbering, so all 1500 are kept as read without any message,
// and the next TestGen from the menu goes on at 1501.
TEST_F(LeftOutEntries, FifteenHundredOfAKindAreAllMadeWithTheirNamesAndConnections) {
    std::string text = ".vtx 0.6\ncontraptions:\n";
    for (int n = 1; n <= 1500; ++n)
        text += entry("TestGen", "TestGen_" + std::to_string(n), "{ 0.0005, 441, 1 }");
    text += soundOut() + "connections:\n";
    for (int n = 1; n <= 1500; ++n) text += "\tTestGen_" + std::to_string(n) + "\t0\tSoundOut\t0\n";
    text += "controllers:\nend\n";
    ASSERT_TRUE(readText(text));
    EXPECT_TRUE(box.messages.empty());
    EXPECT_TRUE(doc->LeftOut().empty());
    ASSERT_EQ(doc->ContraptionCount(), 1501);
    for (int n = 1; n <= 1500; ++n)
        ASSERT_EQ(doc->ContraptionAt(n - 1)->name(), "TestGen_" + std::to_string(n));
    EXPECT_EQ(doc->FindContraption("SoundOut")->connectionCount(), 1500);
    // The next one from the menu carries on the numbering.
    VTContraption* next = add("TestGen");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->name(), "TestGen_1501");
    // And the document is written as it was read.
    const std::string written = doc->WriteText();
    EXPECT_NE(written.find("\tTestGen\tTestGen_1500\t"), std::string::npos);
    EXPECT_NE(written.find("\tTestGen_1500\t0\tSoundOut\t0\n"), std::string::npos);
}

TEST_F(LeftOutEntries, EveryEntryThatCannotBeMadeIsNamedInOneMessage) {
    const std::string longUri = "http://example.org/plugins/" + std::string(150, 'x');
    const std::string tooLong = "urn:" + std::string(230, 'y');
    // The blank line with only spaces makes no entry and no report, while the RingAM entry without
    // a name is reported as "(no name)".
    const std::string text =
        ".vtx 0.6\ncontraptions:\n" + entry("TestGen", "TestGen_1", "{ 0.5, 441, 1 }") +
        entry("Nekobi", "Nekobi_1", "{ 0.5 }") +      // a VST plug-in that is not installed
        entry("TestGem", "TestGem_1", "{ 0.5 }") +    // a misspelt kind
        entry(longUri, "Long_1", "{ }") +             // an LV2 plug-in of a long URI
        entry(tooLong, "TooLong_1", "{ }") +          // a kind no program could have written
        soundOut() + soundOut() +                     // a patch holds one SoundOut
        "\tRingAM\n" +                                // an entry without a name
        "\t   \n" +                                   // no entry at all
        "connections:\n\tTestGen_1\t0\tNekobi_1\t0\n\tNekobi_1\t0\tSoundOut\t0\n"
        "\tTestGen_1\t0\tSoundOut\t1\ncontrollers:\nend\n";
    ASSERT_TRUE(readText(text));
    EXPECT_EQ(names(), (std::vector<std::string>{"TestGen_1", "SoundOut"}));
    // The connections that touch Nekobi_1 go with it.
    EXPECT_EQ(doc->FindContraption("SoundOut")->connectionCount(), 1) << "only TestGen_1's";

    const std::vector<std::string> lines = {
        std::string("Nekobi_1: cannot make 'Nekobi': ") + M::kKindNotInstalled,
        std::string("TestGem_1: cannot make 'TestGem': ") + M::kKindNotInstalled,
        "Long_1: cannot make '" + longUri + "': " + M::kPluginNotInstalled,
        "TooLong_1: cannot make '" + tooLong.substr(0, 60) + "...': " + M::kKindTooLong,
        std::string("SoundOut: cannot make 'SoundOut': ") + M::kOnlyOne,
        std::string("(no name): cannot make 'RingAM': ") + M::kNoName,
    };
    std::vector<std::string> kept;
    // LeftOut keeps one line per entry in the order of the file, for the command line to use.
    for (const VTDocument::LeftOutEntry& e : doc->LeftOut()) kept.push_back(e.line());
    EXPECT_EQ(kept, lines);

    ASSERT_EQ(box.messages.size(), 1u);
    std::string expected = M::kLeftOut;
    for (const std::string& line : lines) expected += "\n" + line;
    // The single box starts with kLeftOut and puts each entry on its own line under it, with the
    // caption "Vantrel" and an OK button.
    EXPECT_EQ(box.messages[0].text, expected);
    EXPECT_EQ(box.messages[0].caption, "Vantrel");
    EXPECT_EQ(box.messages[0].buttons, VTMessageButtons::Ok);

    // The next document starts with a clean list.
    box.messages.clear();
    // Reading the next document empties the list and shows no message.
    ASSERT_TRUE(readText(".vtx 0.6\ncontraptions:\n" + soundOut() + "end\n"));
    EXPECT_TRUE(doc->LeftOut().empty());
    EXPECT_TRUE(box.messages.empty());
}

TEST_F(LeftOutEntries, ADamagedDocumentSaysSoAndWhatWasLeftOutInTheSameMessage) {
    // Cut off before its "end" line.
    EXPECT_FALSE(readText(".vtx 0.6\ncontraptions:\n" + entry("TestGem", "TestGem_1", "{ }") +
                          entry("TestGen", "TestGen_1", "{ 0.5, 441, 1 }")));
    EXPECT_EQ(names(), std::vector<std::string>{"TestGen_1"});
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(box.messages[0].text, std::string(M::kOpenFailed) + "\n" + M::kLeftOut +
                                        "\nTestGem_1: cannot make 'TestGem': " +
                                        M::kKindNotInstalled);
}

TEST_F(LeftOutEntries, AThousandMissingEntriesMakeOneMessageOfBoundedLength) {
    std::string text = ".vtx 0.6\ncontraptions:\n";
    for (int n = 1; n <= 1000; ++n)
        text += entry("Nekobi", "Nekobi_" + std::to_string(n), "{ 0.5 }");
    ASSERT_TRUE(readText(text + "end\n"));
    EXPECT_EQ(doc->LeftOut().size(), 1000u) << "the command line lists them all";
    ASSERT_EQ(box.messages.size(), 1u);
    const std::vector<std::string> shown = splitLines(box.messages[0].text);
    // The box shows the header, kLeftOutShown entries and one closing line that counts the rest,
    // while LeftOut still keeps all 1000.
    ASSERT_EQ(shown.size(), 1u + M::kLeftOutShown + 1u);
    EXPECT_EQ(shown[1], std::string("Nekobi_1: cannot make 'Nekobi': ") + M::kKindNotInstalled);
    EXPECT_EQ(shown.back(), "... and " + std::to_string(1000 - M::kLeftOutShown) + " more.");
}

// The players are made even when their files are bad, and no box appears. Problems are listed per
// contraption and per file slot in the order of the document; good.wav, the 24-bit and float files
// and the empty name are not reported.
TEST_F(LeftOutEntries, SoundFilesThePlayersCannotPlayAreNamedWithTheReason) {
    writeWholeFile(dir / "good.wav", wave(1, 16, 100));
    writeWholeFile(dir / "x.flac", "fLaC\0\0\0\x22 not really a flac stream");
    writeWholeFile(dir / "notes.wav", "these are words, not sound\n");
    writeWholeFile(dir / "deep.wav", wave(1, 24, 100));
    writeWholeFile(dir / "float.wav", wave(3, 32, 100));
    // A wave file with zero frames is reported as holding no sound.
    writeWholeFile(dir / "empty.wav", wave(1, 16, 0));
    // A directory with a .wav name is reported as not being a file.
    std::filesystem::create_directory(dir / "folder.wav");
    const std::string text =
        ".vtx 0.6\ncontraptions:\n" +
        entry("LoopPlayer", "LoopPlayer_1", "{ \"x.flac\", 1, 1, 0, 0 }") +
        entry("LoopPlayer", "LoopPlayer_2", "{ \"good.wav\", 1, 1, 0, 0 }") +
        entry("Drums", "Drums_1",
              "{ 0.5, 0, 0, \"missing.wav\", \"good.wav\", \"notes.wav\", \"\", \"deep.wav\", "
              "0.5, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }") +
        entry("BubbleBlower", "BubbleBlower_1", "{ \"float.wav\" }") +
        entry("BubbleBlower", "BubbleBlower_2", "{ \"empty.wav\" }") +
        entry("LoopPlayer", "LoopPlayer_3", "{ \"" + file("folder.wav") + "\", 1, 1, 0, 0 }") +
        "end\n";
    ASSERT_TRUE(readText(text));
    ASSERT_EQ(doc->ContraptionCount(), 6);
    EXPECT_TRUE(box.messages.empty()) << "the players are all made";
    const std::vector<std::string> expected = {
        "LoopPlayer_1: cannot read 'x.flac': it is not a sound file that can be read (WAV, "
        "AIFF, FLAC, Ogg and the other formats of libsndfile)",
        "Drums_1: cannot read 'missing.wav': no such file or directory",
        "Drums_1: cannot read 'notes.wav': it is not a sound file that can be read (WAV, AIFF, "
        "FLAC, Ogg and the other formats of libsndfile)",
        "BubbleBlower_2: cannot read 'empty.wav': it holds no sound",
        "LoopPlayer_3: cannot read '" + file("folder.wav") + "': it is not a file",
    };
    EXPECT_EQ(doc->SoundFileProblems(), expected);
}

}  // namespace
}  // namespace vantrel::test
