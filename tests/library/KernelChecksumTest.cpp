// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include "library/effects/VTCmixReverb.h"
#include "library/effects/VTFlanger.h"
#include "library/effects/VTPhaser.h"
#include "library/effects/VTSDelay.h"
#include "library/filters/VT5Combs.h"
#include "library/filters/VTMonoParametric.h"
#include "library/filters/VTStereoParametric.h"
#include "library/generators/VTTestSignalGenerator.h"
#include "signal/SGGainSmoother.h"
#include "signal/SGNoise.h"

namespace {

// Checksums of the float outputs of the processors whose inner loops were rewritten for
// speed, taken before the rewrite: the rewritten loops must give every sample bit for bit.
// Each case runs 64 blocks of seeded noise through a processor with fixed seeds, turning its
// controls now and then, and hashes every outlet sample's bits.
std::uint64_t hashBlock(std::uint64_t h, const SGSignal& block) {
    // Copying the floats out as bytes hashes their exact bit patterns, so 0.0 and -0.0, or two
    // NaNs with different payloads, give different checksums. The byte order is the host's.
    unsigned char bytes[SGBlockSize * sizeof(float)];
    std::memcpy(bytes, block.samples(), sizeof bytes);
    // Each byte is xored in and then multiplied by the 64-bit FNV prime. The running value goes in
    // and comes back out, so a whole run of blocks folds into one number.
    for (unsigned char b : bytes) h = (h ^ b) * 0x100000001b3ull;  // FNV-1a
    return h;
}

// Odd b picks x and even b picks y, so a control set through toggle flips each time its condition
// comes round: b = 11 gives x, b = 6 gives y.
double toggle(int b, double x, double y) { return b % 2 ? x : y; }

// Each block, the processor's inlets get fresh noise from one shared source in inlet order, so
// inlet 1 gets the samples that follow inlet 0's. The turn callback runs before process(), so a
// setting changed at block b already shapes block b. Then every outlet is hashed in index order.
std::uint64_t checksum(SGSignalProcessor& p, const std::function<void(int)>& turn) {
    SGSignal in[2];
    SGNoise source;
    // A fixed seed gives the same noise on each run, so the checksum is repeatable.
    source.seed = 0x4d2a0000;
    source.setRange(-0.7, 0.7);
    // The two input slots hold only for processors with at most two inlets.
    for (int i = 0; i < p.inletCount(); ++i) p.inlet(i).signal = &in[i];
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (int b = 0; b < 64; ++b) {
        for (int i = 0; i < p.inletCount(); ++i) {
            // Blocks 20 to 23 feed digital silence. The noise source is not drawn from during
            // them, so block 24 goes on where block 19 left off.
            if (b >= 20 && b < 24)
                in[i].fill(0.0f);
            else
                source.fillBlock(in[i]);
        }
        // An empty std::function is skipped, so a case may turn nothing.
        if (turn) turn(b);
        p.process();
        for (int c = 0; c < p.outletCount(); ++c) h = hashBlock(h, p.outletSignal(c));
    }
    // The inlets go back to the shared zero signal before the local input blocks go out of scope,
    // so the processor keeps no pointer to them.
    for (int i = 0; i < p.inletCount(); ++i) p.inlet(i).signal = &SGZeroSignal;
    return h;
}

template <class Eq>
void turnEqualiser(Eq& eq, int b) {
    // Only blocks 1, 6, 11, ... change settings. Odd ones (1, 11, 21) set the first values and
    // even ones (6, 16) the second, so all ten controls flip together every five blocks.
    if (b % 5 != 1) return;
    eq.hsCutoffFrequency.setValue(toggle(b, 8000.0, 12000.0));
    eq.hsGain.setValue(toggle(b, 6.0, -9.0));
    eq.bp1CenterFrequency.setValue(toggle(b, 900.0, 300.0));
    eq.bp1Bandwidth.setValue(toggle(b, 200.0, 90.0));
    eq.bp1Gain.setValue(toggle(b, 3.0, -12.0));
    eq.bp2CenterFrequency.setValue(toggle(b, 4000.0, 600.0));
    eq.bp2Bandwidth.setValue(toggle(b, 1000.0, 150.0));
    eq.bp2Gain.setValue(toggle(b, 9.0, -9.0));
    eq.lsCutoffFrequency.setValue(toggle(b, 80.0, 220.0));
    eq.lsGain.setValue(toggle(b, 12.0, -6.0));
}

// Each case builds its own processor inside run, so no state passes from one case to the next. The
// name is printed on a mismatch.
struct Case {
    const char* name;
    std::uint64_t expected;
    std::function<std::uint64_t()> run;
};

// Seeding the processor's dither makes its output repeatable. The lambda captures p by reference
// and adapts the two-argument turn to the one-argument callback checksum takes. P must be
// default-constructible and have dither().
template <class P>
std::uint64_t withDither(const std::function<void(P&, int)>& turn) {
    P p;
    p.dither().seed = 0x2f1b0000;
    return checksum(p, [&](int b) { turn(p, b); });
}

const Case kCases[] = {
    {"sine", 0x4f782c4b16de0dccull,
     [] {
         VTTestSignalGenerator g;
         // The amplitude is set at block 0 to toggle(0, ...) = 0.05 and at block 40 to toggle(1,
         // ...) = 0.9.
         return checksum(g, [&](int b) {
             // The gain settles between the changes.
             if (b == 0 || b == 40) g.amplitude.setValue(toggle(b / 40, 0.9, 0.05));
             // Blocks 4, 13, 22, 31, 40, 49 and 58 change the frequency: the odd ones (13, 31, 49)
             // set 97 Hz and the even ones 5000 Hz.
             if (b % 9 == 4) g.frequency.setValue(toggle(b, 97.0, 5000.0));
         });
     }},
    {"noise", 0xf25bbb07347a0709ull,
     [] {
         VTTestSignalGenerator g;
         // The generator's own noise source gets a fixed seed as well, so its output is
         // repeatable.
         g.noise().seed = 0x11110000;
         g.waveform.setValue(0);
         return checksum(g, [&](int b) {
             if (b == 0 || b == 40) g.amplitude.setValue(toggle(b / 40, 0.9, 0.05));
         });
     }},
    {"stereo equaliser", 0x86a00bff0ac02d46ull,
     [] { return withDither<VTStereoParametric>(turnEqualiser<VTStereoParametric>); }},
    {"mono equaliser", 0x349c5d26adb2e31aull,
     [] { return withDither<VTMonoParametric>(turnEqualiser<VTMonoParametric>); }},
    {"reverb", 0xe9cd1898fd7e73b5ull,
     [] {
         return withDither<VTCmixReverb>([](VTCmixReverb& r, int b) {
             // Blocks 3, 25 and 47 set 0.3 s, and blocks 14, 36 and 58 set 4 s.
             if (b % 11 == 3) r.reverbTime.setValue(toggle(b, 0.3, 4.0));
             // Blocks 5, 31 and 57 set a mix of 0.2, and blocks 18 and 44 set 0.9.
             if (b % 13 == 5) r.wetDryMix.setValue(toggle(b, 0.2, 0.9));
         });
     }},
    {"stereo delay", 0xb07faebb36cb5188ull,
     [] {
         return withDither<VTSDelay>([](VTSDelay& d, int b) {
             if (b % 10 == 2) d.leftDelay.setValue(toggle(b, 20, 333));
             if (b % 10 == 7) d.feedback.setValue(toggle(b, 0.9, 0.3));
             if (b == 40) d.delayUnits.setValue(VTSDelay::kSemiquavers);
             if (b == 40) d.rightDelay.setValue(3);
             // Set on every block, so the mix alternates between 0.8 on even blocks and 0.5 on odd
             // ones.
             d.wetDryMix.setValue(toggle(b, 0.5, 0.8));
         });
     }},
    {"flanger", 0x66427d4109433be2ull,
     [] {
         return withDither<VTFlanger>([](VTFlanger& f, int b) {
             if (b % 8 == 3) f.rate.setValue(toggle(b, 7.0, 0.3));
         });
     }},
    {"phaser", 0x4ca56f5d0956d772ull,
     [] {
         return withDither<VTPhaser>([](VTPhaser& f, int b) {
             if (b % 8 == 3) f.rate.setValue(toggle(b, 7.0, 0.3));
         });
     }},
    {"five combs", 0x49c05a302602ece4ull,
     [] {
         return withDither<VT5Combs>([](VT5Combs& c, int b) {
             if (b == 0) c.inputGain.setValue(0.8);
             // Only the third comb's frequency moves: 300 on blocks 13, 31 and 49, and 2000 on
             // blocks 4, 22, 40 and 58.
             if (b % 9 == 4) c.frequency[2].setValue(toggle(b, 300.0, 2000.0));
         });
     }},
    {"gain smoother", 0xb0b22079a75ab37eull,
     [] {
         SGGainSmoother g(20.0);
         // The same out block is passed to every call and hashed after each one.
         SGSignal in(0.25f), out(0.5f);
         std::uint64_t h = 0xcbf29ce484222325ull;
         for (int b = 0; b < 64; ++b) {
             if (b == 0) g.setTarget(0.7);
             // For the last 16 blocks the target is a tiny gain, so the smoother is hashed while
             // it falls from 0.7.
             if (b == 48) g.setTarget(1e-9);
             // Odd blocks use applyTo and even ones addTo, so the two entry points are hashed
             // alternately on the same output block.
             if (b % 2)
                 g.applyTo(in, out);
             else
                 g.addTo(in, out);
             h = hashBlock(h, out);
         }
         return h;
     }},
};

TEST(KernelChecksum, RewrittenLoopsGiveTheSamplesTheyGaveBefore) {
    for (const Case& c : kCases) {
        const std::uint64_t h = c.run();
        // On a mismatch the hash obtained is printed in hex, the form the expected values are
        // written in.
        EXPECT_EQ(h, c.expected) << c.name << ": 0x" << std::hex << h;
    }
}

// The stereo delay's block runs in one pass where its reads lie apart from its writes and no
// inlet is one of its own outlets, and in passes otherwise. Its cases run long enough for the
// write position to go round the 2.1 s lines, with the shortest and longest times, times that
// change between blocks, feedback at and beyond its limits, a mono input and inlets wired from
// the delay's own outlets.
enum class DelayInput { Mono, Stereo, OwnLeftIntoRight, OwnRightIntoLeftMono };

// This works like checksum, but over 400 blocks with its own seed, no silent stretch, and inlets
// wired by the chosen DelayInput. Outlets 0 and 1 are hashed every block.
std::uint64_t delayChecksum(DelayInput wiring, const std::function<void(VTSDelay&, int)>& turn) {
    VTSDelay d;
    d.dither().seed = 0x2f1b0000;
    SGSignal in[2];
    SGNoise source;
    source.seed = 0x1d3c0000;
    source.setRange(-0.7, 0.7);
    switch (wiring) {
        case DelayInput::Mono:
            d.inlet(0).signal = &in[0];
            break;
        case DelayInput::Stereo:
            d.inlet(0).signal = &in[0];
            d.inlet(1).signal = &in[1];
            break;
        case DelayInput::OwnLeftIntoRight:
            d.inlet(0).signal = &in[0];
            // Inlet 1 reads the very signal object the delay writes as its left outlet, so the
            // inlet and the outlet share storage.
            d.inlet(1).signal = &d.outletSignal(0);
            break;
        case DelayInput::OwnRightIntoLeftMono:
            // Only inlet 0 is wired, and it reads the delay's own right outlet.
            d.inlet(0).signal = &d.outletSignal(1);
            break;
    }
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (int b = 0; b < 400; ++b) {
        // Both slots are filled whatever the wiring, so each case draws the same noise stream.
        for (SGSignal& block : in) source.fillBlock(block);
        turn(d, b);
        d.process();
        for (int c = 0; c < 2; ++c) h = hashBlock(h, d.outletSignal(c));
    }
    for (int i = 0; i < 2; ++i) d.inlet(i).signal = &SGZeroSignal;
    return h;
}

TEST(KernelChecksum, StereoDelayGivesTheSamplesItGaveBeforeItsOnePassBlock) {
    const int times[] = {20, 21, 200, 1999, 2000, 333};
    // The NaN entry checks that the setting code copes with a non-number as well as out-of-range
    // values.
    const double feedbacks[] = {1.0, 0.0, -1.0, 1.5, -7.0, std::nan(""), 0.9999};
    const struct {
        const char* name;
        std::uint64_t expected;
        DelayInput wiring;
        std::function<void(VTSDelay&, int)> turn;
    } cases[] = {
        {"mono input, shortest and longest times", 0x0b07d22729013f1full, DelayInput::Mono,
         [](VTSDelay& d, int b) {
             if (b > 0) return;
             d.leftDelay.setValue(5);  // held to 20 ms
             d.rightDelay.setValue(2000);
             d.feedback.setValue(0.6);
         }},
        {"stereo input, times changing between blocks", 0xfab3f3022ec5594bull, DelayInput::Stereo,
         [&times](VTSDelay& d, int b) {
             d.leftDelay.setValue(times[b % 6]);
             // The left time follows b % 6 and the right time (5b + 2) % 6, so they move apart.
             // Block 0 gives 20 and 200, block 1 gives 21 and 21, and block 2 gives 200 and 20.
             d.rightDelay.setValue(times[(b * 5 + 2) % 6]);
             d.feedback.setValue(0.5);
             if (b == 1) d.wetDryMix.setValue(0.7);
             // From block 300 the same table of times is read in the other unit.
             if (b == 300) d.delayUnits.setValue(VTSDelay::kSemiquavers);
         }},
        {"feedback at and beyond its limits", 0x953562f3a20dfca1ull, DelayInput::Mono,
         [&feedbacks](VTSDelay& d, int b) {
             d.leftDelay.setValue(20);
             d.rightDelay.setValue(20);
             // Each value is held for ten blocks, cycling every 70. For example, blocks 30 to 39
             // use 1.5 and blocks 50 to 59 use NaN.
             d.feedback.setValue(feedbacks[(b / 10) % 7]);
             // Every third block is fully dry (0.0); the rest are fully wet (1.0).
             d.wetDryMix.setValue(b % 3 == 0 ? 0.0 : 1.0);
         }},
        {"inlet 1 wired from the left outlet", 0x8b0458ca0d8ba0dfull, DelayInput::OwnLeftIntoRight,
         [](VTSDelay& d, int b) {
             // At block 200 the left time jumps from 20 to 1500.
             d.leftDelay.setValue(b < 200 ? 20 : 1500);
             d.feedback.setValue(0.4);
             d.wetDryMix.setValue(0.6);
         }},
        {"mono inlet wired from the right outlet", 0xe71d2d8c351b436full,
         DelayInput::OwnRightIntoLeftMono,
         [](VTSDelay& d, int b) {
             // At block 200 the right time drops from 700 to 21.
             d.rightDelay.setValue(b < 200 ? 700 : 21);
             d.feedback.setValue(0.3);
             d.wetDryMix.setValue(0.5);
         }},
    };
    for (const auto& c : cases) {
        const std::uint64_t h = delayChecksum(c.wiring, c.turn);
        EXPECT_EQ(h, c.expected) << c.name << ": 0x" << std::hex << h;
    }
}

}  // namespace
