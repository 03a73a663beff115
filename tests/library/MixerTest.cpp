// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ProcessorFixtures.h"
#include "library/mixers/VTCrossfader.h"
#include "library/mixers/VTMonoMixer.h"
#include "library/mixers/VTPanPotMixer.h"
#include "library/mixers/VTStereoMixer.h"
#include "support/AudioThreadGuard.h"

namespace {

using namespace vantrel::test;

// Tests the mono, stereo and pan-pot mixers of every size in kSizes, with the crossfader included
// in the hostile-value run. Each channel gain passes through a ramp which, as ReferenceRamp
// models, takes its first target at once and reaches later ones in SGBlockSize equal steps.
// Expected samples are rebuilt in double, rounded to float in channel order and compared exactly.
// The tests also cover when an unconnected channel sees a property change, the pan law, silence
// once nothing is connected, allocation-free processing, and finite outlets under extreme property
// values.
const int kSizes[] = {2, 3, 4, 6, 8, 12};

// A ramp as the mixers use it: the first target is taken at once, later ones are reached in
// SGBlockSize equal steps, one a sample.
struct ReferenceRamp {
    bool started = false;
    double current = 0.0, increment = 0.0;
    int remaining = 0;
    // The first target is adopted outright. A later one replaces any ramp under way and restarts
    // from current, stepping (v - current) / SGBlockSize per sample.
    void setTarget(double v) {
        if (!started) {
            started = true;
            current = v;
            remaining = 0;
            return;
        }
        increment = (v - current) / SGBlockSize;
        remaining = SGBlockSize;
    }
    double next() {
        // current advances before it is returned, so a ramp's first sample is already one step
        // from its start and its last sample lands on the target.
        if (remaining > 0) {
            current += increment;
            --remaining;
        }
        return current;
    }
};

template <typename Mixer>
Mixer& processorOf(VTContraption& c) {
    // Casts the built contraption's processor to the tested mixer type and records a failure when
    // it is not one.
    auto* m = dynamic_cast<Mixer*>(&c.processor());
    EXPECT_NE(m, nullptr);
    return *m;
}

// ---- mono mixers

TEST(MonoMixer, FirstGainIsTakenAtOnceAndLaterOnesRampOverExactlyOneBlock) {
    VTM2Mixer mixer;
    SGSignal in = testBlock(3);
    plug(mixer, 0, in);
    mixer.masterGain.setValue(1.0);
    mixer.gains[0].setValue(1.0);
    mixer.process();
    // The first gain change is the ramp's first target and is taken at once; with both gains at 1
    // the block equals the input.
    EXPECT_EQ(samples(mixer.outletSignal(0)), samples(in)) << "unity from the first sample";

    mixer.gains[0].setValue(0.5);
    mixer.process();
    const SGSignal& out = mixer.outletSignal(0);
    double g = 1.0;
    for (std::uint32_t s = 0; s < SGBlockSize; ++s) {
        // The expected gain steps in double just as the ramp does, and each sample is the double
        // product rounded to float; going from 1 toward 0.5 the step is -0.5 / SGBlockSize.
        g += -0.5 / SGBlockSize;
        ASSERT_EQ(out[s], static_cast<float>(in[s] * g)) << s;
    }
    EXPECT_EQ(g, 0.5) << "the ramp arrives on the last sample";
    mixer.process();
    // Once the ramp has arrived, the next block applies a steady 0.5.
    for (std::uint32_t s = 0; s < SGBlockSize; ++s) ASSERT_EQ(out[s], in[s] * 0.5f) << s;
}

TEST(MonoMixer, EverySizeSumsItsConnectedChannelsUnderTheMasterGain) {
    for (int n : kSizes) {
        auto c = makeKind(kindName("M", n, "Mixer"));
        VTMonoMixer& mixer = processorOf<VTMonoMixer>(*c);
        ASSERT_EQ(mixer.channelCount(), n);
        std::vector<SGSignal> ins;
        for (int i = 0; i < n; ++i) ins.push_back(testBlock(i));
        mixer.masterGain.setValue(0.8);
        // Gains (i + 1) / (n + 1) differ per channel, for instance 1/3 and 2/3 when n is 2.
        for (int i = 0; i < n; ++i) mixer.gains[i].setValue((i + 1.0) / (n + 1.0));
        // Inlet 0 stays unplugged, so channel 0 must drop out of the sum.
        for (int i = 1; i < n; ++i) plug(mixer, i, ins[i]);  // channel 0 left out
        scribble(mixer);
        mixer.process();
        for (std::uint32_t s = 0; s < SGBlockSize; ++s) {
            float want = 0.0f;
            for (int i = 1; i < n; ++i) {
                // Each channel's effective gain is its own gain times the master 0.8, computed in
                // double.
                double g = mixer.gains[i].value() * 0.8;
                // The first connected channel sets the sum and the rest add to it, with each
                // partial sum rounded to float. This mirrors the mixer's order, so the comparison
                // can be exact.
                want = i == 1 ? static_cast<float>(ins[i][s] * g)
                              : static_cast<float>(want + ins[i][s] * g);
            }
            ASSERT_EQ(mixer.outletSignal(0)[s], want) << n << " sample " << s;
        }
        // Nothing connected: silence, not the last block.
        for (int i = 0; i < n; ++i) unplug(mixer, i);
        mixer.process();
        EXPECT_EQ(samples(mixer.outletSignal(0)), samples(SGZeroSignal)) << n;
    }
}

TEST(MonoMixer, AnUnconnectedChannelKeepsItsGainUntilItsOwnChangeIsSeen) {
    VTM2Mixer mixer;
    SGSignal a = testBlock(1), b = testBlock(2);
    plug(mixer, 0, a);
    plug(mixer, 1, b);
    mixer.masterGain.setValue(1.0);
    mixer.gains[0].setValue(1.0);
    mixer.gains[1].setValue(1.0);
    mixer.process();

    // Master halved while channel 1 is unconnected: channel 1 never sees it.
    unplug(mixer, 1);
    // Channel 1 is skipped while unconnected, so the master change reaches only channel 0's ramp.
    mixer.masterGain.setValue(0.5);
    mixer.process();
    mixer.process();
    plug(mixer, 1, b);
    mixer.process();
    // After reconnection, channel 1 still runs at 1.0 while channel 0 holds 0.5: the master change
    // seen during the skip never reaches channel 1.
    EXPECT_EQ(mixer.ramp(1).current(), 1.0);
    EXPECT_EQ(mixer.ramp(0).current(), 0.5);

    // A gain set while unconnected waits for the first block after connection.
    unplug(mixer, 1);
    mixer.gains[1].setValue(0.25);
    mixer.process();
    // The gain's change flag stays set while its channel is skipped and clears on the first
    // connected block.
    EXPECT_TRUE(mixer.gains[1].isChanged());
    plug(mixer, 1, b);
    mixer.process();
    EXPECT_FALSE(mixer.gains[1].isChanged());
    // That block takes 0.25 times the master 0.5, so the ramp ends at 0.125.
    EXPECT_EQ(mixer.ramp(1).current(), 0.125);
}

// ---- stereo mixers

TEST(StereoMixer, EverySizePlaysPairsLeftAndRightAndOneSidedChannelsOnBoth) {
    struct Case {
        bool left, right;
    } cases[] = {{true, true}, {false, true}, {true, false}};
    for (int n : kSizes) {
        for (const Case& cs : cases) {
            auto c = makeKind(kindName("S", n, "Mixer"));
            VTStereoMixer& mixer = processorOf<VTStereoMixer>(*c);
            const int k = n - 1;
            SGSignal l = testBlock(1), r = testBlock(2);
            // Channel k = n - 1, the last one, uses inlet 2k for left and 2k + 1 for right.
            if (cs.left) plug(mixer, 2 * k, l);
            if (cs.right) plug(mixer, 2 * k + 1, r);
            mixer.masterGain.setValue(1.0);
            mixer.gains[k].setValue(0.75);
            scribble(mixer);
            mixer.process();
            // A one-sided channel plays its single inlet on both outlets.
            const SGSignal& wantLeft = cs.left ? l : r;
            const SGSignal& wantRight = cs.right ? r : l;
            for (std::uint32_t s = 0; s < SGBlockSize; ++s) {
                // Gain 0.75 is the ramp's first target and is taken at once; the master is 1, so
                // each sample is the input times 0.75.
                ASSERT_EQ(mixer.outletSignal(0)[s], wantLeft[s] * 0.75f) << n << " " << s;
                ASSERT_EQ(mixer.outletSignal(1)[s], wantRight[s] * 0.75f) << n << " " << s;
            }
        }
        auto c = makeKind(kindName("S", n, "Mixer"));
        VTStereoMixer& mixer = processorOf<VTStereoMixer>(*c);
        scribble(mixer);
        mixer.process();
        // A fresh stereo mixer with nothing connected gives silence on both outlets.
        EXPECT_EQ(samples(mixer.outletSignal(0)), samples(SGZeroSignal)) << n;
        EXPECT_EQ(samples(mixer.outletSignal(1)), samples(SGZeroSignal)) << n;
    }
}

TEST(StereoMixer, RampValuesAreRoundedToSinglePrecisionBeforeTheProduct) {
    VTS2Mixer mixer;
    SGSignal l0 = testBlock(1), r0 = testBlock(2), r1 = testBlock(3);
    plug(mixer, 0, l0);
    plug(mixer, 1, r0);
    // Channel 1 has only its right inlet, so r1 goes to both outlets.
    plug(mixer, 3, r1);  // channel 1: right only
    mixer.masterGain.setValue(1.0);
    mixer.gains[0].setValue(1.0);
    mixer.gains[1].setValue(0.9);
    mixer.process();
    mixer.gains[0].setValue(1.0 / 3.0);
    mixer.gains[1].setValue(0.1);
    // The first block set the ramps to 1.0 and 0.9; this block ramps them to 1/3 and 0.1.
    mixer.process();

    ReferenceRamp ramp0, ramp1;
    ramp0.setTarget(1.0);
    ramp0.setTarget(1.0 / 3.0);
    ramp1.setTarget(0.9);
    ramp1.setTarget(0.1);
    int roundingMatters = 0;
    for (std::uint32_t s = 0; s < SGBlockSize; ++s) {
        const double v0 = ramp0.next();
        const float f0 = static_cast<float>(v0);
        const float f1 = static_cast<float>(ramp1.next());
        // Each output is the float input times the ramp value rounded to float, summed with
        // channel 0 first.
        ASSERT_EQ(mixer.outletSignal(0)[s], l0[s] * f0 + r1[s] * f1) << s;
        ASSERT_EQ(mixer.outletSignal(1)[s], r0[s] * f0 + r1[s] * f1) << s;
        // roundingMatters counts samples where rounding the double product differs from
        // multiplying by the rounded gain, which shows the test can tell the two orders apart.
        if (static_cast<float>(l0[s] * v0) != l0[s] * f0) ++roundingMatters;
    }
    EXPECT_GT(roundingMatters, 0) << "the case tells the two roundings apart";
}

TEST(StereoMixer, ASkippedChannelFollowsItsGainButItsRampWaits) {
    VTS2Mixer mixer;
    SGSignal l = testBlock(1), r = testBlock(2);
    plug(mixer, 0, l);
    mixer.masterGain.setValue(1.0);
    mixer.gains[1].setValue(1.0);
    mixer.process();  // channel 1 unconnected: its ramp takes 1.0 at once
    EXPECT_EQ(mixer.ramp(1).current(), 1.0);
    mixer.gains[1].setValue(0.0);
    mixer.process();  // target 0 taken, but no step while skipped
    EXPECT_FALSE(mixer.gains[1].isChanged());
    EXPECT_EQ(mixer.ramp(1).current(), 1.0);
    plug(mixer, 2, l);
    plug(mixer, 3, r);
    mixer.process();
    // The glide from 1 to 0 happens now, over this block.
    EXPECT_EQ(mixer.ramp(1).current(), 0.0);
    // Outlet 1's first sample is r[0] at one step below 1, because next() steps before returning.
    // Channel 0's gain is never set, so it adds nothing there.
    EXPECT_EQ(mixer.outletSignal(1)[0], r[0] * static_cast<float>(1.0 - 1.0 / SGBlockSize));
}

// ---- pan-pot mixers

// The pan law: the gain of one side as a function of the position.
double panLaw(double x) { return 0.5 * (1.0 + std::sin(M_PI * x) + std::cos(M_PI * x)); }

TEST(PanPotMixer, PanTableFollowsThePanLaw) {
    VTP2Mixer mixer;
    for (double x : {0.0, 0.1, 0.25, 0.5, 0.6, 0.75, 0.999, 1.0})
        EXPECT_NEAR(mixer.pan(x), panLaw(x), 2e-6) << x;
    // A position outside 0 to 1 gives the value at the nearer end.
    EXPECT_EQ(mixer.pan(-0.5), mixer.pan(0.0));
    EXPECT_EQ(mixer.pan(1.5), mixer.pan(1.0));
    EXPECT_NEAR(mixer.pan(0.25), 1.2071, 1e-4);
    EXPECT_NEAR(mixer.pan(0.75), 0.5, 1e-6);
}

TEST(PanPotMixer, PositionsSendTheChannelLeftRightOrToBothAtUnity) {
    struct Case {
        // left and right are the expected side gains. Left uses pan(p) and right uses pan(1 - p),
        // so 0.25 gives 1.2071 on the left and 0.5 on the right.
        double pan, left, right, tolerance;
    } cases[] = {
        {0.0, 1.0, 0.0, 1e-7},
        {1.0, 0.0, 1.0, 1e-7},
        {0.5, 1.0, 1.0, 1e-6},
        {0.25, 1.2071, 0.5, 1e-4},
    };
    for (const Case& c : cases) {
        VTP2Mixer mixer;
        SGSignal in(0.5f);
        plug(mixer, 0, in);
        mixer.masterGain.setValue(1.0);
        mixer.gains[0].setValue(1.0);
        mixer.pans[0].setValue(c.pan);
        mixer.process();
        // The constant input 0.5 halves the expected gains, and every 51st sample is checked.
        for (std::uint32_t s = 0; s < SGBlockSize; s += 51) {
            EXPECT_NEAR(mixer.outletSignal(0)[s], 0.5 * c.left, 0.5 * c.tolerance) << c.pan;
            EXPECT_NEAR(mixer.outletSignal(1)[s], 0.5 * c.right, 0.5 * c.tolerance) << c.pan;
        }
    }
}

TEST(PanPotMixer, EverySizeMixesAllChannelsThroughTheirPanGains) {
    for (int n : kSizes) {
        auto c = makeKind(kindName("P", n, "Mixer"));
        VTPanPotMixer& mixer = processorOf<VTPanPotMixer>(*c);
        std::vector<SGSignal> ins;
        for (int k = 0; k < n; ++k) ins.push_back(testBlock(k));
        mixer.masterGain.setValue(0.9);
        for (int k = 0; k < n; ++k) {
            plug(mixer, k, ins[k]);
            mixer.gains[k].setValue(0.3 + 0.05 * k);
            // Pans of k / n spread the channels from fully left toward the right.
            mixer.pans[k].setValue(static_cast<double>(k) / n);
        }
        scribble(mixer);
        mixer.process();
        for (std::uint32_t s = 0; s < SGBlockSize; ++s) {
            float left = 0.0f, right = 0.0f;
            for (int k = 0; k < n; ++k) {
                const double g = mixer.gains[k].value() * 0.9;
                const double p = mixer.pans[k].value();
                // The left gain is pan(p) times the channel gain and the right gain is pan(1 - p)
                // times it. Both sides are summed in channel order, with float rounding at each
                // add.
                const double gl = mixer.pan(p) * g, gr = mixer.pan(1.0 - p) * g;
                left = k == 0 ? static_cast<float>(ins[k][s] * gl)
                              : static_cast<float>(left + ins[k][s] * gl);
                right = k == 0 ? static_cast<float>(ins[k][s] * gr)
                               : static_cast<float>(right + ins[k][s] * gr);
            }
            ASSERT_EQ(mixer.outletSignal(0)[s], left) << n << " " << s;
            ASSERT_EQ(mixer.outletSignal(1)[s], right) << n << " " << s;
        }
        for (int k = 0; k < n; ++k) unplug(mixer, k);
        mixer.process();
        // With every inlet unplugged, both outlets must be silent rather than repeat the last
        // block.
        EXPECT_EQ(samples(mixer.outletSignal(0)), samples(SGZeroSignal));
        EXPECT_EQ(samples(mixer.outletSignal(1)), samples(SGZeroSignal));
    }
}

TEST(PanPotMixer, APanChangeSeenWithAGainChangeWaitsOneBlockAndChangesNothing) {
    VTP2Mixer mixer;
    SGSignal in = testBlock(4);
    plug(mixer, 0, in);
    mixer.masterGain.setValue(1.0);
    mixer.process();
    mixer.gains[0].setValue(0.6);
    mixer.pans[0].setValue(0.3);
    // Gain and pan change together. This block uses the new pan with the new gain, so the ramps
    // end at pan(0.3) * 0.6 and pan(0.7) * 0.6.
    mixer.process();
    EXPECT_TRUE(mixer.pans[0].isChanged()) << "the pan bit is left for the next block";
    const double left = mixer.leftRamp(0).current(), right = mixer.rightRamp(0).current();
    EXPECT_NEAR(left, mixer.pan(0.3) * 0.6, 1e-12);
    EXPECT_NEAR(right, mixer.pan(0.7) * 0.6, 1e-12);
    // The next block clears the pending pan flag without moving either ramp.
    mixer.process();
    EXPECT_FALSE(mixer.pans[0].isChanged());
    EXPECT_EQ(mixer.leftRamp(0).current(), left);
    EXPECT_EQ(mixer.rightRamp(0).current(), right);
    // The output is now steady: the input times the held left gain, rounded to float.
    EXPECT_EQ(mixer.outletSignal(0)[17], static_cast<float>(in[17] * left));
}

TEST(Mixers, ProcessAllocatesNothing) {
    VTM12Mixer mono;
    VTS12Mixer stereo;
    VTP12Mixer pan;
    SGSignal in = testBlock(0);
    for (int i = 0; i < 12; ++i) {
        plug(mono, i, in);
        plug(pan, i, in);
        // Channels 0, 3, 6 and 9 feed only their right inlet and the rest feed only their left, so
        // every stereo channel is one-sided.
        plug(stereo, 2 * i + (i % 3 == 0 ? 1 : 0), in);
    }
    mono.process();
    stereo.process();
    pan.process();
    mono.masterGain.setValue(0.5);
    stereo.masterGain.setValue(0.5);
    pan.masterGain.setValue(0.5);
    // The master changes before the guarded passes, so the first pass runs the ramps and the
    // second runs with them settled.
    EXPECT_NO_AUDIO_ALLOCATION(mono.process(); stereo.process(); pan.process());
    EXPECT_NO_AUDIO_ALLOCATION(mono.process(); stereo.process(); pan.process());
}

// Values a document can hold (the editors offer 0 ... 1) in every property of every mixer: the
// property keeps its value, and what the mixer computes from it stays finite, so no outlet of
// any block carries NaN or infinity even before the context's own check. A value followed by an
// ordinary one checks the ramp from where the hostile one left it.
TEST(Mixers, HostileValuesAreKeptAndEveryOutletStaysFinite) {
    // Each value goes into one property of a freshly made processor, so no hostile value carries
    // over from one combination to the next.
    const double hostile[] = {std::nan(""), INFINITY, -INFINITY, 1e308, -1e308,
                              0.0,          -1.0,     2147483647.0};
    struct Kind {
        const char* name;
        std::unique_ptr<SGSignalProcessor> (*make)();
    };
    const Kind kinds[] = {
        {"M2Mixer", [] { return std::unique_ptr<SGSignalProcessor>(new VTM2Mixer); }},
        {"M12Mixer", [] { return std::unique_ptr<SGSignalProcessor>(new VTM12Mixer); }},
        {"S2Mixer", [] { return std::unique_ptr<SGSignalProcessor>(new VTS2Mixer); }},
        {"S12Mixer", [] { return std::unique_ptr<SGSignalProcessor>(new VTS12Mixer); }},
        {"P2Mixer", [] { return std::unique_ptr<SGSignalProcessor>(new VTP2Mixer); }},
        {"P12Mixer", [] { return std::unique_ptr<SGSignalProcessor>(new VTP12Mixer); }},
        {"Crossfader", [] { return std::unique_ptr<SGSignalProcessor>(new VTCrossfader); }},
    };
    const SGSignal in = testBlock(5);
    for (const Kind& kind : kinds) {
        // The property count comes from a throwaway instance; every combination then builds its
        // own.
        const int count = kind.make()->propertyTable().count();
        for (int k = 0; k < count; ++k) {
            for (double v : hostile) {
                auto p = kind.make();
                SGPropertyTable& table = p->propertyTable();
                const std::string name = table.info(k).name;
                SCOPED_TRACE(std::string(kind.name) + " " + name + " = " + std::to_string(v));
                for (int i = 0; i < p->inletCount(); ++i) plug(*p, i, in);
                // Everything audible: gains at unity, positions in the middle.
                for (int j = 0; j < count; ++j) {
                    const std::string other = table.info(j).name;
                    // rfind("Pan", 0) == 0 tests for the Pan prefix. Pan positions and the
                    // crossfader's Fade get 0.5, and every other property gets 1.0.
                    const bool position = other.rfind("Pan", 0) == 0 || other == "Fade";
                    static_cast<SGDoubleProperty&>(table.property(j)).setValue(position ? 0.5 : 1.0);
                }
                auto& property = static_cast<SGDoubleProperty&>(table.property(k));
                property.setValue(v);
                for (int b = 0; b < 5; ++b) {
                    // At block 3 the property returns to 0.5, so blocks 3 and 4 check the ramp
                    // leaving wherever the hostile value put it.
                    if (b == 3) property.setValue(0.5);
                    p->process();
                    for (int o = 0; o < p->outletCount(); ++o)
                        for (std::uint32_t i = 0; i < SGBlockSize; ++i)
                            ASSERT_TRUE(std::isfinite(p->outletSignal(o)[i]))
                                << "block " << b << " outlet " << o << " sample " << i;
                    // At block 2 the stored value is compared; NaN is checked with isnan because
                    // it never equals itself.
                    if (b == 2) {
                        if (std::isnan(v))
                            EXPECT_TRUE(std::isnan(property.value()));
                        else
                            EXPECT_EQ(property.value(), v) << "the property keeps its value";
                    }
                }
            }
        }
    }
}

}  // namespace
