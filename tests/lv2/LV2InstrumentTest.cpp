// SPDX-License-Identifier: GPL-3.0-or-later
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>

#include <filesystem>
#include <vector>

#include "LV2TestPlugins.h"
#include "library/plugins/lv2/LV2MidiHub.h"
#include "support/AudioThreadGuard.h"
#include "support/InstrumentRig.h"

using namespace vantrel::test;
using namespace vantrel::test::lv2;

namespace {

constexpr std::size_t kBlock = SGBlockSize;

#define REQUIRE_NEKOBI()                                                  \
    if (!std::filesystem::exists("/usr/lib/lv2/Nekobi.lv2/manifest.ttl")) \
    GTEST_SKIP() << "Nekobi is missing: scripts/install-deps.sh installs dpf-plugins-lv2"

// Plays one note from `frame` of block 2 for 40 blocks; the onset is the first sample that
// sounds, counted from the note's frame.
struct Onset {
    std::vector<float> out;
    std::ptrdiff_t delay;
};

Onset playNote(int note, int frame) {
    auto nekobi = create(kNekobi);
    EXPECT_TRUE(nekobi);
    if (!nekobi) return {};
    InstrumentRig rig(processor(*nekobi));
    rig.score.add(2, frame, 0x90, std::uint8_t(note), 100);
    rig.run(40);
    const std::size_t start = 2 * kBlock + std::size_t(frame);
    return {rig.out(), std::ptrdiff_t(firstSound(rig.out(), 0)) - std::ptrdiff_t(start)};
}

// The echo's switch that makes it end its output with a torn event, in the library the host
// loaded.
std::atomic<bool>* echoTears() {
    const std::string library =
        std::string(VANTREL_LV2_FIXTURE_DIR) + "/vantrel-test.lv2/vantrel-test.so";
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return nullptr;
    auto* get =
        reinterpret_cast<std::atomic<bool>* (*)()>(dlsym(handle, "vantrel_test_echo_tears"));
    dlclose(handle);  // the host's own reference keeps it loaded
    return get ? get() : nullptr;
}

// The channel messages the echo sent back in the last block, as (frame, status, data...).
Seen echoed(const InstrumentRig& rig) { return seen(rig.sent.received()); }

}  // namespace

TEST(LV2Instrument, MidiInputsAreNoteInletsAndMidiOutputsNoteOutlets) {
    auto echo = create(kMidiEcho);
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->noteInletCount(), 1);
    EXPECT_EQ(echo->noteOutletCount(), 1);
    EXPECT_EQ(echo->outletCount(), 1);
    auto delay = create(kDelay);
    ASSERT_TRUE(delay);
    EXPECT_EQ(delay->noteInletCount(), 0);
    EXPECT_EQ(delay->noteOutletCount(), 0);
    if (!maker(kNekobi)) return;
    auto nekobi = create(kNekobi);
    ASSERT_TRUE(nekobi);
    EXPECT_EQ(nekobi->noteInletCount(), 1);
    EXPECT_EQ(nekobi->noteOutletCount(), 0);
}

TEST(LV2Instrument, EventsReachThePluginAtTheirFramesAndItsMidiOutputComesBack) {
    auto echo = create(kMidiEcho);
    ASSERT_TRUE(echo);
    InstrumentRig rig(processor(*echo));
    rig.score.add(1, 0, 0x90, 60, 100);
    rig.score.add(1, 17, 0x91, 62, 90);
    rig.score.add(1, 17, 0xB1, 1, 64);
    rig.score.add(1, 255, 0x80, 60, 0);
    rig.score.add(1, 255, 0xC3, 5, 0);
    rig.run(2);
    EXPECT_EQ(echoed(rig), (Seen{{0, 0x90, 60, 100},
                                 {17, 0x91, 62, 90},
                                 {17, 0xB1, 1, 64},
                                 {255, 0x80, 60, 0},
                                 {255, 0xC3, 5, 0}}));
    const std::vector<float>& out = rig.out();
    for (std::size_t n = 0; n < 2 * kBlock; ++n) {
        const float expected = n == kBlock                             ? 1.0f
                               : n == kBlock + 17 || n == kBlock + 255 ? 2.0f
                                                                       : 0.0f;
        ASSERT_EQ(out[n], expected) << "sample " << n;
    }
    rig.run(1);
    EXPECT_TRUE(echoed(rig).empty()) << "the outlet carries its own block's events only";
}

TEST(LV2Instrument, ATornLastEventOfAPluginsOutputIsLeftOut) {
    auto echo = create(kMidiEcho);
    ASSERT_TRUE(echo);
    std::atomic<bool>* tears = echoTears();
    ASSERT_NE(tears, nullptr);
    InstrumentRig rig(processor(*echo));
    for (int k = 0; k < 4; ++k) rig.score.add(0, 10 * k, 0x90, std::uint8_t(60 + k), 100);
    rig.score.add(1, 7, 0x80, 60, 0);
    rig.run(1);
    // Behind the torn event lie the bytes of the block before: nothing of them is taken.
    tears->store(true);
    rig.run(1);
    tears->store(false);
    EXPECT_EQ(echoed(rig), (Seen{{7, 0x80, 60, 0}}));
}

TEST(LV2Instrument, TheProgramsMidiInputsReachOnlyAPluginWhoseInletHasNoConnection) {
    LV2MidiHub& hub = LV2MidiHub::instance();
    auto echo = create(kMidiEcho);
    ASSERT_TRUE(echo);
    InstrumentRig rig(processor(*echo));
    rig.score.add(0, 30, 0x90, 70, 1);
    hub.push(0x90, 40, 100);
    rig.run(1);
    EXPECT_EQ(echoed(rig), (Seen{{30, 0x90, 70, 1}})) << "connected: the inlet only";
    hub.push(0x90, 41, 100);
    ASSERT_TRUE(rig.cutScore());
    hub.push(0x90, 42, 100);
    rig.run(1);
    // Unconnected, as before note connections: what arrives from the MIDI inputs, at frame 0,
    // from the moment the connection went (the ending of the notes the inlet played first).
    EXPECT_EQ(echoed(rig), (Seen{{0, 0xB0, 123, 0}, {0, 0x90, 41, 100}, {0, 0x90, 42, 100}}));
    rig.run(1);
    EXPECT_TRUE(echoed(rig).empty());
}

TEST(LV2Instrument, HeldNotesEndAtTheStartOfTheNextBlockOnTheChannelsThatHadNotes) {
    for (Ending ending : kEndings) {
        SCOPED_TRACE(nameOf(ending));
        auto echo = create(kMidiEcho);
        ASSERT_TRUE(echo);
        InstrumentRig rig(processor(*echo));
        rig.context.startClock();
        rig.score.add(0, 5, 0x90, 60, 100);
        rig.score.add(0, 6, 0xB2, 64, 127);  // the sustain pedal down on channel 3
        rig.score.add(0, 7, 0x92, 64, 100);
        rig.score.add(0, 8, 0x83, 50, 0);  // a note-off alone leaves nothing to end
        rig.run(2);
        EXPECT_TRUE(echoed(rig).empty());
        end(ending, rig, *echo);
        rig.run(1);
        EXPECT_EQ(echoed(rig), (Seen{{0, 0xB0, 123, 0}, {0, 0xB2, 64, 0}, {0, 0xB2, 123, 0}}));
        rig.run(1);
        EXPECT_TRUE(echoed(rig).empty()) << "once";
    }
}

TEST(LV2Instrument, BlocksFullOfEventsAllocateNothing) {
    auto echo = create(kMidiEcho);
    ASSERT_TRUE(echo);
    InstrumentRig rig(processor(*echo));
    // Full blocks: every event reaches the plug-in, and the endings of the 16 channels too.
    const int full = SGNoteBlock::kCapacity;
    for (int block = 0; block < 6; ++block)
        for (int k = 0; k < full; ++k)
            rig.score.add(block, k / 2, std::uint8_t(0x90 | (k % 16)), std::uint8_t(k % 128), 1);
    rig.context.startClock();
    rig.run(2);
    EXPECT_NO_AUDIO_ALLOCATION(rig.run(2));
    EXPECT_EQ(rig.out()[3 * kBlock + 100], 2.0f);
    rig.context.stopClock();
    EXPECT_NO_AUDIO_ALLOCATION(rig.run(1));
    // The echo's own output is one note block: the endings and the first events fill it.
    EXPECT_EQ(rig.out()[4 * kBlock], 16.0f + 2.0f) << "the 16 channels' endings first";
    EXPECT_EQ(rig.out()[4 * kBlock + 255], 2.0f) << "the last events too";
    // Its MIDI output holds them all too; the note outlet takes a note block's worth, the
    // endings first, and counts the rest as dropped.
    EXPECT_EQ(rig.sent.received().size(), std::size_t(SGNoteBlock::kCapacity));
    EXPECT_EQ(rig.sent.received().front().bytes[1], 123);
    EXPECT_EQ(processor(*echo).noteOutletEvents(0).dropped(), 16u);
}

TEST(LV2Instrument, NekobiPlaysANoteFromItsFrameAtItsPitch) {
    REQUIRE_NEKOBI();
    // As in its VST build, Nekobi's first 6 samples of a note are silent whatever the note's
    // frame; a note on a 64-frame boundary sounds exactly as one at frame 0, shifted.
    const Onset atZero = playNote(57, 0);
    ASSERT_GE(atZero.delay, 0);
    EXPECT_LE(atZero.delay, 8);
    struct Case {
        int note, frame;
    } cases[] = {{57, 1}, {69, 100}, {45, 255}, {57, 64}, {64, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "note " << c.note << " at frame " << c.frame);
        const Onset o = playNote(c.note, c.frame);
        EXPECT_EQ(o.delay, atZero.delay);
        const std::size_t start = 2 * kBlock + std::size_t(c.frame);
        for (std::size_t n = 0; n < start + std::size_t(atZero.delay); ++n)
            ASSERT_EQ(o.out[n], 0.0f) << "silent before the note, sample " << n;
        const double hertz = pitchOf(o.out, start + 1000, start + 4000);
        EXPECT_NEAR(hertz / noteHertz(c.note), 1.0, 0.01) << hertz << " Hz";
    }
    const Onset shifted = playNote(57, 64);
    for (std::size_t n = 0; n < 3000; ++n)
        ASSERT_EQ(shifted.out[2 * kBlock + 64 + n], atZero.out[2 * kBlock + n]) << n;
}

TEST(LV2Instrument, NekobiSoundsWhileANoteIsHeldAndFallsSilentAfterItsNoteOff) {
    REQUIRE_NEKOBI();
    auto nekobi = create(kNekobi);
    ASSERT_TRUE(nekobi);
    InstrumentRig rig(processor(*nekobi));
    rig.score.add(2, 100, 0x90, 57, 100);
    rig.score.add(60, 10, 0x80, 57, 0);
    rig.run(160);
    const std::vector<float>& out = rig.out();
    for (int block = 3; block < 60; block += 8)
        EXPECT_GT(rmsOf(out, block * kBlock, (block + 1) * kBlock), 0.01) << "block " << block;
    const std::size_t off = 60 * kBlock + 10;
    EXPECT_GT(rmsOf(out, off - kBlock, off), 0.01);
    EXPECT_EQ(firstSound(out, off + SGSampleRate / 2), out.size())
        << "silent from half a second after the note-off";
}

TEST(LV2Instrument, NekobiFallsSilentWhenTheTransportStopsItsCableGoesOrAPresetIsRecalled) {
    REQUIRE_NEKOBI();
    for (Ending ending : kEndings) {
        SCOPED_TRACE(nameOf(ending));
        auto nekobi = create(kNekobi);
        ASSERT_TRUE(nekobi);
        InstrumentRig rig(processor(*nekobi));
        rig.context.startClock();
        rig.score.add(2, 100, 0x90, 57, 100);
        rig.run(30);
        EXPECT_GT(rmsOf(rig.out(), 29 * kBlock, 30 * kBlock), 0.01) << "held";
        end(ending, rig, *nekobi);
        rig.run(100);
        EXPECT_EQ(firstSound(rig.out(), 30 * kBlock + SGSampleRate / 2), rig.out().size())
            << "silent from half a second after";
    }
}
