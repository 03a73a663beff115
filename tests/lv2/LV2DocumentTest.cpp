// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <thread>

#include "LV2TestPlugins.h"
#include "document/DocumentFixture.h"
#include "library/plugins/lv2/LV2StateText.h"

using namespace vantrel::test;
using namespace vantrel::test::lv2;

namespace {

// Fixture for document tests with LV2 plug-ins. SetUp runs the plug-in scan before the base
// document setup, so each test can add the scanned LV2 kinds by their URI.
class LV2Document : public DocumentTest {
protected:
    void SetUp() override {
        scan();
        DocumentTest::SetUp();
    }

    // Adds a contraption of the given kind to the document. A null result records a non-fatal
    // failure naming the URI, and the pointer is still returned so the caller can ASSERT on it and
    // stop.
    VTContraption* addPlugin(const char* uri) {
        VTContraption* c = add(uri);
        EXPECT_NE(c, nullptr) << uri;
        return c;
    }

    // The stateful test plug-in's level after one block: its restored state, before any
    // work it schedules is answered.
    static float levelNow(VTContraption& c) { return runSilence(processor(c), 1).back(); }

    // Reads the saved patch.vtx and returns the first line that holds the name as a whole
    // tab-delimited field. It returns an empty string when no line matches, so the following find
    // checks fail and print that empty line.
    std::string entryLine(const std::string& name) {
        for (const std::string& line : splitLines(readWholeFile(file("patch.vtx"))))
            if (line.find("\t" + name + "\t") != std::string::npos) return line;
        return {};
    }
};

}  // namespace

TEST_F(LV2Document, PropertiesAndThePluginsStateTravelThroughTheDocument) {
    VTContraption* delay = addPlugin(kDelay);
    VTContraption* stateful = addPlugin(kStateful);
    ASSERT_TRUE(delay && stateful);
    processor(*delay).parameter(2).setValue(0.25);
    processor(*stateful).parameter(0).setValue(2.5);
    // The worker sets the level the state holds: twice the load.
    float level = 0.0f;
    // The level comes from the worker's answer, not from the block that set the load, so this
    // polls. It stops at the first block that reports 5.0 (the load 2.5 doubled), or after 200
    // tries 2 ms apart.
    for (int b = 0; b < 200 && level != 5.0f; ++b) {
        level = levelNow(*stateful);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(level, 5.0f);
    // The one connection, stateful outlet 0 to delay inlet 0, is counted again on the delay after
    // the file is read back.
    ASSERT_TRUE(doc->Connect(stateful, 0, delay, 0));
    ASSERT_TRUE(doc->WriteFile(file("patch.vtx")));

    const std::string line = entryLine("MDA_Delay_1");
    // The entry must start with tab, URI, instance name and the six property values in port order.
    // The third value is the 0.25 set above; the others are the delay's defaults.
    EXPECT_EQ(line.find("\t" + std::string(kDelay) + "\tMDA_Delay_1\t{ 0.5, 0.27, 0.25, 0.5, 0.33, 0.5 }\t"), 0u)
        << line;
    EXPECT_NE(line.find(" }{ }{ "), std::string::npos) << "a plug-in without state keeps { }";
    const std::string statefulLine = entryLine("Vantrel_Test__Stateful__worker__1");
    // The stateful plug-in's state group holds its level property as key, type, flags and value
    // bytes separated by commas, in the LV2StateText form.
    EXPECT_NE(statefulLine.find("{ urn:vantrel:test#level,http://lv2plug.in/ns/ext/atom#Float,3,0000a040 }"),
              std::string::npos)
        << statefulLine;

    // Reset empties the document, so ReadFile has to rebuild every contraption, property, state
    // and connection from the file alone.
    doc->Reset();
    bool changed = false;
    ASSERT_TRUE(doc->ReadFile(file("patch.vtx"), changed));
    EXPECT_TRUE(box.messages.empty());
    VTContraption* delay2 = doc->FindContraption("MDA_Delay_1");
    VTContraption* stateful2 = doc->FindContraption("Vantrel_Test__Stateful__worker__1");
    ASSERT_TRUE(delay2 && stateful2);
    EXPECT_EQ(processor(*delay2).parameter(2).value(), 0.25);
    EXPECT_EQ(processor(*stateful2).parameter(0).value(), 2.5);
    // levelNow runs only one block, so a 5.0 here comes from the restored state and not from a new
    // answer of the worker.
    EXPECT_EQ(levelNow(*stateful2), 5.0f) << "the level came back with the state";
    EXPECT_EQ(delay2->connectionCount(), 1);
}

TEST_F(LV2Document, StateThePluginRefusesLeavesItsDefaultsAndSaysSo) {
    VTContraption* stateful = addPlugin(kStateful);
    ASSERT_TRUE(stateful);
    ASSERT_TRUE(doc->WriteFile(file("patch.vtx")));
    std::string text = readWholeFile(file("patch.vtx"));
    // The state a fresh stateful plug-in writes contains this text. Its offset is used to find the
    // brace group to overwrite.
    const std::string good = "atom#Float,3,00000000";
    const std::size_t at = text.find(good);
    ASSERT_NE(at, std::string::npos) << text;
    struct Case {
        const char* state;
        const char* why;
    };
    const Case cases[] = {
        {"urn:vantrel:test#level,http://lv2plug.in/ns/ext/atom#Int,3,05000000", "a type refused"},
        {"not-a-state", "text that does not parse"},
        {"urn:vantrel:test#level,http://lv2plug.in/ns/ext/atom#Float,3,0000a0", "a short value"},
    };
    for (const Case& c : cases) {
        std::string broken = text;
        // open is the last "{ " before the state text and close the first " }" after it. The
        // replace below swaps exactly the inside of that group, starting past the two characters
        // of "{ ".
        const std::size_t open = broken.rfind("{ ", at);
        const std::size_t close = broken.find(" }", at);
        broken.replace(open + 2, close - open - 2, c.state);
        // Messages are cleared for each case, so the size check counts only that case's message.
        box.messages.clear();
        // A state the plug-in refuses must not fail the read: the contraption is still made.
        ASSERT_TRUE(readText(broken)) << c.why;
        VTContraption* read = doc->FindContraption("Vantrel_Test__Stateful__worker__1");
        ASSERT_NE(read, nullptr) << c.why;
        // A level of 0.0 shows the plug-in kept its default state.
        EXPECT_EQ(levelNow(*read), 0.0f) << c.why;
        ASSERT_EQ(box.messages.size(), 1u) << c.why;
        EXPECT_NE(box.messages[0].text.find("refused"), std::string::npos) << c.why;
    }
}

TEST_F(LV2Document, MissingKindsAreSkippedWithOneMessageListingEveryEntry) {
    VTContraption* gen = add("TestGen");
    VTContraption* delay = addPlugin(kDelay);
    VTContraption* out = add("SoundOut");
    ASSERT_TRUE(gen && delay && out);
    ASSERT_TRUE(doc->Connect(gen, 0, delay, 0));
    ASSERT_TRUE(doc->Connect(delay, 0, out, 0));
    ASSERT_TRUE(doc->WriteFile(file("patch.vtx")));
    std::string text = readWholeFile(file("patch.vtx"));
    // Two entries of a plug-in not installed, one of another, and an unknown built-in name.
    auto replaceAll = [&text](const std::string& from, const std::string& to) {
        // Each search resumes past the text just inserted, so the loop cannot match its own
        // replacement again.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    // Every occurrence of the delay's URI, in its entry line too, becomes a URI that is not
    // installed.
    replaceAll(kDelay, "http://example.org/plugins/gone");
    const std::string entry = text.substr(text.find("\thttp://example.org/plugins/gone"));
    const std::string line = entry.substr(0, entry.find('\n') + 1);
    std::string second = line;
    second.replace(second.find("MDA_Delay_1"), 11, "MDA_Delay_2");
    std::string third = line;
    third.replace(third.find("http://example.org/plugins/gone"), 31, "urn:other:missing");
    third.replace(third.find("MDA_Delay_1"), 11, "Other_1");
    std::string unknown = line;
    unknown.replace(unknown.find("http://example.org/plugins/gone"), 31, "NoSuchKind");
    unknown.replace(unknown.find("MDA_Delay_1"), 11, "NoSuchKind_1");
    // The three copies go right after the original entry, so the file has four entries that cannot
    // be made.
    text.insert(text.find(line) + line.size(), second + third + unknown);

    ASSERT_TRUE(readText(text));
    // Only the generator and the sound output remain, in this order.
    EXPECT_EQ(names(), (std::vector<std::string>{"TestGen_1", "SoundOut"}));
    // Both of the delay's connections went with it, so SoundOut has none.
    EXPECT_EQ(doc->FindContraption("SoundOut")->connectionCount(), 0) << "its connections too";
    ASSERT_EQ(box.messages.size(), 1u);
    EXPECT_EQ(box.messages[0].text,
              "Some contraptions of this document could not be made; they and their connections "
              "were left out:\n"
              "MDA_Delay_1: cannot make 'http://example.org/plugins/gone': this LV2 plug-in is not "
              "installed\n"
              "MDA_Delay_2: cannot make 'http://example.org/plugins/gone': this LV2 plug-in is not "
              "installed\n"
              "Other_1: cannot make 'urn:other:missing': this LV2 plug-in is not installed\n"
              "NoSuchKind_1: cannot make 'NoSuchKind': no built-in kind or installed VST plug-in "
              "has this name");
}

TEST(LV2StateText, EncodingRoundTripsAndKeepsTheTokenFreeOfSeparators) {
    // Key and type hold space, braces, comma, semicolon and percent, so the encoder must escape
    // them. The value bytes include 0x00 and 0xff.
    LV2StateText::Property p{"urn:a b{c}", "urn:t,y;p%e", 3, {0x00, 0xff, 0x7b, 0x20}};
    const std::string text = LV2StateText::encode({p, p});
    // Leaving out space, tab, newline and braces lets the text sit as one token inside a "{ ... }"
    // group of the document.
    for (char c : std::string(" \t\n{}"))
        EXPECT_EQ(text.find(c), std::string::npos) << int(c);
    auto back = LV2StateText::decode(text);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[1].key, p.key);
    EXPECT_EQ((*back)[1].type, p.type);
    EXPECT_EQ((*back)[1].flags, 3u);
    EXPECT_EQ((*back)[1].value, p.value);
    // Each of these must be rejected: empty text, too few fields, flags that are not a number,
    // odd-length or non-hex value bytes, a cut-off percent escape, and an empty value.
    for (const char* bad : {"", "a,b,c", "urn:a,urn:b,x,00", "urn:a,urn:b,1,0", "urn:a,urn:b,1,zz",
                            "urn:%4,urn:b,1,00", "urn:a,urn:b,1,"})
        EXPECT_FALSE(LV2StateText::decode(bad)) << bad;
}

TEST_F(LV2Document, PresetSlotsHoldThePluginsPropertiesAndTravelWithTheDocument) {
    VTContraption* delay = addPlugin(kDelay);
    ASSERT_TRUE(delay);
    LV2SignalProcessor& p = processor(*delay);
    p.parameter(0).setValue(0.125);
    // Slot 4 takes the current value 0.125 of property 0.
    delay->storePreset(4);
    p.parameter(0).setValue(0.75);
    delay->forgetCurrentPreset();  // as an edit in the editor does
    // The recall has to restore 0.125 after the edit to 0.75.
    delay->recallPreset(4);
    EXPECT_EQ(p.parameter(0).value(), 0.125);
    ASSERT_TRUE(doc->WriteFile(file("patch.vtx")));
    doc->Reset();
    bool changed = false;
    ASSERT_TRUE(doc->ReadFile(file("patch.vtx"), changed));
    VTContraption* read = doc->FindContraption("MDA_Delay_1");
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->isPresetSet(4));
    // The value is moved away first, so the recall from the slot that was read back has a visible
    // effect.
    processor(*read).parameter(0).setValue(0.5);
    read->recallPreset(4);
    EXPECT_EQ(processor(*read).parameter(0).value(), 0.125);
}

TEST_F(LV2Document, NoteConnectionsBetweenPluginsTravelThroughTheDocument) {
    VTContraption* first = addPlugin(kMidiEcho);
    VTContraption* second = addPlugin(kMidiEcho);
    ASSERT_TRUE(first && second);
    // Links note outlet 0 of the first echo to note inlet 0 of the second.
    ASSERT_TRUE(doc->ConnectNotes(first, 0, second, 0));
    ASSERT_TRUE(doc->WriteFile(file("patch.vtx")));
    const std::string text = readWholeFile(file("patch.vtx"));
    // The note connection is written as source name, "n0", destination name, "n0", tab-separated
    // on its own line.
    EXPECT_NE(text.find("\tVantrel_Test__MIDI_Echo_1\tn0\tVantrel_Test__MIDI_Echo_2\tn0\n"),
              std::string::npos)
        << text;

    doc->Reset();
    bool changed = false;
    ASSERT_TRUE(doc->ReadFile(file("patch.vtx"), changed));
    EXPECT_TRUE(box.messages.empty());
    VTContraption* second2 = doc->FindContraption("Vantrel_Test__MIDI_Echo_2");
    ASSERT_NE(second2, nullptr);
    ASSERT_EQ(second2->noteConnectionCount(), 1);
    EXPECT_EQ(second2->noteConnection(0).source, doc->FindContraption("Vantrel_Test__MIDI_Echo_1"));
}
