// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LibraryWavFixtures.h"
#include "ProcessorFixtures.h"
#include "library/granulators/VTBubbleBlower.h"
#include "library/sequencers/VTDrums.h"
#include "library/sequencers/VTLoopPlayer.h"
#include "params/SGCStringProperty.h"
#include "signal/SGDynSigContext.h"
#include "signal/SGLiveThread.h"
#include "support/AudioThreadGuard.h"
#include "wave/VTSoundLoader.h"

using namespace vantrel::test;
using LibraryWavFixtures::ScratchFolder;
using LibraryWavFixtures::writeWav;

namespace {

// A ramp of n frames, different for every seed, so two files never sound alike.
std::vector<std::int16_t> ramp(std::size_t n, int seed) {
    std::vector<std::int16_t> s(n);
    for (std::size_t k = 0; k < n; ++k)
        s[k] = static_cast<std::int16_t>(std::lround(12000.0 * std::sin(0.01 * (seed + 1) * k)));
    return s;
}

// One processor on a running clock, moved on by a block after each block as the signal context
// does; blocks are run on the test's thread, live or off-line.
struct Rig {
    SGDynSigContext ctx;
    SGSignalProcessor& p;
    explicit Rig(SGSignalProcessor& processor) : p(processor) {
        p.setContext(&ctx);
        ctx.startClock();
    }
    ~Rig() { p.setContext(nullptr); }
    void block() {
        p.process();
        ctx.setClockPosition(ctx.clockPosition() + SGBlockSize / ctx.samplesPerTick());
    }
    // Runs blocks as the live thread does, and checks that they kept to the audio path's rules.
    void liveBlocks(int n) {
        static const bool countsLocks = AudioThreadGuard::countsLocks();
        SGLiveThread::Scope live;
        AudioThreadGuard guard;
        for (int b = 0; b < n; ++b) block();
        EXPECT_EQ(guard.allocations(), 0);
        EXPECT_EQ(guard.frees(), 0);
        EXPECT_EQ(guard.fileOpens(), 0);
        EXPECT_EQ(guard.fileReads(), 0);
        if (countsLocks) EXPECT_EQ(guard.locks(), 0);
    }
};

// A player kind with one file property, and what shows which file it plays.
struct Player {
    const char* name;
    std::function<std::unique_ptr<SGSignalProcessor>()> make;
    std::function<SGCStringProperty&(SGSignalProcessor&)> file;
    std::function<std::uint32_t(SGSignalProcessor&)> loadedFrames;
};

std::vector<Player> players() {
    return {
        {"LoopPlayer", [] { return std::make_unique<VTLoopPlayer>(); },
         [](SGSignalProcessor& p) -> SGCStringProperty& {
             return static_cast<VTLoopPlayer&>(p).file;
         },
         [](SGSignalProcessor& p) { return static_cast<VTLoopPlayer&>(p).sample().frames(); }},
        {"BubbleBlower", [] { return std::make_unique<VTBubbleBlower>(); },
         [](SGSignalProcessor& p) -> SGCStringProperty& {
             return static_cast<VTBubbleBlower&>(p).file;
         },
         [](SGSignalProcessor& p) { return static_cast<VTBubbleBlower&>(p).sample().frames(); }},
        {"Drums", [] { return std::make_unique<VTDrums>(); },
         [](SGSignalProcessor& p) -> SGCStringProperty& {
             return static_cast<VTDrums&>(p).files[2];
         },
         [](SGSignalProcessor& p) { return static_cast<VTDrums&>(p).voice(2).end; }},
    };
}

class LiveFileLoad : public ::testing::Test {
protected:
    void SetUp() override {
        writeWav(dir.path("a.wav"), 44100, 1, ramp(1000, 1));
        writeWav(dir.path("b.wav"), 44100, 2, ramp(2 * 3000, 2));
        writeWav(dir.path("c.wav"), 44100, 1, ramp(5000, 3));
    }
    std::string a() const { return dir.path("a.wav"); }
    std::string b() const { return dir.path("b.wav"); }
    std::string c() const { return dir.path("c.wav"); }
    ScratchFolder dir;
};

// While playing live a file change never reaches the disk from the audio thread: the old sound
// plays on until the loader has the new one, which goes in at a block start.
TEST_F(LiveFileLoad, TheOldSoundPlaysOnUntilTheLoadedOneIsSwappedInAtABlockStart) {
    for (const Player& kind : players()) {
        SCOPED_TRACE(kind.name);
        auto p = kind.make();
        Rig rig(*p);
        kind.file(*p).setValue(a().c_str());
        rig.block();  // off-line: loaded in place
        ASSERT_EQ(kind.loadedFrames(*p), 1000u);

        kind.file(*p).setValue(b().c_str());
        rig.liveBlocks(1);
        EXPECT_EQ(kind.loadedFrames(*p), 1000u) << "the old sound plays on";
        VTSoundLoader::instance().waitForAll();
        EXPECT_EQ(kind.loadedFrames(*p), 1000u) << "nothing changes between blocks";
        rig.liveBlocks(1);
        EXPECT_EQ(kind.loadedFrames(*p), 3000u);
        // The old sound went back to the loader, which frees it; the next change goes through.
        VTSoundLoader::instance().waitForAll();
        kind.file(*p).setValue(c().c_str());
        rig.liveBlocks(1);
        VTSoundLoader::instance().waitForAll();
        rig.liveBlocks(1);
        EXPECT_EQ(kind.loadedFrames(*p), 5000u);
    }
}

// Off-line work after live play (an export, say) must not depend on how fast the loader was:
// a request still on its way is waited for, and a change made off-line wins over it.
TEST_F(LiveFileLoad, OffLineBlocksWaitForALiveRequestAndAnOffLineChangeOverridesIt) {
    for (const Player& kind : players()) {
        SCOPED_TRACE(kind.name);
        auto p = kind.make();
        Rig rig(*p);
        kind.file(*p).setValue(a().c_str());
        rig.liveBlocks(1);
        EXPECT_EQ(kind.loadedFrames(*p), 0u) << "a new player is silent until its sound is in";
        rig.block();
        EXPECT_EQ(kind.loadedFrames(*p), 1000u);

        kind.file(*p).setValue(b().c_str());
        rig.liveBlocks(1);
        kind.file(*p).setValue(c().c_str());
        rig.block();
        EXPECT_EQ(kind.loadedFrames(*p), 5000u);
        VTSoundLoader::instance().waitForAll();
        rig.liveBlocks(2);
        rig.block();
        EXPECT_EQ(kind.loadedFrames(*p), 5000u) << "the stale load is never installed";
    }
}

// The swap lands on a block boundary and changes nothing else: from that block on, the live
// loop player sounds exactly like one that read the file in place at the same block.
TEST_F(LiveFileLoad, ALoopLoadedLiveSoundsLikeOneLoadedInPlaceFromItsBlock) {
    VTLoopPlayer live, offline;
    Rig liveRig(live), offlineRig(offline);
    for (VTLoopPlayer* p : {&live, &offline}) p->file.setValue(a().c_str());
    liveRig.block();
    offlineRig.block();
    live.file.setValue(b().c_str());
    liveRig.liveBlocks(1);
    offlineRig.block();
    EXPECT_EQ(samples(live.outletSignal(0)), samples(offline.outletSignal(0)))
        << "the old loop plays on";
    VTSoundLoader::instance().waitForAll();
    offline.file.setValue(b().c_str());
    for (int k = 0; k < 4; ++k) {
        liveRig.liveBlocks(1);
        offlineRig.block();
        ASSERT_EQ(samples(live.outletSignal(0)), samples(offline.outletSignal(0))) << k;
        ASSERT_EQ(samples(live.outletSignal(1)), samples(offline.outletSignal(1))) << k;
    }
}

// Every kind keeps to the audio path's rules while it plays live, a change of every file it
// names included: nothing allocated or freed, no lock, no file opened.
TEST_F(LiveFileLoad, EveryKindPlaysLiveWithoutAllocatingLockingOrOpeningFiles) {
    registerAllMakers();
    VTContraptionFactory& factory = VTContraptionFactory::instance();
    int kinds = 0;
    for (int m = 0; m < factory.makerCount(); ++m) {
        VTContraptionMaker& maker = factory.maker(m);
        if (maker.category() == "VST Plugins" || !maker.isAvailable()) continue;
        SCOPED_TRACE(maker.name());
        std::unique_ptr<VTContraption> made = maker.create({});
        if (!made) continue;
        ++kinds;
        SGSignalProcessor& p = made->processor();
        std::vector<SGSignal> inputs;
        inputs.reserve(static_cast<std::size_t>(p.inletCount()));
        for (int i = 0; i < p.inletCount(); ++i) {
            inputs.push_back(testBlock(i));
            plug(p, i, inputs.back());
        }
        Rig rig(p);
        rig.liveBlocks(2);
        SGPropertyTable& table = p.propertyTable();
        int files = 0;
        for (int k = 0; k < table.count(); ++k)
            if (auto* text = dynamic_cast<SGCStringProperty*>(&table.property(k))) {
                text->setValue((files++ % 2 ? b() : c()).c_str());
            }
        rig.liveBlocks(4);
        VTSoundLoader::instance().waitForAll();
        rig.liveBlocks(4);
        VTSoundLoader::instance().waitForAll();
        rig.liveBlocks(2);
        for (int i = 0; i < p.inletCount(); ++i) unplug(p, i);
    }
    EXPECT_GT(kinds, 40);
}

}  // namespace
