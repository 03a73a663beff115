// SPDX-License-Identifier: GPL-3.0-or-later
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>

#include <filesystem>
#include <vector>

#include "LV2TestPlugins.h"
#include "library/plugins/lv2/LV2MidiHub.h"
#include "support/AudioThreadGuard.h"
#include "support/InstrumentChecks.h"

using namespace vantrel::test;
using namespace vantrel::test::lv2;

namespace {

constexpr std::size_t kBlock = SGBlockSize;

#define REQUIRE_NEKOBI()                                                  \
    if (!std::filesystem::exists("/usr/lib/lv2/Nekobi.lv2/manifest.ttl")) \
    GTEST_SKIP() << "Nekobi is missing: scripts/install-deps.sh installs dpf-plugins-lv2"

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
    expectPlaysFromItsFrameAtItsPitch([] { return create(kNekobi); });
}

TEST(LV2Instrument, NekobiSoundsWhileANoteIsHeldAndFallsSilentAfterItsNoteOff) {
    REQUIRE_NEKOBI();
    expectSoundsWhileHeldAndFallsSilentAfterNoteOff([] { return create(kNekobi); });
}

TEST(LV2Instrument, NekobiFallsSilentWhenTheTransportStopsItsCableGoesOrAPresetIsRecalled) {
    REQUIRE_NEKOBI();
    expectFallsSilentWhenItsNotesEnd([] { return create(kNekobi); });
}
