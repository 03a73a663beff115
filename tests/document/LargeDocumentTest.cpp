// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "DocumentFixture.h"
#include "signal/SGDynSigContext.h"

namespace vantrel::test {
namespace {

class LargeDocument : public DocumentTest {
protected:
    std::vector<std::string> listedNames() {
        std::vector<std::string> names;
        for (SGDynSigPipe* p : doc->Context().updateList())
            names.push_back(p->owner ? p->owner->name() : std::string("?"));
        return names;
    }

    // The line of the contraption called `name` in `text`.
    static std::string entryOf(const std::string& text, const std::string& name) {
        std::string key = "\t";
        key += name;
        key += '\t';
        const std::size_t at = text.find(key);
        const std::size_t begin = text.rfind('\n', at) + 1;
        return text.substr(begin, text.find('\n', at) - begin + 1);
    }
};

// Reading a document (closing the one before included) builds the update list once, and builds
// the very list the same patch had when it was made edit by edit.
TEST_F(LargeDocument, ReadingBuildsOnceTheListMadeEditByEdit) {
    buildRichPatch(*doc);
    const std::vector<std::string> madeByEdits = listedNames();
    const std::size_t limiters = doc->Context().limiters().size();
    const std::string text = doc->WriteText();
    const std::int32_t stamp = doc->Context().currentStamp();
    ASSERT_TRUE(readText(text));
    EXPECT_EQ(doc->Context().currentStamp(), stamp + 1);
    EXPECT_EQ(listedNames(), madeByEdits);
    EXPECT_EQ(doc->Context().limiters().size(), limiters);
    EXPECT_EQ(doc->WriteText(), text);
}

// A document of 10,000 contraptions and 100,000 connections, feedback among them, opens, plays
// and closes; every connection is read.
TEST_F(LargeDocument, TenThousandContraptionsAndAHundredThousandConnections) {
    VTContraption* out = add("SoundOut");
    VTContraption* gen = add("TestGen");
    VTContraption* mixer = add("4x4Matrix");
    ASSERT_TRUE(out && gen && mixer);
    // Reading the big document below replaces these three; only their names outlive them.
    const std::string outName = out->name();
    const std::string sample = doc->WriteText();
    const std::string genLine = entryOf(sample, gen->name());
    const std::string mixerLine = entryOf(sample, mixer->name());
    auto renamed = [](std::string line, const std::string& from, const std::string& to) {
        std::string key = "\t";
        key += from;
        key += '\t';
        line.replace(line.find(key) + 1, from.size(), to);
        return line;
    };
    // Named as the program names them, so the names are kept as read.
    auto named = [](const char* maker, int k) {
        std::string name = maker;
        name += '_';
        name += std::to_string(k + 2);
        return name;
    };
    auto G = [&](int k) { return named("TestGen", k); };
    auto M = [&](int k) { return named("4x4Matrix", k); };
    constexpr int kGenerators = 1000, kMixers = 8999, kConnections = 100000;
    std::string text = sample.substr(0, sample.find("contraptions:\n"));
    text += "contraptions:\n";
    text += entryOf(sample, out->name());
    for (int k = 0; k < kGenerators; ++k) text += renamed(genLine, gen->name(), G(k));
    for (int k = 0; k < kMixers; ++k) text += renamed(mixerLine, mixer->name(), M(k));
    text += "connections:\n";
    std::mt19937 rng(17);
    auto wire = [&text](const std::string& from, int outlet, const std::string& to, int inlet) {
        text += "\t";
        text += from;
        text += '\t';
        text += std::to_string(outlet);
        text += '\t';
        text += to;
        text += '\t';
        text += std::to_string(inlet);
        text += '\n';
    };
    for (int k = 0; k < kMixers; ++k) wire(M(k), 0, out->name(), 0);
    for (int c = kMixers; c < kConnections; ++c) {
        const int to = static_cast<int>(rng() % kMixers);
        // Mostly from generators and earlier mixers; one in fifty from a later mixer: feedback.
        const int pick = static_cast<int>(rng() % 50);
        std::string from;
        int outlet = static_cast<int>(rng() % 4);
        if (pick < 25) {
            from = G(static_cast<int>(rng() % kGenerators));
            outlet = 0;  // a generator has one outlet
        } else if (pick < 49 && to > 0) {
            from = M(static_cast<int>(rng() % static_cast<unsigned>(to)));
        } else {
            from = M(static_cast<int>(rng() % kMixers));
        }
        wire(from, outlet, M(to), static_cast<int>(rng() % 4));
    }
    text += "end\n";

    ASSERT_TRUE(readText(text));
    ASSERT_EQ(doc->ContraptionCount(), 1 + kGenerators + kMixers);
    int connections = 0;
    for (int i = 0; i < doc->ContraptionCount(); ++i)
        connections += doc->ContraptionAt(i)->connectionCount();
    EXPECT_EQ(connections, kConnections);
    EXPECT_EQ(doc->Context().updateList().size(), std::size_t(1 + kGenerators + kMixers));
    EXPECT_FALSE(doc->Context().limiters().empty());

    for (int b = 0; b < 4; ++b) doc->Context().processBlock();
    const SGSignal& heard = doc->FindContraption(outName)->processor().inletSignal(0);
    for (std::uint32_t i = 0; i < SGBlockSize; ++i) ASSERT_TRUE(std::isfinite(heard[i])) << i;

    doc->Reset();
    EXPECT_EQ(doc->ContraptionCount(), 0);
    EXPECT_TRUE(doc->Context().updateList().empty());
    EXPECT_TRUE(doc->Context().allPipes().empty());
}

}  // namespace
}  // namespace vantrel::test
