// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

#include "support/InstrumentRig.h"

// What every build of a monophonic synthesiser (Debian's Nekobi, as VST 2 and as LV2) must do
// when it is played through its note inlet, whichever format hosts it. `make` creates the
// instrument as a user does (nullptr when it cannot, which fails the check).
namespace vantrel::test {

using MakeInstrument = std::function<std::unique_ptr<VTContraption>()>;

// A note played from `frame` of block 2 for `blocks` blocks; the delay is the first sample that
// sounds, counted from the note's frame.
struct Onset {
    std::vector<float> out;
    std::ptrdiff_t delay = 0;
};

inline Onset playNote(const MakeInstrument& make, int note, int frame, int blocks = 40) {
    std::unique_ptr<VTContraption> instrument = make();
    EXPECT_TRUE(instrument);
    if (!instrument) return {};
    InstrumentRig rig(instrument->processor());
    rig.score.add(2, frame, 0x90, std::uint8_t(note), 100);
    rig.run(blocks);
    const std::size_t start = 2 * std::size_t(SGBlockSize) + std::size_t(frame);
    return {rig.out(), std::ptrdiff_t(firstSound(rig.out(), 0)) - std::ptrdiff_t(start)};
}

// The same short onset wherever the note falls in its block, silence before it, the note's
// pitch; a note on a 64-frame boundary sounds exactly as one at frame 0, shifted.
inline void expectPlaysFromItsFrameAtItsPitch(const MakeInstrument& make) {
    constexpr std::size_t kBlock = SGBlockSize;
    const Onset atZero = playNote(make, 57, 0);
    ASSERT_GE(atZero.delay, 0);
    EXPECT_LE(atZero.delay, 8);
    struct Case {
        int note, frame;
    } cases[] = {{57, 1}, {69, 100}, {45, 255}, {57, 64}, {64, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "note " << c.note << " at frame " << c.frame);
        const Onset o = playNote(make, c.note, c.frame);
        EXPECT_EQ(o.delay, atZero.delay);
        const std::size_t start = 2 * kBlock + std::size_t(c.frame);
        for (std::size_t n = 0; n < start + std::size_t(atZero.delay); ++n)
            ASSERT_EQ(o.out[n], 0.0f) << "silent before the note, sample " << n;
        const double hertz = pitchOf(o.out, start + 1000, start + 4000);
        EXPECT_NEAR(hertz / noteHertz(c.note), 1.0, 0.01) << hertz << " Hz";
    }
    const Onset shifted = playNote(make, 57, 64);
    for (std::size_t n = 0; n < 3000; ++n)
        ASSERT_EQ(shifted.out[2 * kBlock + 64 + n], atZero.out[2 * kBlock + n]) << n;
}

// It sounds while the note is held and decays to silence within half a second of its note-off.
inline void expectSoundsWhileHeldAndFallsSilentAfterNoteOff(const MakeInstrument& make) {
    constexpr std::size_t kBlock = SGBlockSize;
    std::unique_ptr<VTContraption> instrument = make();
    ASSERT_TRUE(instrument);
    InstrumentRig rig(instrument->processor());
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

// A held note falls silent within half a second when the transport stops, its cable goes or a
// preset is recalled; stopped, it plays the next note it is given.
inline void expectFallsSilentWhenItsNotesEnd(const MakeInstrument& make) {
    constexpr std::size_t kBlock = SGBlockSize;
    for (Ending ending : kEndings) {
        SCOPED_TRACE(nameOf(ending));
        std::unique_ptr<VTContraption> instrument = make();
        ASSERT_TRUE(instrument);
        InstrumentRig rig(instrument->processor());
        rig.context.startClock();
        rig.score.add(2, 100, 0x90, 57, 100);
        rig.run(30);
        EXPECT_GT(rmsOf(rig.out(), 29 * kBlock, 30 * kBlock), 0.01) << "held";
        end(ending, rig, *instrument);
        rig.run(100);
        EXPECT_EQ(firstSound(rig.out(), 30 * kBlock + SGSampleRate / 2), rig.out().size())
            << "silent from half a second after";
    }
    std::unique_ptr<VTContraption> instrument = make();
    ASSERT_TRUE(instrument);
    InstrumentRig rig(instrument->processor());
    rig.context.startClock();
    rig.score.add(0, 0, 0x90, 57, 100);
    rig.score.add(10, 0, 0x90, 60, 100);
    rig.run(5);
    rig.context.stopClock();
    rig.run(20);
    EXPECT_GT(rmsOf(rig.out(), 20 * kBlock, 25 * kBlock), 0.01);
}

}  // namespace vantrel::test
