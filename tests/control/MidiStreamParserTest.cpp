// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "control/KDMidiStreamParser.h"

namespace {

using Msg = std::array<int, 3>;

// Records every message the parser reports, widened to ints, so a case can compare whole lists
// with EXPECT_EQ.
struct Collect : KDMidiStreamParser::Sink {
    std::vector<Msg> got;
    // Each report is three bytes; a message with one data byte comes with zero as its third, as
    // the expected lists show: {0xC3, 5} is recorded as {0xC3, 5, 0}.
    void midiMessage(std::uint8_t s, std::uint8_t a, std::uint8_t b) override {
        got.push_back({s, a, b});
    }
};

// One parser serves every delivery, so running status and an open system exclusive carry from one
// feed call to the next; each inner vector is one call.
std::vector<Msg> parse(const std::vector<std::vector<unsigned char>>& deliveries) {
    KDMidiStreamParser parser;
    Collect out;
    for (const auto& d : deliveries) parser.feed(d.data(), d.size(), out);
    return out.got;
}

}  // namespace

TEST(MidiStreamParser, CutsMalformedInputIntoWholeMessages) {
    struct Case {
        const char* what;
        std::vector<std::vector<unsigned char>> in;
        std::vector<Msg> out;
    };
    // Running status reuses the last channel status for bare data bytes: 0xB0 7 1 7 2 8 3 gives
    // three control changes. A message cut by the end of a delivery loses its data bytes but keeps
    // its status, so {0xC0}, {4} still yields {0xC0, 4, 0}. Real-time bytes such as 0xF8 come out
    // at once, even inside another message.
    const Case cases[] = {
        {"plain messages",
         {{0xB0, 7, 100}, {0xC3, 5}, {0xE1, 0, 64}},
         {{0xB0, 7, 100}, {0xC3, 5, 0}, {0xE1, 0, 64}}},
        {"running status in one delivery",
         {{0xB0, 7, 1, 7, 2, 8, 3}},
         {{0xB0, 7, 1}, {0xB0, 7, 2}, {0xB0, 8, 3}}},
        {"running status across deliveries",
         {{0xB2, 1, 10}, {1, 11}},
         {{0xB2, 1, 10}, {0xB2, 1, 11}}},
        {"message unfinished at the end of a delivery is dropped",
         {{0xB2, 1}, {10}, {0xE0, 5}},
         {}},
        {"a truncated message still sets running status", {{0xC0}, {4}}, {{0xC0, 4, 0}}},
        {"exclusive in parts", {{0xF0, 1, 2}, {3, 4}, {5, 0xF7}, {0xC0, 4}}, {{0xC0, 4, 0}}},
        {"running status of one-byte messages",
         {{0xD0, 5, 6, 7}},
         {{0xD0, 5, 0}, {0xD0, 6, 0}, {0xD0, 7, 0}}},
        {"truncated message then a new one", {{0xB0, 7}, {0xB0, 8, 9}}, {{0xB0, 8, 9}}},
        {"status cuts off a truncated message", {{0xE0, 1, 0xC0, 3}}, {{0xC0, 3, 0}}},
        {"stray data bytes before any status", {{1, 2, 3, 0xB0, 1, 2}}, {{0xB0, 1, 2}}},
        {"clock inside a control change",
         {{0xB0, 0xF8, 7, 0xFA, 100}},
         {{0xF8, 0, 0}, {0xFA, 0, 0}, {0xB0, 7, 100}}},
        {"system exclusive skipped to its end",
         {{0xF0, 0x7E, 1, 2, 3}, {4, 5, 0xF7}, {0xB0, 1, 2}},
         {{0xB0, 1, 2}}},
        {"clock inside system exclusive", {{0xF0, 1, 0xF8, 2, 0xF7}}, {{0xF8, 0, 0}}},
        {"sysex without its end, cut by a status",
         {{0xF0, 1, 2, 0x90, 60, 100}},
         {{0x90, 60, 100}}},
        {"sysex ends running status", {{0xB0, 1, 2, 0xF0, 0xF7, 3, 4}}, {{0xB0, 1, 2}}},
        {"song position pointer", {{0xF2, 16, 0}}, {{0xF2, 16, 0}}},
        {"song position cancels running status",
         {{0xB0, 1, 2, 0xF2, 3, 4, 5, 6}},
         {{0xB0, 1, 2}, {0xF2, 3, 4}}},
        {"undefined statuses carry nothing", {{0xF4, 1, 0xF5, 2, 0xF9, 0xFD}}, {}},
        {"lone end of exclusive", {{0xF7, 1, 2}}, {}},
        {"empty delivery", {{}}, {}},
    };
    for (const auto& c : cases) {
        // Every case shares one expectation, so the trace names the failing case in the output.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse(c.in), c.out);
    }
}

// After reset the bytes 4, 5, 6 find no status to run on, so only the message sent before the
// reset is recorded.
TEST(MidiStreamParser, ResetForgetsRunningStatus) {
    KDMidiStreamParser parser;
    Collect out;
    const unsigned char a[] = {0xB0, 1, 2};
    parser.feed(a, sizeof a, out);
    parser.reset();
    const unsigned char b[] = {4, 5, 6};
    parser.feed(b, sizeof b, out);
    EXPECT_EQ(out.got, std::vector<Msg>{(Msg{0xB0, 1, 2})});
}

// Any byte sequence at all yields only well-formed messages.
TEST(MidiStreamParser, RandomBytesGiveOnlyWellFormedMessages) {
    // One parser serves all rounds, so the random bytes are also cut at random delivery
    // boundaries.
    KDMidiStreamParser parser;
    Collect out;
    unsigned seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        unsigned char buf[7];
        // Delivery lengths run from 0 to 7, empty deliveries included.
        const std::size_t n = seed % 8;
        for (std::size_t i = 0; i < n && i < sizeof buf; ++i) {
            seed = seed * 1103515245u + 12345u;
            buf[i] = static_cast<unsigned char>(seed >> 16);
        }
        // This extra step matters: a round with n of 0 draws no byte, and without it the seed
        // would stay put and every later round would be empty too.
        seed = seed * 1103515245u + 12345u;
        parser.feed(buf, n < sizeof buf ? n : sizeof buf, out);
    }
    // Without any message the loop below would check nothing and pass.
    ASSERT_FALSE(out.got.empty());
    for (const auto& m : out.got) {
        EXPECT_GE(m[0], 0x80);
        EXPECT_NE(m[0], 0xF0);
        EXPECT_NE(m[0], 0xF7);
        EXPECT_LT(m[1], 0x80);
        EXPECT_LT(m[2], 0x80);
    }
}
