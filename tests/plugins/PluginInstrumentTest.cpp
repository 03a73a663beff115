// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "PluginFixtures.h"
#include "support/AudioThreadGuard.h"
#include "support/InstrumentChecks.h"
#include "support/RecordingMessageBox.h"

using namespace vantrel::test;

namespace {

// Tests that need this installed plug-in skip, or stop early, when the file is absent.
const char* kNekobi = "/usr/lib/vst/Nekobi-vst.so";
// Frames per block; the expected output below indexes whole blocks by it, so block 1's frame 17 is
// sample kBlock + 17.
constexpr std::size_t kBlock = SGBlockSize;

// Debian's Nekobi (dpf-plugins-vst), a monophonic synthesiser, as a user creates it.
struct Nekobi {
    // Members are built in declaration order (box, maker, contraption), so the message box already
    // exists while the maker loads the plug-in, and the contraption is destroyed before its maker.
    Nekobi() : maker("Nekobi-vst", kNekobi), contraption(maker.create({})) {}
    VSTSignalProcessor& processor() { return vstProcessor(*contraption); }
    RecordingMessageBox box;
    VSTContraptionMaker maker;
    std::unique_ptr<VTContraption> contraption;
};

// Expands to an unbraced if, so it must stand alone as a statement at the top of a test body,
// where GTEST_SKIP returns from the test.
#define REQUIRE_NEKOBI()                   \
    if (!std::filesystem::exists(kNekobi)) \
    GTEST_SKIP() << kNekobi << " is missing: scripts/install-deps.sh installs dpf-plugins-vst"

// The test plug-in that sends back the events it gets, its output counting them by frame.
struct Echo {
    // lib comes first, so the test side loads MidiEcho and resets its probe before the host's
    // load; both loads share the library, so the probe then records only what the host sent.
    Echo()
        : lib("MidiEcho"),
          maker("MidiEcho", fixturePath("MidiEcho")),
          contraption(maker.create({})) {}
    VSTSignalProcessor& processor() { return vstProcessor(*contraption); }
    FixtureLibrary lib;
    RecordingMessageBox box;
    VSTContraptionMaker maker;
    std::unique_ptr<VTContraption> contraption;
};

}  // namespace

TEST(VSTInstrument, PluginsThatTakeOrSendMidiHaveNotePortsAndOthersNone) {
    Echo echo;
    ASSERT_NE(echo.contraption, nullptr);
    EXPECT_EQ(echo.processor().noteInletCount(), 1);
    EXPECT_EQ(echo.processor().noteOutletCount(), 1);

    // Loaded here too, so count() can show that a plug-in taking no MIDI is never sent
    // effProcessEvents.
    FixtureLibrary lib("Replacing");
    RecordingMessageBox box;
    VSTContraptionMaker plain("Replacing", fixturePath("Replacing"));
    auto effect = plain.create({});
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->noteInletCount(), 0);
    EXPECT_EQ(effect->noteOutletCount(), 0);
    EXPECT_EQ(lib.count(VSTABI::effProcessEvents), 0);

    // A plain return rather than a skip, so the Echo and Replacing checks above still count when
    // Nekobi is absent.
    if (!std::filesystem::exists(kNekobi)) return;
    Nekobi nekobi;
    ASSERT_NE(nekobi.contraption, nullptr);
    EXPECT_NE(nekobi.processor().effect().flags & VSTABI::kFlagIsSynth, 0) << "an instrument";
    EXPECT_EQ(nekobi.processor().noteInletCount(), 1);
    EXPECT_EQ(nekobi.processor().noteOutletCount(), 0) << "it sends no MIDI";
}

TEST(VSTInstrument, EventsReachThePluginAtTheirFramesAndItsEventsComeBackInFrameOrder) {
    Echo echo;
    ASSERT_NE(echo.contraption, nullptr);
    InstrumentRig rig(echo.processor());
    // The events sit in block 1, the second of the two blocks run, so they appear at kBlock plus
    // their frame in the output.
    rig.score.add(1, 0, 0x90, 60, 100);
    rig.score.add(1, 17, 0x91, 62, 90);
    rig.score.add(1, 17, 0xB1, 1, 64);
    rig.score.add(1, 255, 0x80, 60, 0);
    rig.run(2);
    const Seen block1{
        {0, 0x90, 60, 100}, {17, 0x91, 62, 90}, {17, 0xB1, 1, 64}, {255, 0x80, 60, 0}};
    EXPECT_EQ(seen(rig.sent.received()), block1);
    // The output counts the events the plug-in got at each frame.
    const std::vector<float>& out = rig.out();
    for (std::size_t n = 0; n < 2 * kBlock; ++n) {
        // Frame 17 got two events, so it reads 2.0; frames 0 and 255 got one each and read 1.0;
        // every other sample is 0.
        const float expected = n == kBlock || n == kBlock + 255 ? 1.0f
                               : n == kBlock + 17               ? 2.0f
                                                                : 0.0f;
        ASSERT_EQ(out[n], expected) << "sample " << n;
    }
    rig.run(1);
    EXPECT_TRUE(rig.sent.received().empty()) << "a block without events sends none";
    // Three blocks have run, but only the one holding events led to a call.
    EXPECT_EQ(echo.lib.probe().eventCalls, 1) << "events are handed over in blocks with some";
    // Sent last first, one call each: handed on in frame order, a frame's events in the order
    // they were sent.
    echo.lib.probe().echoBackwards = 1;
    rig.score.add(4, 3, 0x90, 2, 1);
    rig.score.add(4, 9, 0x90, 1, 1);
    rig.score.add(4, 9, 0x90, 3, 1);
    rig.run(2);
    EXPECT_EQ(seen(rig.sent.received()), (Seen{{3, 0x90, 2, 1}, {9, 0x90, 3, 1}, {9, 0x90, 1, 1}}));
}

TEST(VSTInstrument, HeldNotesEndAtTheStartOfTheNextBlockOnTheChannelsThatHadNotes) {
    for (Ending ending : kEndings) {
        SCOPED_TRACE(nameOf(ending));
        Echo echo;
        ASSERT_NE(echo.contraption, nullptr);
        InstrumentRig rig(echo.processor());
        rig.context.startClock();
        rig.score.add(0, 5, 0x90, 60, 100);
        rig.score.add(0, 6, 0xB2, 64, 127);  // the sustain pedal down on channel 3
        rig.score.add(0, 7, 0x92, 64, 100);
        rig.score.add(0, 8, 0x83, 50, 0);  // a note-off alone leaves nothing to end
        rig.run(3);
        EXPECT_TRUE(rig.sent.received().empty()) << "nothing while the notes are held";
        end(ending, rig, *echo.contraption);
        rig.run(1);
        // Channel 1 had a note, so it gets all-notes-off (123); channel 3 had the pedal down and a
        // note, so the pedal is lifted first, then 123; channel 4 saw only a note-off and gets
        // nothing.
        EXPECT_EQ(seen(rig.sent.received()),
                  (Seen{{0, 0xB0, 123, 0}, {0, 0xB2, 64, 0}, {0, 0xB2, 123, 0}}));
        rig.run(1);
        EXPECT_TRUE(rig.sent.received().empty()) << "once";
    }
}

TEST(VSTInstrument, NothingIsEndedWhenNoNoteWasPlayed) {
    for (Ending ending : kEndings) {
        SCOPED_TRACE(nameOf(ending));
        Echo echo;
        ASSERT_NE(echo.contraption, nullptr);
        InstrumentRig rig(echo.processor());
        rig.context.startClock();
        rig.score.add(0, 5, 0xB0, 7, 100);
        rig.run(2);
        end(ending, rig, *echo.contraption);
        // Counted after the ending, so any event in the next two blocks would be an ending for a
        // channel that only had a control change.
        const int before = echo.lib.probe().eventsReceived;
        rig.run(2);
        EXPECT_EQ(echo.lib.probe().eventsReceived, before);
    }
}

TEST(VSTInstrument, BlocksFullOfEventsAllocateNothing) {
    Echo echo;
    ASSERT_NE(echo.contraption, nullptr);
    InstrumentRig rig(echo.processor());
    // k / 2 puts two events on each frame, and the status cycles through all 16 channels, so every
    // channel holds a note when the clock stops.
    for (int block = 0; block < 6; ++block)
        for (int k = 0; k < SGNoteBlock::kCapacity; ++k)
            rig.score.add(block, k / 2, std::uint8_t(0x90 | (k % 16)), std::uint8_t(k % 128), 1);
    rig.context.startClock();
    // Only the runs after these first two blocks are checked for allocation.
    rig.run(2);
    EXPECT_NO_AUDIO_ALLOCATION(rig.run(2));
    // Stopping the clock sends the 16 channels' endings, so that path is checked for allocation
    // too.
    rig.context.stopClock();
    EXPECT_NO_AUDIO_ALLOCATION(rig.run(2));
    // Every event arrived: a full block, and the 16 channels' endings before the last.
    EXPECT_EQ(echo.lib.probe().eventsReceived, 6 * SGNoteBlock::kCapacity + 16);
}

TEST(VSTInstrument, NekobiPlaysANoteFromItsFrameAtItsPitch) {
    REQUIRE_NEKOBI();
    Nekobi n;
    // The check calls this each time it needs a fresh contraption, all made from the same maker.
    expectPlaysFromItsFrameAtItsPitch([&n] { return n.maker.create({}); });
}

TEST(VSTInstrument, NekobiSoundsWhileANoteIsHeldAndFallsSilentAfterItsNoteOff) {
    REQUIRE_NEKOBI();
    Nekobi n;
    expectSoundsWhileHeldAndFallsSilentAfterNoteOff([&n] { return n.maker.create({}); });
}

TEST(VSTInstrument, NekobiFallsSilentWhenTheTransportStopsItsCableGoesOrAPresetIsRecalled) {
    REQUIRE_NEKOBI();
    Nekobi n;
    expectFallsSilentWhenItsNotesEnd([&n] { return n.maker.create({}); });
}
