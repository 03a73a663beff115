// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>

#include "contraptions/VTContraptionMakerTemplate.h"
#include "library/samples/VTSample16.h"
#include "params/SGBoolProperty.h"
#include "params/SGIntProperty.h"
#include "params/SGSignalProcessor.h"
#include "params/SGSoundFileProperty.h"
#include "params/SGStaticPropertyTable.h"
#include "wave/VTSoundLoadSlot.h"

// A tempo-locked loop of a sound file: the loop lasts a whole number of bars and its play
// position is worked out from the transport clock at every block, so it never drifts from the
// clock. With "Stretch" the whole file is fitted to the loop; without it the file plays at its
// own speed from the loop start and stops at the loop end. No inlet; outlets 0 left, 1 right.
//
// A new file takes effect at the next block; while playing live the loader thread reads it and
// the old loop plays on until the new one is swapped in at a later block start.
class VTLoopPlayer : public SGSignalProcessor {
public:
    // The loop as a load makes it: the samples with their guard samples, and the frames in use.
    struct LoopSound {
        VTSample16 sample;
        std::uint32_t count = 0;
    };

    VTLoopPlayer();
    ~VTLoopPlayer() override;

    SGPropertyTable& propertyTable() override;
    void process() override;
    bool isSelfContained() const override { return true; }

    SGSoundFileProperty file;
    SGIntProperty barCount{1};
    SGBoolProperty stretch{true};
    SGIntProperty phase{0};
    SGBoolProperty mute{false};

    // Running state, visible to tests.
    bool isPlaying() const { return playing_; }
    const VTSample16& sample() const { return sample_; }
    double position() const { return position_; }
    double rate() const { return rate_; }

private:
    // Loader thread, or the processing thread when not playing live: the frames in use, 0 when
    // the file cannot be read.
    static std::uint32_t loadLoop(VTSample16& sample, const char* stored);
    static void loadLoopSound(LoopSound& sound, const char* stored);
    void play(double h, double loopLength, double rate);

    SGStaticPropertyTable table_;
    VTSample16 sample_;
    std::uint32_t count_ = 0;
    bool playing_ = true;
    double position_ = 0.0;
    double rate_ = 0.0;
    // Declared after the file property, which its loads read.
    VTSoundLoadSlot<LoopSound> load_{file, &loadLoopSound};
};

// "LoopPlayer" in "Signal Generators", help topic 1003, numbered instances.
class VTLoopPlayerMaker : public VTContraptionMakerTemplate<VTLoopPlayer> {
public:
    VTLoopPlayerMaker()
        : VTContraptionMakerTemplate("LoopPlayer", "Signal Generators", 1003, Naming::Numbered,
                                     Editor::Present) {
        describe("Plays a sound file as a loop locked to the transport's bars", {},
                 VTPortNames::leftRight("Out"));
    }
};
